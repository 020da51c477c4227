// Where the focus goes when handing it back to a control could let a key act where nobody looks:
// after the new-order pop-up has gone (a click, the platform or a key closed it while the eyes
// were on it), or after a dialog whose order has left. The focus lands on the part of the page
// the control lay in (an order's detail, the orders list, the dashboard's table: what carries
// data-focus-landing, else the page's main part), drawn, where Enter and Space act on nothing.
// From there the next Tab goes on as it would have from the control, an arrow key goes back to
// the control, and a click goes wherever it is made.

import type { FocusableElement } from "tabbable";
import { focusWork } from "../lib/workFocus";
import { stopAfter, tabStops } from "./tabStops";

/** The attribute that marks a part of the page the focus may land on. */
export const FOCUS_LANDING = "data-focus-landing";
/** Carried by the landing while the focus is on it: the style sheet draws its ring. */
const LANDED = "data-focus-landed";

const LANDING_PARTS = `[${FOCUS_LANDING}], main, nav, header`;

/** What had the focus, as it was recorded: to land near it, and go on from it. */
export interface FocusSpot {
  element: FocusableElement;
  /** The part of the page it lay in (the overlay beneath, or the page) and its place among its stops. */
  scope: Element;
  place: number;
  /** The part it lies in that the focus may land on, kept for when the element itself has gone. */
  landing: HTMLElement | null;
}

/** The part of the page around `element` that the focus may land on, within `scope`. */
export function landingAround(element: Element, scope: Element): HTMLElement | null {
  const around = element.closest<HTMLElement>(LANDING_PARTS);
  return around !== null && scope.contains(around) ? around : null;
}

/** The spot, if it is still there; else the stop that took its place. */
export function successor(spot: FocusSpot): FocusableElement | null {
  if (spot.element.isConnected) return spot.element;
  if (spot.place < 0 || !spot.scope.isConnected) return null;
  const stops = tabStops(spot.scope);
  return stops[Math.min(spot.place, stops.length - 1)] ?? null;
}

let leave: (() => void) | null = null;

/**
 * Lands the focus near `spot` (or where the work is, when nothing had it): on the part of the
 * page it lies in, where no key acts, until a key or a click moves it on.
 */
export function landNear(spot: FocusSpot | null): void {
  leave?.();
  let original: FocusableElement | null = spot && successor(spot);
  if (original === null && focusWork()) original = document.activeElement as FocusableElement;
  const scope = spot?.scope.isConnected ? spot.scope : document.body;
  const landing =
    (original && landingAround(original, scope)) ??
    (spot?.landing?.isConnected ? spot.landing : null) ??
    (scope === document.body ? document.querySelector<HTMLElement>("main") : (scope as HTMLElement));
  if (landing === null) return;

  const addedTabIndex = !landing.hasAttribute("tabindex");
  if (addedTabIndex) landing.tabIndex = -1;
  landing.setAttribute(LANDED, "");
  landing.focus({ preventScroll: true });

  // Where a key from the landing goes: Tab on from the original, an arrow back onto it.
  const onKeyDown = (e: KeyboardEvent) => {
    if (document.activeElement !== landing || e.altKey || e.ctrlKey || e.metaKey) return;
    const from = original?.isConnected ? original : spot && successor(spot);
    let to: FocusableElement | null | undefined;
    if (e.key === "Tab") {
      const stops = tabStops(scope);
      to = stopAfter(stops, from ? stops.indexOf(from) : -1, e.shiftKey);
    } else if (e.key.startsWith("Arrow")) to = from;
    else return;
    e.preventDefault();
    e.stopPropagation();
    to?.focus();
  };
  const done = () => {
    document.removeEventListener("keydown", onKeyDown, true);
    landing.removeEventListener("blur", done);
    landing.removeAttribute(LANDED);
    if (addedTabIndex) landing.removeAttribute("tabindex");
    leave = null;
  };
  document.addEventListener("keydown", onKeyDown, true);
  landing.addEventListener("blur", done);
  leave = done;
}

/** Leaves a landing still waiting for a key: for tests that each start from a quiet page. */
export function resetLanding(): void {
  leave?.();
}
