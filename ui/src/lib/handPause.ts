// Nothing acts that the hand did not aim at. Whatever comes under the pointer or
// takes the keyboard (an order's detail, a dialog, the new-order pop-up, a
// button in another's place, the screen a pop-up leaves behind) takes a press
// only once the hand has paused: a click, or an Enter or Space on a control,
// within the pause does nothing.
//
// A held press starts the pause again only when it is what the pause guards
// against: the hand resting where it was as the thing under it changed (the
// rest of a double click, a burst at one spot, keys already on their way). A
// hand that travelled onto the control after the change, or keys that began
// after it, are held only until the change's own pause is over, so an aimed
// press is never held for longer.
//
// A paused part of the page says so with aria-disabled, as a disabled control
// does, and shows it (pauseMeter.ts); what is typed into a field is never held.

import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { FOCUS_BY } from "./focusRing";
import { drawPauses, type PausedRegion } from "./pauseMeter";

/** How long the hand must rest before what came under it takes a press. */
export const HAND_PAUSE_MS = 1_000;

/** How far the pointer may drift, in CSS pixels, and still rest where it was. */
const RESTING_PX = 4;

const NOT_TYPED_INTO = new Set(["button", "checkbox", "color", "file", "image", "radio", "range", "reset", "submit"]);

