import { translate } from "../i18n/translate";
import { minutesSince, minutesSinceTimed, timeAgo } from "../lib/time";
import type { Timed } from "../lib/useTimed";

export interface SessionLeft {
  label: string;
  /** At most 30 minutes left (or none): the header warns. */
  close: boolean;
}

/** The header's session countdown; null when the session has no readable expiry. */
export function sessionTimeLeft(expiresAt: string | null | undefined, now: number): SessionLeft | null {
  if (!expiresAt) return null;
  const end = new Date(expiresAt).getTime();
  if (Number.isNaN(end)) return null;
  const left = end - now;
  if (left <= 0) return { label: "0 daq", close: true };
  const minutes = Math.floor(left / 60_000);
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return {
    label: hours > 0 ? `${hours} soat ${rest} daq` : `${rest} daq`,
    close: minutes <= 30,
  };
}

/** `sessionTimeLeft`, and the moment its minutes go down next. */
export function sessionTimeLeftTimed(expiresAt: string | null | undefined, now: number): Timed<SessionLeft | null> {
  const left = sessionTimeLeft(expiresAt, now);
  const end = left === null ? 0 : new Date(expiresAt as string).getTime();
  // Past the end the countdown stands at "0 daq".
  if (left === null || end <= now) return { value: left, until: null };
  return { value: left, until: end - Math.floor((end - now) / 60_000) * 60_000 };
}

/** Whether the countdown warns, and the moment it starts to: it does from 30 minutes left on. */
export function sessionCloseTimed(expiresAt: string | null | undefined, now: number): Timed<boolean> {
  const left = sessionTimeLeft(expiresAt, now);
  if (left === null || left.close) return { value: left !== null, until: null };
  // Whole minutes left drop to 30 on the first moment less than 31 minutes are left.
  return { value: false, until: new Date(expiresAt as string).getTime() - 31 * 60_000 + 1 };
}

/** The countdown's words in the header ("" without a readable expiry), and the moment they change. */
export function sessionLeftTextTimed(expiresAt: string | null | undefined, now: number): Timed<string> {
  const { value, until } = sessionTimeLeftTimed(expiresAt, now);
  return { value: value === null ? "" : translate("topbar.sessionLeft", { time: value.label }), until };
}

/** The status bar's line about the last data that arrived. */
export function syncText(lastSyncAt: string | null, now: number): string {
  if (!lastSyncAt) return translate("status.neverSynced");
  const time = timeAgo(lastSyncAt, now);
  const minutes = minutesSince(lastSyncAt, now);
  return translate(minutes !== null && minutes >= 2 ? "status.stale" : "status.lastSync", { time });
}

/** `syncText`, and the moment it may read otherwise: when the minutes since the last data go up. */
export function syncTextTimed(lastSyncAt: string | null, now: number): Timed<string> {
  return { value: syncText(lastSyncAt, now), until: minutesSinceTimed(lastSyncAt, now).until };
}
