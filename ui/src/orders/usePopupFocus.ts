// The pop-up keeps the keyboard while it is open: it takes the focus and gives
// it back where it was when it closes (so typing in a dialog under it goes on
// where it stopped), and Tab moves only among its own controls unless a dialog
// of its own lies over it.

import { useEffect, type RefObject } from "react";
import { useLatest } from "../lib/useLatest";

/**
 * Tab stays inside the pop-up: it moves among the controls that take input,
 * and while none does the focus stays on the pop-up itself.
 */
function moveFocusWithin(box: HTMLElement, backwards: boolean): void {
  const items = Array.from(box.querySelectorAll<HTMLElement>("button:not(:disabled)"));
  if (items.length === 0) {
    box.focus();
    return;
  }
  const at = items.indexOf(document.activeElement as HTMLElement);
  const next = backwards ? (at <= 0 ? items.length - 1 : at - 1) : (at + 1) % items.length;
  items[next]?.focus();
}

export function usePopupFocus(panel: RefObject<HTMLElement | null>, open: boolean, covered: boolean): void {
  const keys = useLatest({ covered });
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (keys.current.covered) return;
      if (e.key === "Tab" && panel.current) {
        e.preventDefault();
        moveFocusWithin(panel.current, e.shiftKey);
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [open, keys, panel]);

  useEffect(() => {
    if (!open) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    panel.current?.focus();
    return () => {
      if (before?.isConnected) before.focus();
    };
  }, [open, panel]);
}
