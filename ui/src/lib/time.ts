import { formatTime, type TimeText } from "./format";
import type { Timed } from "./useTimed";

/** Whole minutes from `time` to `now` (never below 0), or null without a readable time. */
export function minutesSince(time: TimeText, now: number = Date.now()): number | null {
  if (!time) return null;
  const at = new Date(time).getTime();
  if (Number.isNaN(at)) return null;
  return Math.max(0, Math.floor((now - at) / 60_000));
}

/** "hozirgina", "N daqiqa oldin", or the time of day for an hour and more. */
export function timeAgo(time: TimeText, now: number = Date.now()): string {
  const minutes = minutesSince(time, now);
  if (minutes === null) return "—";
  if (minutes < 1) return "hozirgina";
  if (minutes < 60) return `${minutes} daqiqa oldin`;
  return formatTime(time);
}

/** `minutesSince`, and the moment its count goes up next. */
export function minutesSinceTimed(time: TimeText, now: number): Timed<number | null> {
  const minutes = minutesSince(time, now);
  if (minutes === null) return { value: null, until: null };
  // Below 0 (a time ahead of the computer's clock) the count stays 0 until a minute after it.
  const at = new Date(time as string).getTime();
  return { value: minutes, until: at + (now < at ? 1 : minutes + 1) * 60_000 };
}

/** `minutesSinceTimed` put into words by `words`: "—" without a readable time. */
export function minutesTextTimed(time: TimeText, now: number, words: (minutes: number) => string): Timed<string> {
  const { value, until } = minutesSinceTimed(time, now);
  return { value: value === null ? "—" : words(value), until };
}

/** Whether `minutes` whole minutes have passed since `time`, and the moment they will have. */
export function minutesReachedTimed(time: TimeText, now: number, minutes: number): Timed<boolean> {
  const at = time ? new Date(time).getTime() : NaN;
  if (Number.isNaN(at)) return { value: false, until: null };
  const reached = at + minutes * 60_000;
  return now >= reached ? { value: true, until: null } : { value: false, until: reached };
}
