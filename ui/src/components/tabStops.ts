import { tabbable, type FocusableElement } from "tabbable";

// Hidden controls (display: none, visibility: hidden, a closed <details>) are no stop.
const TABBABLE = { displayCheck: "full-native" } as const;

/** The controls Tab stops at within `root`, in order. */
export function tabStops(root: Element): FocusableElement[] {
  return tabbable(root, TABBABLE);
}
