// A row of choices that is one Tab stop, as radio buttons and tabs are: Tab reaches the chosen
// one (or the first while none is), the arrow keys move to the next or the previous, round at
// the ends, Home and End to the first and the last, and each choice the keys reach is chosen.

import type { KeyboardEvent } from "react";

const NEXT_KEYS = new Set(["ArrowDown", "ArrowRight"]);
const PREVIOUS_KEYS = new Set(["ArrowUp", "ArrowLeft"]);

/** The choices of a group, in order: its elements of role radio or tab. */
const CHOICES = "[role=radio], [role=tab]";

/** Where a key moves from choice `at` of `count`, or null for a key that does not move. */
export function rovingTarget(key: string, at: number, count: number): number | null {
  if (count === 0) return null;
  if (NEXT_KEYS.has(key)) return (at + 1) % count;
  if (PREVIOUS_KEYS.has(key)) return (at - 1 + count) % count;
  if (key === "Home") return 0;
  if (key === "End") return count - 1;
  return null;
}

export interface RovingFocus {
  /** For the group's element: its choices are the elements of role radio or tab inside it. */
  onKeyDown: (e: KeyboardEvent<HTMLElement>) => void;
  /** The tab index of the choice at `index`: 0 for the one Tab reaches, else -1. */
  tabIndex: (index: number) => 0 | -1;
}

/**
 * One Tab stop for `options`, `chosen` among them (or null); `choose` is called with the option
 * a key moved to. While `disabled` the keys do nothing.
 */
export function useRovingFocus<T>(options: readonly T[], chosen: T | null, choose: (option: T) => void, disabled = false): RovingFocus {
  const stop = Math.max(0, chosen === null ? 0 : options.indexOf(chosen));
  const onKeyDown = (e: KeyboardEvent<HTMLElement>) => {
    if (disabled || e.altKey || e.ctrlKey || e.metaKey) return;
    const items = Array.from(e.currentTarget.querySelectorAll<HTMLElement>(CHOICES));
    const at = items.indexOf(e.target as HTMLElement);
    if (at < 0) return;
    const next = rovingTarget(e.key, at, items.length);
    if (next === null) return;
    e.preventDefault();
    const option = options[next];
    if (option !== undefined) choose(option);
    items[next]?.focus();
  };
  return { onKeyDown, tabIndex: (index) => (index === stop ? 0 : -1) };
}
