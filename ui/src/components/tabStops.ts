import { tabbable, type FocusableElement } from "tabbable";

// Hidden controls (display: none, visibility: hidden, a closed <details>) are no stop.
const TABBABLE = { displayCheck: "full-native" } as const;

/** The controls Tab stops at within `root`, in order. */
export function tabStops(root: Element): FocusableElement[] {
  return tabbable(root, TABBABLE);
}

/**
 * The stop Tab (or Shift+Tab, `backwards`) goes to from the one at `at` among `stops`, round at
 * either end; from none (-1), the first (or the last).
 */
export function stopAfter<T>(stops: readonly T[], at: number, backwards: boolean): T | undefined {
  if (at < 0) return stops[backwards ? stops.length - 1 : 0];
  return stops[(at + (backwards ? -1 : 1) + stops.length) % stops.length];
}
