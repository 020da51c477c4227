import { formatTime, type TimeText } from "./format";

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