/** Whether a key pressed on `target` goes into text the person is writing. */
export function typesText(target: EventTarget | null): boolean {
  if (typeof HTMLElement === "undefined" || !(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return !NOT_TYPED_INTO.has(target.type);
  return target.isContentEditable;
}

const MODIFIERS = new Set(["Alt", "AltGraph", "Control", "Meta", "Shift", "CapsLock"]);

interface Point {
  x: number;
  y: number;
}

/** What the page knows of the hand: where the pointer is, and when the keys moved. */
const hand = {
  pointer: null as Point | null,
  lastKeyAt: Number.NEGATIVE_INFINITY,
  /** When the keys moving now began: a key after a rest of the pause starts a new run. */
  keysFrom: Number.NEGATIVE_INFINITY,
};

/** Whether a key was pressed within the pause. */
export function keysMoving(now = Date.now()): boolean {
  return now - hand.lastKeyAt < HAND_PAUSE_MS;
}

/** Calls `then` once no key has been pressed for the pause: at once when none was. Answers a cancel. */
export function whenKeysRest(then: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const check = () => {
    const wait = hand.lastKeyAt + HAND_PAUSE_MS - Date.now();
    if (wait > 0) timer = setTimeout(check, wait);
    else then();
  };
  check();
  return () => clearTimeout(timer);
}

/** A press a pause held: made by a key (Enter, Space) or by the pointer. */
export interface HeldPress {
  byKey: boolean;
}

/** One part of the page that may be paused: until when, and what it knows of the change that paused it. */
interface Pause extends PausedRegion {
  region: () => Element | null;
  until: number;
  timer: ReturnType<typeof setTimeout> | undefined;
  changed: (paused: boolean) => void;
  /** When what it shows last changed, and where the pointer was then (null while unknown). */
  changedAt: number;
  restingAt: Point | null;
  /** Whether the pointer has left the spot where it rested since the change. */
  travelled: boolean;
  /** Keys already moving as it changed keep it paused until they rest. */
  untilKeysRest: boolean;
  held: ((press: HeldPress) => void) | undefined;
}

const pauses = new Set<Pause>();
let installed = false;
// A press whose beginning was held is held to its end, also when the pause ends before it does:
// the pointer's to its click, and each key's until it is let go.
let pressHeld = false;
const keysHeld = new Set<string>();

const PRESSES = ["pointerdown", "mousedown", "pointerup", "mouseup", "click", "dblclick", "auxclick"] as const;
// The events that begin a press of the pointer.
const PRESS_BEGINS = new Set(["pointerdown", "mousedown"]);
const ACTING_KEYS = new Set(["Enter", " "]);

const active = (pause: Pause, now: number) => pause.until > now;

function pausedAround(target: EventTarget | null, now: number): Pause[] {
  if (!(target instanceof Node)) return [];
  const found: Pause[] = [];
  for (const pause of pauses) {
    if (!active(pause, now)) continue;
    const region = pause.region();
    if (region?.contains(target)) found.push(pause);
  }
  return found;
}

function redraw(): void {
  const now = Date.now();
  drawPauses(
    [...pauses].filter((p) => active(p, now)),
    hand.pointer,
    HAND_PAUSE_MS,
  );
}

function mark(pause: Pause, paused: boolean): void {
  const region = pause.region();
  // Written only when it changes: a region redrawn at every key would cost the typing beneath it.
  if (paused && region?.getAttribute("aria-disabled") !== "true") region?.setAttribute("aria-disabled", "true");
  else if (!paused) region?.removeAttribute("aria-disabled");
}

function settleLater(pause: Pause): void {
  clearTimeout(pause.timer);
  pause.timer = setTimeout(
    () => {
      pause.timer = undefined;
      if (Date.now() < pause.until) {
        settleLater(pause);
        return;
      }
      mark(pause, false);
      redraw();
      pause.changed(false);
    },
    Math.max(0, pause.until - Date.now()),
  );
}

/** Holds the region until `until` at least. */
function extend(pause: Pause, until: number): void {
  const wasPaused = pause.timer !== undefined;
  if (until <= pause.until && wasPaused) return;
  pause.until = Math.max(pause.until, until);
  mark(pause, true);
  settleLater(pause);
  redraw();
  if (!wasPaused) pause.changed(true);
}

/** What the region shows has changed: it is held for `ms`, and longer while keys already moving go on. */
function begin(pause: Pause, ms: number): void {
  const now = Date.now();
  pause.changedAt = now;
  pause.restingAt = hand.pointer && { ...hand.pointer };
  pause.travelled = false;
  const keysRest = pause.untilKeysRest && keysMoving(now) ? hand.lastKeyAt + HAND_PAUSE_MS : 0;
  extend(pause, Math.max(now + ms, keysRest));
}

/** Whether a held press is the hand resting where it was as the region changed. */
function resting(pause: Pause, byKey: boolean): boolean {
  return byKey ? keysMoving() && hand.keysFrom <= pause.changedAt : !pause.travelled;
}

function hold(e: Event, met: Pause[], begins: { byKey: boolean } | null): void {
  e.preventDefault();
  e.stopImmediatePropagation();
  if (begins === null) return;
  const now = Date.now();
  for (const pause of met) {
    if (resting(pause, begins.byKey)) extend(pause, now + HAND_PAUSE_MS);
    pause.held?.(begins);
  }
}

function pointerAt(x: number, y: number): void {
  hand.pointer = { x, y };
  const now = Date.now();
  for (const pause of pauses) {
    if (!active(pause, now) || pause.travelled) continue;
    // Not seen before the change: where it is first seen is where it rests.
    if (pause.restingAt === null) pause.restingAt = { x, y };
    else if (Math.hypot(x - pause.restingAt.x, y - pause.restingAt.y) > RESTING_PX) pause.travelled = true;
  }
}

function onPress(e: Event): void {
  const pointerBegins = e instanceof MouseEvent && PRESS_BEGINS.has(e.type);
  if (pointerBegins) pointerAt(e.clientX, e.clientY);
  // A click made by a key (Enter or Space on a button) counts as a press of the keys.
  const byKey = e.type === "click" && (e as MouseEvent).detail === 0;
  const met = typesText(e.target) ? [] : pausedAround(e.target, Date.now());
  if (e.type === "pointerdown" || (e.type === "mousedown" && !pressHeld)) pressHeld = met.length > 0;
  const ending = pressHeld && !pointerBegins && !byKey;
  // The click ends the press.
  if (e.type === "click" && !byKey) pressHeld = false;
  if (met.length === 0) {
    if (ending) hold(e, [], null);
    return;
  }
  // One press is told once: by its pointerdown (or a mousedown alone), or by its key (the click
  // a key makes counts when the key itself went by unseen).
  const begins = e.type === "pointerdown" || (e.type === "mousedown" && !("PointerEvent" in window)) || (byKey && keysHeld.size === 0);
  hold(e, met, begins ? { byKey } : null);
}

function onKey(e: KeyboardEvent): void {
  const now = Date.now();
  if (e.type === "keydown" && !MODIFIERS.has(e.key)) {
    if (!keysMoving(now)) hand.keysFrom = now;
    hand.lastKeyAt = now;
    // Keys that were already moving as a region changed hold it until they rest.
    for (const pause of pauses) {
      if (pause.untilKeysRest && active(pause, now) && hand.keysFrom <= pause.changedAt) extend(pause, now + HAND_PAUSE_MS);
    }
  }
  if (!ACTING_KEYS.has(e.key) || typesText(e.target)) return;
  const met = pausedAround(e.target, now);
  if (e.type === "keyup") {
    // Space acts as it is let go: a Space held as it went down is held as it comes up.
    if (keysHeld.delete(e.key) || met.length > 0) hold(e, [], null);
    return;
  }
  if (met.length === 0) return;
  keysHeld.add(e.key);
  hold(e, met, { byKey: true });
}

function onMove(e: PointerEvent | MouseEvent): void {
  pointerAt(e.clientX, e.clientY);
  redraw();
}

function install(): void {
  if (installed || typeof window === "undefined") return;
  installed = true;
  // Caught first, on the way down, before any handler of the page's own.
  for (const type of PRESSES) window.addEventListener(type, onPress, true);
  window.addEventListener("keydown", onKey, true);
  window.addEventListener("keyup", onKey, true);
  window.addEventListener("pointermove", onMove, { capture: true, passive: true });
  window.addEventListener("mousemove", onMove, { capture: true, passive: true });
  window.addEventListener("focusin", redraw, true);
  // A key let go while the window was not looking never comes up here.
  window.addEventListener("blur", () => keysHeld.clear());
  window.addEventListener("scroll", redraw, { capture: true, passive: true });
}

/** Whether the pointer was last seen over the element. */
export function underPointer(element: Element | null): boolean {
  const pointer = hand.pointer;
  if (pointer === null || element === null) return false;
  const r = element.getBoundingClientRect();
  return pointer.x >= r.left && pointer.x < r.right && pointer.y >= r.top && pointer.y < r.bottom;
}

function newPause(region: () => Element | null, changed: (paused: boolean) => void, untilKeysRest = false): Pause {
  return {
    region,
    until: 0,
    timer: undefined,
    changed,
    changedAt: Number.NEGATIVE_INFINITY,
    restingAt: null,
    travelled: false,
    untilKeysRest,
    held: undefined,
  };
}

// The whole page, for the moment an overlay has gone.
const everything = newPause(
  () => (typeof document === "undefined" ? null : document.body),
  () => {},
);

/**
 * The whole page takes no press for the pause: for the moment an overlay has gone and the screen
 * that was beneath it lies under the hand, or takes the keyboard back. With `untilKeysRest`, keys
 * already moving hold it until they rest.
 */
export function pauseEverything({ untilKeysRest = false } = {}): void {
  install();
  pauses.add(everything);
  everything.untilKeysRest = untilKeysRest;
  begin(everything, HAND_PAUSE_MS);
}

/**
 * When a change of what is shown holds the region: "always"; only when the pointer is over it
 * as it comes ("underPointer"); when the pointer is over it or the keyboard is in use, for
 * what takes the keyboard as it comes ("underHand"); or "never".
 */
export type PauseWhen = "always" | "underPointer" | "underHand" | "never";

export interface HandPauseOptions {
  /** For the first thing shown (at mount, or after nothing was shown). */
  appear: PauseWhen;
  /** For each later change of what is shown. */
  change: PauseWhen;
  /** The part whose place under the pointer counts, when not the whole region (a dialog's box, not its backdrop). */
  probe?: RefObject<HTMLElement | null>;
  ms?: number;
  /** Keys already moving as it changes hold it until they rest (for what comes unbidden). */
  untilKeysRest?: boolean;
  /** Told of each press the pause held. */
  onHeld?: (press: HeldPress) => void;
}

const keyboardInUse = () => typeof document !== "undefined" && document.documentElement.dataset[FOCUS_BY] === "keyboard";

function holds(when: PauseWhen, under: Element | null): boolean {
  switch (when) {
    case "always":
      return true;
    case "underPointer":
      return underPointer(under);
    case "underHand":
      return underPointer(under) || keyboardInUse();
    case "never":
      return false;
  }
}

/**
 * Holds `region` for the pause whenever what it shows (`shown`) comes or changes, as `options`
 * say, and again after each press within the pause that the hand made resting. Answers whether
 * the region takes presses now; while nothing is shown (null) it takes none and no timer runs.
 */
export function useHandPause(region: RefObject<HTMLElement | null>, shown: string | null, options: HandPauseOptions): boolean {
  const { appear, change, probe = region, ms = HAND_PAUSE_MS, untilKeysRest = false, onHeld } = options;
  const [paused, setPaused] = useState(() => shown !== null && appear === "always");
  const held = useRef<Pause | null>(null);
  const last = useRef<string | null>(null);

  useLayoutEffect(() => {
    install();
    const pause = held.current ?? newPause(() => region.current, setPaused, untilKeysRest);
    held.current = pause;
    pauses.add(pause);
    // Shown again (as a development build does on purpose): a pause under way goes on.
    if (pause.until > Date.now()) settleLater(pause);
    return () => {
      clearTimeout(pause.timer);
      pause.timer = undefined;
      pauses.delete(pause);
      redraw();
    };
  }, [region, untilKeysRest]);

  useLayoutEffect(() => {
    if (held.current) held.current.held = onHeld;
  }, [onHeld]);

  useLayoutEffect(() => {
    const before = last.current;
    last.current = shown;
    const pause = held.current;
    if (pause === null || shown === null || shown === before) return;
    if (holds(before === null ? appear : change, probe.current)) begin(pause, ms);
  }, [shown, appear, change, ms, probe]);

  return shown !== null && !paused;
}

/** Forgets the hand and ends the page's pause: for tests that each start from a quiet page. */
export function resetHandPauses(): void {
  hand.pointer = null;
  hand.lastKeyAt = Number.NEGATIVE_INFINITY;
  hand.keysFrom = Number.NEGATIVE_INFINITY;
  pressHeld = false;
  keysHeld.clear();
  clearTimeout(everything.timer);
  everything.timer = undefined;
  everything.until = 0;
  mark(everything, false);
  pauses.delete(everything);
  redraw();
}
