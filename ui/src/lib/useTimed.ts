import { useEffect, useState } from "react";
import { useLatest } from "./useLatest";

/** A value read from the time, and the moment (ms since the epoch) it changes next; null: never. */
export interface Timed<T> {
  value: T;
  until: number | null;
}

/** The longest wait between two looks: the computer's clock may be set or wake from sleep meanwhile. */
export const LONGEST_WAIT_MS = 60_000;

/** A timer is never early; these few ms more keep the look on the far side of a whole second. */
const PAST_THE_MOMENT_MS = 5;

/**
 * `read`'s value for the current time, renewed when it changes: the component
 * draws again at the moment its text changes and at no other. Between changes
 * one timer waits (at most a minute at a time, to follow a clock that was set);
 * a look that finds the value as it was draws nothing.
 */
export function useTimed<T>(read: (now: number) => Timed<T>): T {
  const [now, setNow] = useState(Date.now);
  const { value, until } = read(now);
  const latest = useLatest({ read, value });
  useEffect(() => {
    if (until === null) return;
    let timer: ReturnType<typeof setTimeout>;
    const wait = (at: number) => {
      const ms = Math.min(LONGEST_WAIT_MS, Math.max(0, at - Date.now()) + PAST_THE_MOMENT_MS);
      timer = setTimeout(() => {
        const t = Date.now();
        const next = latest.current.read(t);
        if (!Object.is(next.value, latest.current.value)) setNow(t);
        else if (next.until !== null) wait(next.until);
      }, ms);
    };
    wait(until);
    return () => clearTimeout(timer);
  }, [until, latest]);
  return value;
}

/** The whole second, renewed as each begins. */
export function wholeSecond(now: number): Timed<number> {
  const second = Math.floor(now / 1000);
  return { value: second, until: (second + 1) * 1000 };
}

/** A value that can change at any minute: looked at as each whole minute begins. */
export function byMinute<T>(value: T, now: number): Timed<T> {
  return { value, until: (Math.floor(now / 60_000) + 1) * 60_000 };
}
