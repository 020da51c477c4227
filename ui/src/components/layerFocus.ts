// Where the keyboard's focus may go while overlays lie over the screen, and where it goes back
// when one closes. The overlay that has the keyboard (layers.ts says which) keeps Tab among its
// own controls, going round at either end, and a focus that lands beneath it is taken back: a
// key pressed then would act on something nobody sees. A dialog that closes gives the focus back
// to what opened it, or to what took that one's place.

import { useEffect, useState } from "react";
import { tabbable, type FocusableElement } from "tabbable";

// Hidden controls (display: none, visibility: hidden, a closed <details>) are no stop.
const TABBABLE = { displayCheck: "full-native" } as const;

/** What lies over every overlay and may take the focus from it: a message's button. */
export const OVER_LAYERS = "data-over-layers";

/** The controls Tab stops at within `root`, in order. */
export function tabStops(root: Element): FocusableElement[] {
  return tabbable(root, TABBABLE);
}

const isOverLayers = (el: Element) => el.closest(`[${OVER_LAYERS}]`) !== null;

/** Tab within the overlay that has the keyboard, round at either end. */
function onTab(e: KeyboardEvent, layer: HTMLElement): void {
  if (e.key !== "Tab" || e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey) return;
  const active = document.activeElement;
  if (active instanceof Element && isOverLayers(active)) return;
  e.preventDefault();
  const stops = tabStops(layer);
  if (stops.length === 0) {
    layer.focus();
    return;
  }
  const at = active instanceof HTMLElement ? stops.indexOf(active) : -1;
  const next = at < 0 ? (e.shiftKey ? stops.length - 1 : 0) : (at + (e.shiftKey ? -1 : 1) + stops.length) % stops.length;
  stops[next]?.focus();
}

/**
 * Keeps the focus inside the overlay that has the keyboard (`keyboardLayer` gives it, or null)
 * until the returned function is called.
 */
export function holdFocus(keyboardLayer: () => HTMLElement | null): () => void {
  const onKeyDown = (e: KeyboardEvent) => {
    const layer = keyboardLayer();
    if (layer) onTab(e, layer);
  };
  // A focus moved beneath the overlay is taken back once the moment's work is done: an overlay
  // that closes hands the focus back before it leaves the list of those open.
  const onFocusIn = (e: FocusEvent) => {
    const target = e.target;
    if (!(target instanceof Element) || isOverLayers(target)) return;
    queueMicrotask(() => {
      const layer = keyboardLayer();
      const active = document.activeElement;
      if (!layer || active !== target || layer.contains(target)) return;
      (tabStops(layer)[0] ?? layer).focus();
    });
  };
  document.addEventListener("keydown", onKeyDown);
  document.addEventListener("focusin", onFocusIn);
  return () => {
    document.removeEventListener("keydown", onKeyDown);
    document.removeEventListener("focusin", onFocusIn);
  };
}

/** Where the focus was when an overlay opened, to go back to when it closes. */
interface Opener {
  element: FocusableElement;
  /** The part of the page it lay in (the overlay beneath, or the page) and its place among its stops. */
  scope: Element;
  place: number;
}

function openerNow(scope: Element): Opener | null {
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

// The overlays closed in this moment. When an overlay and one opened from it close together,
// the focus goes to the first opener still there, so to the outer one's.
let closing: Opener[] = [];

function giveBack(opener: Opener): void {
  closing.push(opener);
  if (closing.length > 1) return;
  queueMicrotask(() => {
    const openers = closing;
    closing = [];
    // The focus was put somewhere on purpose meanwhile: it stays there.
    const active = document.activeElement;
    if (active !== null && active !== document.body && active.isConnected) return;
    const target =
      openers.find((o) => o.element.isConnected)?.element ?? openers.map(successor).find((el) => el !== null) ?? null;
    target?.focus();
  });
}

/**
 * Gives the focus back when the overlay closes: to the control that had it when the overlay
 * opened, or to the one that took that control's place. `scope` is the part of the page the
 * overlay opened over (its opener's overlay, else the body), read when it opens.
 */
export function useReturnFocus(scope: () => Element | null): void {
  // Read as the overlay is first drawn, before anything inside it takes the focus.
  const [opener] = useState(() => openerNow(scope() ?? document.body));
  useEffect(() => {
    if (!opener) return;
    return () => giveBack(opener);
  }, [opener]);
}
