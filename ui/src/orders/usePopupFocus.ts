// The pop-up keeps the keyboard while it is open: it takes the focus and gives
// it back where it was when it closes (so typing in a dialog under it goes on
// where it stopped), and Tab moves only among its own controls unless a dialog
// of its own lies over it. Someone typing into a field as it appears keeps
// typing there: the pop-up takes the keyboard once the typing pauses.

import { useCallback, useEffect, useRef, type RefObject } from "react";
import { INPUT_GUARD_MS } from "../lib/orderRules";
import { useLatest } from "../lib/useLatest";

const NOT_TYPED_INTO = new Set(["button", "checkbox", "color", "file", "image", "radio", "range", "reset", "submit"]);

/** Whether a key pressed on `target` goes into text the person is writing. */
function typesText(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return !NOT_TYPED_INTO.has(target.type);
  return target instanceof HTMLElement && target.isContentEditable;
}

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

/**
 * Gives the pop-up the keyboard while it is open. Answers whether it has taken
 * the keyboard yet: until then every key goes where it was typed.
 */
export function usePopupFocus(panel: RefObject<HTMLElement | null>, open: boolean, covered: boolean): () => boolean {
  // When a key last went into a field, watched all along so the pop-up knows it as it appears.
  const lastTyped = useRef(Number.NEGATIVE_INFINITY);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (typesText(e.target)) lastTyped.current = Date.now();
    };
    document.addEventListener("keydown", onKey, true);
    return () => document.removeEventListener("keydown", onKey, true);
  }, []);

  const holds = useRef(false);
  const keys = useLatest({ covered });
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (keys.current.covered || !holds.current) return;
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
    let before: HTMLElement | null = null;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const take = () => {
      const wait = lastTyped.current + INPUT_GUARD_MS - Date.now();
      if (wait > 0) {
        timer = setTimeout(take, wait);
        return;
      }
      before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
      holds.current = true;
      panel.current?.focus();
    };
    take();
    return () => {
      clearTimeout(timer);
      holds.current = false;
      if (before?.isConnected) before.focus();
    };
  }, [open, panel]);

  return useCallback(() => holds.current, []);
}
