// Where the keyboard's focus may go while overlays lie over the screen, when an overlay takes it,
// and where it goes back when one closes. A focus that lands beneath the overlay that has the
// keyboard (layers.ts says which, and keeps Tab among its stops) is taken back: a key pressed then
// would act on something nobody sees.
//
// An overlay that closes gives the focus back to what had it when it opened, or to what took
// that one's place, while that still acts on what the overlay was about: a dialog opened for an
// order whose opener now belongs to another order gives it to the overlay beneath, or lands it
// near (focusLanding.ts). What comes unbidden (the new-order pop-up) takes the keyboard only once
// keys already moving have rested; as it goes, the page waits for the hand's pause and the focus
// lands near where it was, where no key acts until the cashier chooses a control.

import type { FocusableElement } from "tabbable";
import { choiceOf, endKeyGuard, guardKeys, holdKeysUntilRest, pausePagePresses, typesText, type HeldPress } from "../lib/handPause";
import { landNear, landingAround, resetLanding, spotOfLanding, successor, type FocusSpot } from "./focusLanding";
import { tabStops } from "./tabStops";

/** An overlay that may have the keyboard: its element, its stops and its first focus. */
export interface KeyboardLayer {
  root: HTMLElement;
  /** Its Tab stops in order. */
  stops: () => HTMLElement[];
  /** What takes the focus as it takes the keyboard, and after a press of its own went astray. */
  first: () => HTMLElement;
}

/**
 * Keeps the focus inside the overlay that has the keyboard (`keyboardLayer` gives it, or null)
 * until the returned function is called.
 */
export function keepFocusIn(keyboardLayer: () => KeyboardLayer | null): () => void {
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
  document.addEventListener("focusin", onFocusIn);
  return () => {
    document.removeEventListener("focusin", onFocusIn);
  };
}

/** Where the focus was when an overlay took the keyboard, to go back to when it closes. */
export type Opener = FocusSpot;

/** Where the focus is now, within `scope`; null when nothing has it. Where it landed stands for the control it was made for. */
export function openerNow(scope: Element): Opener | null {
  const active = document.activeElement;
  if (!(active instanceof HTMLElement || active instanceof SVGElement) || active === document.body) return null;
  const stoodFor = spotOfLanding(active);
  if (stoodFor !== undefined) return stoodFor;
  const landing = landingAround(active, scope);
  return { element: active, scope, place: tabStops(scope).indexOf(active), landing, ...choiceOf(active) };
}

/**
 * Gives the keyboard to an overlay that has opened: at once, or, for one that came unbidden,
 * once keys already moving have rested (each key held meanwhile told to `onKeyHeld`). `take`
 * runs then. Answers a cancel, for an overlay that closes first.
 */
export function takeKeyboard(unbidden: boolean, onKeyHeld: (press: HeldPress) => void, take: () => void): () => void {
  // What has the keyboard judges its own keys: those after the last close are no longer guarded.
  const takeIt = () => {
    endKeyGuard();
    take();
  };
  if (unbidden) return holdKeysUntilRest(onKeyHeld, takeIt);
  takeIt();
  return () => {};
}

/** How an overlay closed, for where the focus goes. */
export interface Closing {
  opener: Opener | null;
  unbidden: boolean;
  /** It had the keyboard (what came unbidden gives the focus back either way). */
  hadKeyboard: boolean;
  /** The order it was opened for: its opener gets the focus back only while it still acts on it. */
  subject?: string | undefined;
  /** The overlay beneath that has the keyboard, as it is once this one has gone. */
  beneath: () => KeyboardLayer | null;
}

// The overlays closed in this moment. When an overlay and one opened from it close together,
// the focus goes to the first opener still there, so to the outer one's.
let closing: Closing[] = [];

/** The order a control acts on: the one whose part of the page it lies in. */
const orderOf = (element: Element) => element.closest("[data-order-id]")?.getAttribute("data-order-id") ?? null;

function giveBackNow(closed: Closing[]): void {
  const openers = closed.map((c) => c.opener).filter((o): o is Opener => o !== null);
  const outer = openers.find((o) => o.element.isConnected) ?? openers[0] ?? null;
  if (closed.some((c) => c.unbidden)) {
    // A field being typed in takes the typing back at once; anything else lands near.
    if (outer !== null && outer.element.isConnected && typesText(outer.element)) {
      outer.element.focus({ preventScroll: true });
      guardKeys({ element: outer.element, chosen: true, replaced: false });
    } else landNear(outer);
    // Then the pointer's presses wait for the hand's pause, which ends no sooner than the keys' guard counts it.
    pausePagePresses();
    return;
  }
  if (!closed.some((c) => c.hadKeyboard)) return;
  // Put somewhere on purpose meanwhile: it stays there.
  const active = document.activeElement;
  if (active !== null && active !== document.body && active.isConnected) return;
  const subject = closed.find((c) => c.subject !== undefined)?.subject;
  if (subject === undefined) {
    const back: FocusableElement | null = outer && successor(outer);
    back?.focus();
    return;
  }
  // The opener still acts on the dialog's order: back to it. Else the overlay beneath takes it,
  // or the focus lands near, where no key acts on another order.
  if (outer !== null && outer.element.isConnected && orderOf(outer.element) === subject) {
    outer.element.focus();
    return;
  }
  const beneath = closed[0]?.beneath();
  if (beneath) beneath.first().focus();
  else landNear(outer);
}

/** Gives the focus back as an overlay closes (see Closing). */
export function giveBack(how: Closing): void {
  closing.push(how);
  if (closing.length > 1) return;
  queueMicrotask(() => {
    const closed = closing;
    closing = [];
    giveBackNow(closed);
  });
}

/** Drops a focus still on its way back: for tests that each start from a quiet page. */
export function resetLayerFocus(): void {
  closing = [];
  resetLanding();
}
