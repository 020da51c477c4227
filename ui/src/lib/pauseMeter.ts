// What the hand's pause looks like (handPause.ts decides when it is). The control under the hand in
// a paused part of the page (the one the next press would act on) carries a bar along its
// foot that fills as the pause runs out, so a cashier sees when it will take the press; so does a
// focused control whose keys wait for the hand to rest. While the whole page is paused for the
// pointer, after the pop-up has gone, a bar across the top of the window does the same, running
// on from where it is when the hand starts that pause again. The paused controls themselves are
// striped by the style sheet (index.css).
//
// Both bars are drawn over the page and never take a press or the focus.

import { CONTROL, keyboardInUse, type Point } from "./hand";

export interface PausedRegion {
  region: () => Element | null;
  until: number;
}

interface Drawn {
  element: HTMLElement;
  bar: HTMLElement;
  target: Element | null;
  until: number;
  /** How full it was when it last began to run, and when. */
  from: number;
  start: number;
  /** Where it was last put: written again only when that changes. */
  place: string;
}

let meter: Drawn | null = null;
let pageBar: Drawn | null = null;

function newBar(className: string): Drawn {
  const element = document.createElement("div");
  element.className = className;
  element.setAttribute("aria-hidden", "true");
  element.dataset["testid"] = className;
  const bar = document.createElement("div");
  bar.className = "hand-meter-fill";
  element.append(bar);
  document.body.append(element);
  return { element, bar, target: null, until: 0, from: 0, start: 0, place: "" };
}

/** Runs the bar from `from` full to full, by `until`. */
function run(drawn: Drawn, from: number, until: number): void {
  const left = Math.max(0, until - Date.now());
  drawn.from = from;
  drawn.start = Date.now();
  drawn.until = until;
  drawn.bar.style.transform = `scaleX(${from})`;
  if (typeof drawn.bar.animate !== "function") return;
  drawn.bar.getAnimations().forEach((a) => a.cancel());
  // A pause with no end yet (a control not seen) stands still.
  if (Number.isFinite(left))
    drawn.bar.animate([{ transform: `scaleX(${from})` }, { transform: "scaleX(1)" }], {
      duration: left,
      easing: "linear",
      fill: "forwards",
    });
}

/** As full as a pause of `length` is spent, when it ends at `until`. */
const spent = (until: number, length: number) => Math.min(1, Math.max(0, 1 - (until - Date.now()) / length));

/** How full the bar is now, on its way to full by its end. */
function fillNow(drawn: Drawn): number {
  const span = drawn.until - drawn.start;
  if (span <= 0) return 1;
  return Math.min(1, drawn.from + (1 - drawn.from) * ((Date.now() - drawn.start) / span));
}

function controlAt(point: Point | null): Element | null {
  if (point === null || typeof document.elementFromPoint !== "function") return null;
  return document.elementFromPoint(point.x, point.y)?.closest(CONTROL) ?? null;
}

function focusedControl(): Element | null {
  const focused = document.activeElement;
  return focused instanceof Element && focused !== document.body && focused.matches(CONTROL) ? focused : null;
}

/** The latest end among the paused regions that contain `element`, or 0 when none does. */
function pausedUntil(element: Element | null, paused: readonly PausedRegion[]): number {
  if (element === null) return 0;
  return Math.max(0, ...paused.filter((p) => p.region()?.contains(element)).map((p) => p.until));
}

/**
 * Draws the pauses in effect (`paused`), with the pointer last seen at `pointer`; `length` is the
 * pause's full length, from which the bars start as spent as the pause is.
 */
export function drawPauses(paused: readonly PausedRegion[], pointer: Point | null, length: number): void {
  if (typeof document === "undefined") return;
  if (paused.length === 0) {
    meter?.element.remove();
    pageBar?.element.remove();
    meter = pageBar = null;
    return;
  }
  // The control the next press would act on: the focused one once the keys moved last, else the
  // pointer's (looked for only when needed: finding it lays the page out).
  const [next, other] = keyboardInUse() ? [focusedControl, () => controlAt(pointer)] : [() => controlAt(pointer), focusedControl];
  const first = next();
  const target = pausedUntil(first, paused) > 0 ? first : other();
  const until = pausedUntil(target, paused);
  if (until > 0 && target !== null) {
    meter ??= newBar("hand-meter");
    const r = target.getBoundingClientRect();
    const place = `left:${r.left}px;top:${r.top}px;width:${r.width}px;height:${r.height}px`;
    if (meter.target !== target || meter.place !== place) {
      meter.element.style.cssText = `${place};border-radius:${getComputedStyle(target).borderRadius}`;
      meter.place = place;
    }
    if (meter.target !== target || meter.until !== until) run(meter, spent(until, length), until);
    meter.target = target;
  } else if (meter !== null) {
    meter.element.remove();
    meter = null;
  }

  const pageUntil = Math.max(0, ...paused.filter((p) => p.region() === document.body).map((p) => p.until));
  if (pageUntil > 0) {
    // A pause the hand starts again runs on from where its bar is: it never empties and refills.
    if (pageBar === null) {
      pageBar = newBar("hand-page-meter");
      run(pageBar, spent(pageUntil, length), pageUntil);
    } else if (pageBar.until !== pageUntil) run(pageBar, fillNow(pageBar), pageUntil);
  } else if (pageBar !== null) {
    pageBar.element.remove();
    pageBar = null;
  }
}
