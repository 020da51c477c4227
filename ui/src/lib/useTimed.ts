import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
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

// Every value on the page that is read from the time is looked at by this one timer, and only
// as a whole second begins: however many of them there are (a clock, a waiting time on each
// open order), the page wakes at most once a second for all of them together, and what changed
// at one moment is drawn in one go.

interface Watch {
  /** When it is looked at next. */
  until: number;
  /** Looks at the time `now`; answers when to look next, or null to stop. */
  look: (now: number) => number | null;
}

const watches = new Set<Watch>();
let timer: ReturnType<typeof setTimeout> | null = null;
let timerAt = 0;
let lastLook = 0;

/** The whole second on or after `at`. */
const wholeSecondFrom = (at: number) => Math.ceil(at / 1000) * 1000;

function schedule(): void {
  let earliest = Infinity;
  for (const w of watches) earliest = Math.min(earliest, w.until);
  if (earliest === Infinity) {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    return;
  }
  const at = wholeSecondFrom(earliest);
  if (timer !== null && timerAt === at) return;
  if (timer !== null) clearTimeout(timer);
  timerAt = at;
  const ms = Math.min(LONGEST_WAIT_MS, Math.max(0, at - Date.now()) + PAST_THE_MOMENT_MS);
  timer = setTimeout(lookNow, ms);
}

function lookNow(): void {
  timer = null;
  const now = Date.now();
  // A wait cut short (the longest wait) or a clock set back: everything is looked at afresh.
  const all = now < timerAt || now < lastLook;
  lastLook = now;
  for (const w of [...watches]) {
    if (!watches.has(w) || (!all && w.until > now)) continue;
    const next = w.look(now);
    if (next === null) watches.delete(w);
    else w.until = next;
  }
  schedule();
}

/**
 * Calls `look` with the time once `until` has come (at the next whole second), and again at the
 * moment each call answers, until one answers null or the returned stop is called.
 */
export function watchTime(until: number, look: (now: number) => number | null): () => void {
  const w: Watch = { until, look };
  watches.add(w);
  schedule();
  return () => {
    if (watches.delete(w)) schedule();
  };
}

/**
 * `read`'s value for the current time, renewed when it changes: the component
 * draws again at the moment its text changes and at no other. A look that
 * finds the value as it was draws nothing; the values of several components
 * that change at the same moment are drawn in one commit.
 */
export function useTimed<T>(read: (now: number) => Timed<T>): T {
  const [now, setNow] = useState(Date.now);
  const { value, until } = read(now);
  const latest = useLatest({ read, value });
  useEffect(() => {
    if (until === null) return;
    return watchTime(until, (t) => {
      const next = latest.current.read(t);
      if (Object.is(next.value, latest.current.value)) return next.until;
      setNow(t);
      // The render that follows watches afresh.
      return null;
    });
  }, [until, latest]);
  return value;
}

/**
 * A text read from the time, written straight into the element the returned ref is given,
 * as it changes: nothing of React runs when only the time moves on. The element's own
 * content belongs to this text, so the component renders it empty. A render (new data)
 * writes the text afresh at once.
 */
export function useTimedText<E extends HTMLElement>(read: (now: number) => Timed<string>): RefObject<E | null> {
  const ref = useRef<E>(null);
  const latest = useLatest(read);
  useLayoutEffect(() => {
    const element = ref.current;
    if (element === null) return;
    const show = (t: number) => {
      const { value, until } = latest.current(t);
      writeText(element, value);
      return until;
    };
    const until = show(Date.now());
    return until === null ? undefined : watchTime(until, show);
  });
  return ref;
}

/**
 * Puts `text` into `element`, touching nothing when it already reads so. The element's text is
 * replaced as a whole: WebKit keeps the window's frame clock running for a while after each
 * change of a text node's data in place (what React does to a changed text), and not after a
 * replaced text, so a clock ticking in place woke the window some 25 times a second.
 */
function writeText(element: HTMLElement, text: string): void {
  if (element.textContent !== text) element.textContent = text;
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
