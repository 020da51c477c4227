// Where the keyboard's focus may go while overlays lie over the screen, when an overlay takes it,
// and where it goes back when one closes. The overlay that has the keyboard (layers.ts says which)
// keeps Tab among its own stops, going round at either end, and a focus that lands beneath it is
// taken back: a key pressed then would act on something nobody sees. An overlay that closes gives
// the focus back to what had it when it opened, or to what took that one's place.
//
// What comes unbidden (the new-order pop-up) takes the keyboard only once keys already moving
// have rested, and gives it back the same way: a run of keys meant for one screen never walks
// into, or acts in, what came or went under it. Until then those keys go nowhere, but into a
// field being typed in; once the keyboard is back, the screen beneath waits for the hand's pause.

import { tabbable, type FocusableElement } from "tabbable";
import { keysMoving, pauseEverything, typesText, whenKeysRest } from "../lib/handPause";
import { focusWork } from "../lib/workFocus";

// Hidden controls (display: none, visibility: hidden, a closed <details>) are no stop.
const TABBABLE = { displayCheck: "full-native" } as const;

/** The controls Tab stops at within `root`, in order. */
export function tabStops(root: Element): FocusableElement[] {
  return tabbable(root, TABBABLE);
}

/** An overlay that may have the keyboard: its element, its stops and its first focus. */
export interface KeyboardLayer {
  root: HTMLElement;
  /** Its Tab stops in order. */
  stops: () => HTMLElement[];
  /** What takes the focus as it takes the keyboard, and after a press of its own went astray. */
  first: () => HTMLElement;
}

/** Tab within the overlay that has the keyboard, round at either end. */
function onTab(e: KeyboardEvent, layer: KeyboardLayer): void {
  if (e.key !== "Tab" || e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey) return;
  e.preventDefault();
  const stops = layer.stops();
  if (stops.length === 0) {
    layer.root.focus();
    return;
  }
  const active = document.activeElement;
  const at = active instanceof HTMLElement ? stops.indexOf(active) : -1;
  const next = at < 0 ? (e.shiftKey ? stops.length - 1 : 0) : (at + (e.shiftKey ? -1 : 1) + stops.length) % stops.length;
  stops[next]?.focus();
}

/**
 * Keeps the focus inside the overlay that has the keyboard (`keyboardLayer` gives it, or null)
 * until the returned function is called.
 */
export function holdFocus(keyboardLayer: () => KeyboardLayer | null): () => void {
  const onKeyDown = (e: KeyboardEvent) => {
    const layer = keyboardLayer();
    if (layer) onTab(e, layer);
  };
  // A focus moved beneath the overlay is taken back once the moment's work is done: an overlay
  // that closes hands the focus back before it leaves the list of those open.
  const onFocusIn = (e: FocusEvent) => {
    const target = e.target;
    if (!(target instanceof Element)) return;
    queueMicrotask(() => {
      const layer = keyboardLayer();
      const active = document.activeElement;
      if (!layer || active !== target || layer.root.contains(target)) return;
      layer.first().focus();
    });
  };
  document.addEventListener("keydown", onKeyDown);
  document.addEventListener("focusin", onFocusIn);
  return () => {
    document.removeEventListener("keydown", onKeyDown);
    document.removeEventListener("focusin", onFocusIn);
  };
}

/**
 * Until the keys have rested, a key goes nowhere, unless it goes into a field being typed in;
 * then `then` runs. Answers a cancel.
 */
