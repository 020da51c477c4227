// Nothing acts that the hand did not aim at. Whatever comes under the pointer or
// takes the keyboard (an order's detail, a dialog, the new-order pop-up, a
// button in another's place, the screen a pop-up leaves behind) takes a press
// only once the hand has paused: a click, or an Enter or Space on a control,
// within the pause does nothing and starts the pause again. So the second click
// of a double click, a burst that goes on past one second, or a key meant for
// something that has just gone never acts on what took its place.
//
// A paused part of the page says so with aria-disabled, as a disabled control
// does; what is typed into a field is never held.

import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { FOCUS_BY } from "./focusRing";

/** How long the hand must rest before what came under it takes a press. */
export const HAND_PAUSE_MS = 1_000;

const NOT_TYPED_INTO = new Set(["button", "checkbox", "color", "file", "image", "radio", "range", "reset", "submit"]);

/** Whether a key pressed on `target` goes into text the person is writing. */
export function typesText(target: EventTarget | null): boolean {
  if (typeof HTMLElement === "undefined" || !(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return !NOT_TYPED_INTO.has(target.type);
  return target.isContentEditable;
}

/** One part of the page that may be paused: until when, and who wants to know when it ends. */
interface Pause {
  region: () => Element | null;
  until: number;
  timer: ReturnType<typeof setTimeout> | undefined;
  changed: (paused: boolean) => void;
}

const pauses = new Set<Pause>();
let pointer: { x: number; y: number } | null = null;
let installed = false;

const PRESSES = ["pointerdown", "mousedown", "pointerup", "mouseup", "click", "dblclick", "auxclick"] as const;
// The events that begin a press: one of them within the pause starts it again.
const PRESS_BEGINS = new Set(["pointerdown", "mousedown"]);
const ACTING_KEYS = new Set(["Enter", " "]);

function pausedAround(target: EventTarget | null, now: number): Pause[] {
  if (!(target instanceof Node)) return [];
  const found: Pause[] = [];
  for (const pause of pauses) {
    if (pause.until <= now) continue;
    const region = pause.region();
    if (region?.contains(target)) found.push(pause);
  }
  return found;
}

function mark(pause: Pause, paused: boolean): void {
  const region = pause.region();
  if (paused) region?.setAttribute("aria-disabled", "true");
  else region?.removeAttribute("aria-disabled");
}

function settleLater(pause: Pause): void {
  clearTimeout(pause.timer);
  pause.timer = setTimeout(() => {
    pause.timer = undefined;
    if (Date.now() < pause.until) {
      settleLater(pause);
      return;
    }
    mark(pause, false);
    pause.changed(false);
  }, Math.max(0, pause.until - Date.now()));
}

function start(pause: Pause, ms = HAND_PAUSE_MS): void {
  const wasPaused = pause.timer !== undefined;
  pause.until = Math.max(pause.until, Date.now() + ms);
  mark(pause, true);
  settleLater(pause);
  if (!wasPaused) pause.changed(true);
}

function hold(e: Event, met: Pause[], restart: boolean): void {
  e.preventDefault();
  e.stopImmediatePropagation();
  if (restart) for (const pause of met) start(pause);
}

function onPress(e: Event): void {
  if (e instanceof MouseEvent && (e.type === "pointerdown" || e.type === "mousedown")) pointer = { x: e.clientX, y: e.clientY };
  const met = pausedAround(e.target, Date.now());
  if (met.length === 0) return;
  // A press into a field only places the caret: typing is never held.
  if (typesText(e.target)) return;
  // A click made by a key (Enter or Space on a button) counts as a press of its own.
  const begins = PRESS_BEGINS.has(e.type) || (e.type === "click" && (e as MouseEvent).detail === 0);
  hold(e, met, begins);
}

function onKey(e: KeyboardEvent): void {
  if (!ACTING_KEYS.has(e.key) || typesText(e.target)) return;
  const met = pausedAround(e.target, Date.now());
  if (met.length > 0) hold(e, met, e.type === "keydown");
}

function onMove(e: PointerEvent | MouseEvent): void {
  pointer = { x: e.clientX, y: e.clientY };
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
}

/** Whether the pointer was last seen over the element. */
export function underPointer(element: Element | null): boolean {
  if (pointer === null || element === null) return false;
  const r = element.getBoundingClientRect();
  return pointer.x >= r.left && pointer.x < r.right && pointer.y >= r.top && pointer.y < r.bottom;
}

// The whole page, for the moment an overlay has gone.
const everything: Pause = {
  region: () => (typeof document === "undefined" ? null : document.body),
  until: 0,
  timer: undefined,
  changed: () => {},
};

/**
 * The whole page takes no press for the pause (and again after each press within it): for the
 * moment an overlay has gone and the screen that was beneath it lies under the hand.
 */
export function pauseEverything(ms = HAND_PAUSE_MS): void {
  install();
  pauses.add(everything);
  start(everything, ms);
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
 * say, and again after each press within the pause. Answers whether the region takes presses now;
 * while nothing is shown (null) it takes none and no timer runs.
 */
export function useHandPause(region: RefObject<HTMLElement | null>, shown: string | null, options: HandPauseOptions): boolean {
  const { appear, change, probe = region, ms = HAND_PAUSE_MS } = options;
  const [paused, setPaused] = useState(() => shown !== null && appear === "always");
  const held = useRef<Pause | null>(null);
  const last = useRef<string | null>(null);

  useLayoutEffect(() => {
    install();
    const pause: Pause = held.current ?? { region: () => region.current, until: 0, timer: undefined, changed: setPaused };
    held.current = pause;
    pauses.add(pause);
    // Shown again (as a development build does on purpose): a pause under way goes on.
    if (pause.until > Date.now()) settleLater(pause);
    return () => {
      clearTimeout(pause.timer);
      pause.timer = undefined;
      pauses.delete(pause);
    };
  }, [region]);

  useLayoutEffect(() => {
    const before = last.current;
    last.current = shown;
    const pause = held.current;
    if (pause === null || shown === null || shown === before) return;
    if (holds(before === null ? appear : change, probe.current)) start(pause, ms);
  }, [shown, appear, change, ms, probe]);

  return shown !== null && !paused;
}

/** Forgets the pointer and ends the page's pause: for tests that each start from a quiet page. */
export function resetHandPauses(): void {
  pointer = null;
  clearTimeout(everything.timer);
  everything.timer = undefined;
  everything.until = 0;
  mark(everything, false);
  pauses.delete(everything);
}
