// The pop-up keeps the keyboard while it is open: it takes the focus and gives
// it back where it was when it closes (so typing in a dialog under it goes on
// where it stopped), and Tab moves only among its own controls unless a dialog
// of its own lies over it. Someone typing into a field as it appears keeps
// typing there: the pop-up takes the keyboard once the typing pauses.
//
// Its Tab stops come in a fixed order, whatever the queue: the actions first
// (accept is always the first stop), then the order's content when it scrolls,
// then the way along the queue, which ← and → walk as well. When it closes the
// screen beneath takes no press for the hand's pause, so a key or click meant
// for the pop-up does not act there; the focus goes back to what had it, or,
// when that has gone, to where the work is.

import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { HAND_PAUSE_MS, pauseEverything, typesText } from "../lib/handPause";
import { useLatest } from "../lib/useLatest";
import { focusWork } from "../lib/workFocus";

/** The pop-up's parts that hold Tab stops, in the order Tab visits them. */
export const POPUP_STOPS = { actions: "actions", content: "content", queue: "queue" } as const;

const STOP_ORDER = [
  `[data-popup-stops=${POPUP_STOPS.actions}] button:not(:disabled)`,
  `[data-popup-stops=${POPUP_STOPS.content}]`,
  `[data-popup-stops=${POPUP_STOPS.queue}] button:not(:disabled)`,
];

const scrolls = (e: HTMLElement) => e.scrollHeight > e.clientHeight + 1;

/** The pop-up's Tab stops in their order; the content only when there is more of it than shows. */
export function popupStops(box: HTMLElement): HTMLElement[] {
  return STOP_ORDER.flatMap((css) => Array.from(box.querySelectorAll<HTMLElement>(css))).filter(
    (e) => e.dataset["popupStops"] !== POPUP_STOPS.content || scrolls(e),
  );
}

/**
 * Tab stays inside the pop-up: it moves among its stops, and while there is
 * none the focus stays on the pop-up itself.
 */
function moveFocusWithin(box: HTMLElement, backwards: boolean): void {
  const items = popupStops(box);
  if (items.length === 0) {
    box.focus();
    return;
  }
  const at = items.indexOf(document.activeElement as HTMLElement);
  const next = at < 0 ? (backwards ? items.length - 1 : 0) : backwards ? (at + items.length - 1) % items.length : (at + 1) % items.length;
  items[next]?.focus();
}

const STEPS: Record<string, -1 | 1> = { ArrowLeft: -1, ArrowRight: 1 };

export interface PopupKeys {
  /** Whether a dialog of the pop-up's own lies over it. */
  covered: boolean;
  /** What it shows: each change puts the focus on the pop-up, so Tab starts at accept again. */
  shown: string | null;
  /** Moves along the queue by one (← and →). */
  step: (by: -1 | 1) => void;
}

/**
 * Gives the pop-up the keyboard while it is open. Answers whether it has taken
 * the keyboard yet: until then every key goes where it was typed.
 */
export function usePopupFocus(panel: RefObject<HTMLElement | null>, open: boolean, { covered, shown, step }: PopupKeys): () => boolean {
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
  const keys = useLatest({ covered, step });
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (keys.current.covered || !holds.current || !panel.current) return;
      if (e.key === "Tab") {
        e.preventDefault();
        moveFocusWithin(panel.current, e.shiftKey);
        return;
      }
      const by = STEPS[e.key];
      if (by !== undefined && !e.altKey && !e.ctrlKey && !e.metaKey && !e.shiftKey && !typesText(e.target)) {
        e.preventDefault();
        keys.current.step(by);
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
      const wait = lastTyped.current + HAND_PAUSE_MS - Date.now();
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
      const held = holds.current;
      holds.current = false;
      // What was beneath comes back under the hand: it waits for the pause before it takes a press.
      pauseEverything();
      if (!held) return;
      if (before?.isConnected && before !== document.body) before.focus();
      else focusWork();
    };
  }, [open, panel]);

  // Another order in front: the focus goes to the pop-up, from where Tab reaches its accept first.
  useLayoutEffect(() => {
    if (shown !== null && holds.current && !keys.current.covered) panel.current?.focus();
  }, [shown, keys, panel]);

  return useCallback(() => holds.current, []);
}