function afterKeysRest(then: () => void): () => void {
  const swallow = (e: KeyboardEvent) => {
    if (typesText(e.target)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
  };
  const stop = () => {
    document.removeEventListener("keydown", swallow, true);
    document.removeEventListener("keyup", swallow, true);
  };
  if (keysMoving()) {
    document.addEventListener("keydown", swallow, true);
    document.addEventListener("keyup", swallow, true);
  }
  const cancel = whenKeysRest(() => {
    stop();
    then();
  });
  return () => {
    cancel();
    stop();
  };
}

/** Where the focus was when an overlay took the keyboard, to go back to when it closes. */
export interface Opener {
  element: FocusableElement;
  /** The part of the page it lay in (the overlay beneath, or the page) and its place among its stops. */
  scope: Element;
  place: number;
}

/** Where the focus is now, within `scope`; null when nothing has it. */
export function openerNow(scope: Element): Opener | null {
  const active = document.activeElement;
  if (!(active instanceof HTMLElement || active instanceof SVGElement) || active === document.body) return null;
  return { element: active, scope, place: tabStops(scope).indexOf(active) };
}

/** Its opener, if it is still there; else the stop that took its place. */
function successor(opener: Opener): FocusableElement | null {
  if (opener.element.isConnected) return opener.element;
  if (opener.place < 0 || !opener.scope.isConnected) return null;
  const stops = tabStops(opener.scope);
  return stops[Math.min(opener.place, stops.length - 1)] ?? null;
}

/**
 * Gives the keyboard to an overlay that has opened: at once, or, for one that came unbidden,
 * once keys already moving have rested. `take` runs then. Answers a cancel, for an overlay that
 * closes first.
 */
export function takeKeyboard(unbidden: boolean, take: () => void): () => void {
  if (!unbidden) {
    take();
    return () => {};
  }
  return afterKeysRest(take);
}

// The overlays closed in this moment. When an overlay and one opened from it close together,
// the focus goes to the first opener still there, so to the outer one's.
let closing: { opener: Opener | null; unbidden: boolean; hadKeys: boolean }[] = [];
let returning: (() => void) | null = null;

/** Where the focus goes back to, or null when it was put somewhere on purpose meanwhile. */
function returnTarget(openers: (Opener | null)[], unbidden: boolean): HTMLElement | SVGElement | null {
  const active = document.activeElement;
  if (active !== null && active !== document.body && active.isConnected) return null;
  const known = openers.filter((o): o is Opener => o !== null);
  return (
    known.find((o) => o.element.isConnected)?.element ?? known.map(successor).find((el) => el !== null) ?? (unbidden ? workStop() : null)
  );
}

function workStop(): HTMLElement | null {
  // Where the work is, when what had the focus has gone (workFocus.ts).
  return focusWork() ? (document.activeElement as HTMLElement) : null;
}

/**
 * Gives the focus back as an overlay closes, if it had the keyboard (`hadKeys`): to `opener`, or
 * to the control that took its place. After one that came unbidden the screen beneath comes back
 * under the hand and waits for the pause; keys still moving then go nowhere until they rest, and
 * the focus goes back only then (to where the work is, when nothing had it).
 */
export function giveBack(opener: Opener | null, unbidden: boolean, hadKeys: boolean): void {
  closing.push({ opener, unbidden, hadKeys });
  if (closing.length > 1) return;
  queueMicrotask(() => {
    const closed = closing;
    closing = [];
    const afterUnbidden = closed.some((c) => c.unbidden);
    const openers = closed.map((c) => c.opener);
    if (!afterUnbidden) {
      if (closed.some((c) => c.hadKeys)) returnTarget(openers, false)?.focus();
      return;
    }
    // Keys meant for the overlay go on, as often, as it goes: the page stays paused, and says so,
    // while they do.
    pauseEverything({ untilKeysRest: true });
    if (!closed.some((c) => c.hadKeys)) return;
    const back = () => {
      returning = null;
      const target = returnTarget(openers, true);
      if (target === null) return;
      target.focus({ preventScroll: true });
      // The keyboard is back with a control that may act: it waits for the hand's pause.
      pauseEverything();
    };
    // A field being typed in takes the typing back at once.
    const field = openers.find((o) => o?.element.isConnected)?.element;
    returning?.();
    if (typesText(field ?? null) || !keysMoving()) back();
    else returning = afterKeysRest(back);
  });
}

/** Drops a focus still on its way back: for tests that each start from a quiet page. */
export function resetLayerFocus(): void {
  returning?.();
  returning = null;
  closing = [];
}
