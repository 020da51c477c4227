// Where the focus goes when handing it back to a control could let a key act where nobody looks:
// after the new-order pop-up has gone (a click, the platform or a key closed it while the eyes
// were on it), or after a dialog whose order has left. The focus lands on the part of the page
// the control lay in (an order's detail, the orders list, the dashboard's table: what carries
// data-focus-landing, else the page's main part), drawn, where Enter and Space act on nothing
// and say so. From there the next Tab goes on as it would have from the control, an arrow key
// goes back to the control, and a click goes wherever it is made; handPause.ts's key guard judges
// the keys after the close. A landing stands for the control it was made for, chosen or not:
// whatever takes the keyboard from it (the next pop-up) gives it back to that control's place.

import type { FocusableElement } from "tabbable";
import { isTab } from "../lib/hand";
import { FOCUS_LANDED, guardKeys, type Choice } from "../lib/handPause";
import { sayKeyNote } from "../lib/keyNote";
import { workStop } from "../lib/workFocus";
import { stopAfter, tabStops } from "./tabStops";

/** The attribute that marks a part of the page the focus may land on. */
export const FOCUS_LANDING = "data-focus-landing";

const LANDING_PARTS = `[${FOCUS_LANDING}], main, nav, header`;

/** What had the focus, as it was recorded: to land near it, and go on from it; and whether the cashier had chosen it (see handPause.ts). */
export interface FocusSpot extends Choice {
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

/** The stop Tab reaches from `landing` itself (Shift+Tab, `backwards`): the first in it or after it, or the last before it. */
function stopBeside(stops: readonly FocusableElement[], landing: Element, backwards: boolean): FocusableElement | undefined {
  const after = (stop: Element) => (landing.compareDocumentPosition(stop) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
  if (backwards) return [...stops].reverse().find((stop) => !after(stop) && !landing.contains(stop)) ?? stops.at(-1);
  return stops.find(after) ?? stops[0];
}

let leave: (() => void) | null = null;
/** The landing that has the focus now, and the spot of the control it stands for. */
let landed: { landing: HTMLElement; spot: FocusSpot | null } | null = null;

/**
 * The spot of the control a landing stands for (null: it stands for none), when `element` is the
 * landing that has the focus now; else undefined.
 */
export function spotOfLanding(element: Element | null): FocusSpot | null | undefined {
  return landed !== null && landed.landing === element ? landed.spot : undefined;
}

/**
 * Lands the focus near `spot` (or where the work is, when nothing had it): on the part of the
 * page it lay in, where no key acts, until a key or a click moves it on.
 */
export function landNear(spot: FocusSpot | null): void {
  leave?.();
  const original: FocusableElement | null = (spot && successor(spot)) ?? workStop();
  const scope = spot?.scope.isConnected ? spot.scope : document.body;
  // The part the control lay in, also when it has gone; else the one around what took its place.
  const landing =
    (spot?.landing?.isConnected ? spot.landing : null) ??
    (original && landingAround(original, scope)) ??
    (scope === document.body ? document.querySelector<HTMLElement>("main") : (scope as HTMLElement));
  if (landing === null) return;

  const addedTabIndex = !landing.hasAttribute("tabindex");
  if (addedTabIndex) landing.tabIndex = -1;
  landing.setAttribute(FOCUS_LANDED, "");
  landing.focus({ preventScroll: true });
  // What took the control's place, or the work's place with no control, nobody chose.
  const same = original === spot?.element;
  const choice = { chosen: same && spot.chosen, replaced: same ? spot.replaced : spot?.chosen === true };
  const stands = original && { element: original, scope, place: tabStops(scope).indexOf(original), landing, ...choice };
  landed = { landing, spot: stands };
  guardKeys(stands);

  // Where a key from the landing goes: Tab on from the original, an arrow back onto it; Enter and
  // Space act on nothing here, and say how to reach a control.
  const onKeyDown = (e: KeyboardEvent) => {
    if (document.activeElement !== landing || e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      e.stopPropagation();
      sayKeyNote({ kind: "onLanding" }, landing);
      return;
    }
    const stops = tabStops(scope);
    // The control, or the one that took its place in the landing; with neither, the landing's place.
    const from = [original, spot && successor(spot)].find((c) => c?.isConnected && landing.contains(c));
    let to: FocusableElement | undefined;
    if (isTab(e)) to = from ? stopAfter(stops, stops.indexOf(from), e.shiftKey) : stopBeside(stops, landing, e.shiftKey);
    else if (e.key.startsWith("Arrow")) to = from ?? stopBeside(stops, landing, false);
    else return;
    e.preventDefault();
    e.stopPropagation();
    to?.focus();
  };
  const done = () => {
    document.removeEventListener("keydown", onKeyDown, true);
    landing.removeEventListener("blur", done);
    landing.removeAttribute(FOCUS_LANDED);
    if (addedTabIndex) landing.removeAttribute("tabindex");
    if (landed?.landing === landing) landed = null;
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
