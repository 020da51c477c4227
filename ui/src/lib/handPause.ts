// Nothing acts that the hand did not aim at. Whatever comes under the pointer or
// takes the keyboard (an order's detail, a dialog, the new-order pop-up, a
// button in another's place) takes a press only once the hand has paused: a
// click, or an Enter or Space on a control, within the pause does nothing.
//
// A press within the pause starts it again only when it is what the pause
// guards against: the hand still where it was as the thing under it changed
// (the rest of a double click, a burst at one spot, keys already on their way).
// A hand that aimed (the pointer travelled onto the control after the change,
// or keys began after it) is held only until the change's own pause is over.
//
// The whole page has a pause of its own for the moment the new-order pop-up
// has gone: the pointer's presses wait as in any other, and every key but
// typing is held from the page for longer, each one starting that wait again,
// so keys meant for the pop-up never walk or act beneath it. As it comes, keys
// already moving go nowhere until they rest, when it takes the keyboard.
//
// A paused part of the page says so with aria-disabled, as a disabled control
// does, and shows it (pauseMeter.ts). The hand itself is watched in hand.ts.

import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { FOCUS_BY } from "./focusRing";
import {
  HAND_PAUSE_MS,
  keyRunFrom,
  keysMoving,
  lastKeyAt,
  pointerNow,
  underPointer,
  watchHand,
  whenKeysRest,
  forgetHand,
  type Press,
} from "./hand";
import { drawPauses, type PausedRegion } from "./pauseMeter";

export { HAND_PAUSE_MS, keysMoving, typesText, underPointer, whenKeysRest } from "./hand";

/** How long keys are held from the page after the pop-up has gone: each held key starts it again. */
export const KEYS_AFTER_POPUP_MS = 2 * HAND_PAUSE_MS;

/** How far the pointer may drift, in CSS pixels, and still be where it was. */
const STILL_PX = 4;

const ACTING_KEYS = new Set(["Enter", " "]);

/** A press a pause held, as the region is told of it. */
export interface HeldPress {
  byKey: boolean;
  /**
   * Why it was held: what the region shows has just changed ("change"), or the hand's own
   * presses have kept the pause going since ("repeats").
   */
  cause: "change" | "repeats";
}

/** One part of the page that may be paused: until when, and what it knows of the change that paused it. */
interface Pause extends PausedRegion {
  region: () => Element | null;
  until: number;
  /** The length of the pause a change starts. */
  length: number;
  timer: ReturnType<typeof setTimeout> | undefined;
  changed: (paused: boolean) => void;
  /** When what it shows last changed, and where the pointer was then (null while unknown). */
  changedAt: number;
  pointerThen: { x: number; y: number } | null;
  /** Whether the pointer has left the spot where it was at the change. */
  travelled: boolean;
  /** Keys already moving as it changed keep it paused until they rest. */
  untilKeysRest: boolean;
  onHeld: ((press: HeldPress) => void) | undefined;
}

const pauses = new Set<Pause>();

const active = (pause: Pause, now: number) => pause.until > now;

const body = () => (typeof document === "undefined" ? null : document.body);

/** The page's own pause after the pop-up: until when keys are held from it, and its timer. */
const keysAfterPopup = { until: 0, timer: undefined as ReturnType<typeof setTimeout> | undefined };

/** Keys held until they rest, as the pop-up comes (no mark: the pop-up shows, the keys wait for it). */
const keysUntilRest = { until: 0 };

function pausedAround(target: EventTarget | null, now: number): Pause[] {
  if (!(target instanceof Node)) return [];
  return [...pauses].filter((pause) => active(pause, now) && pause.region()?.contains(target));
}

function redraw(): void {
  const now = Date.now();
  const shown: PausedRegion[] = [...pauses].filter((p) => active(p, now));
  if (keysAfterPopup.until > now) shown.push({ region: body, until: keysAfterPopup.until });
  drawPauses(shown, pointerNow(), HAND_PAUSE_MS);
}

function mark(region: Element | null, paused: boolean): void {
  // Written only when it changes: a region redrawn at every key would cost the typing beneath it.
  if (paused && region?.getAttribute("aria-disabled") !== "true") region?.setAttribute("aria-disabled", "true");
  else if (!paused) region?.removeAttribute("aria-disabled");
}

/** The page is marked while either of its parts runs: its presses' pause, or keys held from it. */
function markPage(): void {
  const now = Date.now();
  mark(body(), active(everything, now) || keysAfterPopup.until > now);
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
      if (pause === everything) markPage();
      else mark(pause.region(), false);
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
  mark(pause.region(), true);
  settleLater(pause);
  redraw();
  if (!wasPaused) pause.changed(true);
}

/** What the region shows has changed: it is held for its length, and longer while keys already moving go on. */
function begin(pause: Pause): void {
  const now = Date.now();
  const pointer = pointerNow();
  pause.changedAt = now;
  pause.pointerThen = pointer && { ...pointer };
  pause.travelled = false;
  const keysGoOn = pause.untilKeysRest && keysMoving(now) ? lastKeyAt() + HAND_PAUSE_MS : 0;
  extend(pause, Math.max(now + pause.length, keysGoOn));
}

/** Whether a held press is the hand still where it was as the region changed (not one that aimed). */
function stillFromBefore(pause: Pause, byKey: boolean, now: number): boolean {
  return byKey ? keysMoving(now) && keyRunFrom() <= pause.changedAt : !pause.travelled;
}

/** Tells the regions that held a press as it began, and starts their pause again if the hand was still. */
function tell(met: Pause[], byKey: boolean, now: number): void {
  for (const pause of met) {
    const cause = now < pause.changedAt + pause.length ? "change" : "repeats";
    if (stillFromBefore(pause, byKey, now)) extend(pause, now + HAND_PAUSE_MS);
    pause.onHeld?.({ byKey, cause });
  }
}

/** Holds a key from the page while the page holds keys; each one held starts the wait again. */
function keyHeldByPage(now: number): boolean {
  if (now < keysUntilRest.until) return true;
  if (now >= keysAfterPopup.until) return false;
  holdKeysAfterPopup(now + KEYS_AFTER_POPUP_MS);
  return true;
}

function judge(press: Press): boolean {
  const now = Date.now();
  if (press.key !== null) {
    if (press.begins && keyHeldByPage(now)) return true;
    if (!ACTING_KEYS.has(press.key)) return false;
  }
  const met = pausedAround(press.target, now);
  if (met.length === 0) return false;
  if (press.begins) tell(met, press.byKey, now);
  return true;
}

function pointerMoved(): void {
  const pointer = pointerNow();
  if (pointer === null) return;
  const now = Date.now();
  for (const pause of pauses) {
    if (!active(pause, now) || pause.travelled) continue;
    // Not seen before the change: where it is first seen is where it was.
    if (pause.pointerThen === null) pause.pointerThen = { ...pointer };
    else if (Math.hypot(pointer.x - pause.pointerThen.x, pointer.y - pause.pointerThen.y) > STILL_PX) pause.travelled = true;
  }
  redraw();
}

function keyWentDown(now: number): void {
  // Keys that were already moving as a region changed hold it until they rest.
  for (const pause of pauses) {
    if (pause.untilKeysRest && active(pause, now) && keyRunFrom() <= pause.changedAt) extend(pause, now + HAND_PAUSE_MS);
  }
  // Keys waited for as the pop-up comes: typing counts, as it is the keys moving.
  if (now < keysUntilRest.until) keysUntilRest.until = now + HAND_PAUSE_MS;
}

const install = () => watchHand({ judge, pointerMoved, keyWentDown, viewChanged: redraw });

function newPause(region: () => Element | null, changed: (paused: boolean) => void, untilKeysRest = false, length = HAND_PAUSE_MS): Pause {
  return {
    region,
    until: 0,
    length,
    timer: undefined,
    changed,
    changedAt: Number.NEGATIVE_INFINITY,
    pointerThen: null,
    travelled: false,
    untilKeysRest,
    onHeld: undefined,
  };
}

// The whole page's presses, for the moment the pop-up has gone.
const everything = newPause(body, () => {});

function holdKeysAfterPopup(until: number): void {
  if (until <= keysAfterPopup.until) return;
  keysAfterPopup.until = until;
  markPage();
  clearTimeout(keysAfterPopup.timer);
  keysAfterPopup.timer = setTimeout(() => {
    keysAfterPopup.timer = undefined;
    markPage();
    redraw();
  }, until - Date.now());
  redraw();
}

/**
 * The pop-up has gone and the screen that was beneath it lies under the hand again: the page
 * takes no press for the pause, and no key (but typing) until keys have rested for
 * KEYS_AFTER_POPUP_MS, each key held meanwhile starting that wait again.
 */
export function pauseEverything(): void {
  install();
  pauses.add(everything);
  begin(everything);
  holdKeysAfterPopup(Date.now() + KEYS_AFTER_POPUP_MS);
}

/**
 * Keys already moving go nowhere (but into a field) until they have rested; then `then` runs:
 * for the pop-up, which takes the keyboard only then. At once when no key is moving. Answers a
 * cancel.
 */
export function holdKeysUntilRest(then: () => void): () => void {
  install();
  if (!keysMoving()) {
    then();
    return () => {};
  }
  keysUntilRest.until = lastKeyAt() + HAND_PAUSE_MS;
  const cancel = whenKeysRest(() => {
    keysUntilRest.until = 0;
    then();
  });
  return () => {
    cancel();
    keysUntilRest.until = 0;
  };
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

function pausesNow(when: PauseWhen, under: Element | null): boolean {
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
 * say, and again after each press within the pause that the hand made without aiming. Answers
 * whether the region takes presses now; while nothing is shown (null) it takes none and no timer runs.
 */
export function useHandPause(region: RefObject<HTMLElement | null>, shown: string | null, options: HandPauseOptions): boolean {
  const { appear, change, probe = region, ms = HAND_PAUSE_MS, untilKeysRest = false, onHeld } = options;
  const [paused, setPaused] = useState(() => shown !== null && appear === "always");
  const own = useRef<Pause | null>(null);
  const last = useRef<string | null>(null);

  useLayoutEffect(() => {
    install();
    const pause = own.current ?? newPause(() => region.current, setPaused, untilKeysRest, ms);
    own.current = pause;
    pause.length = ms;
    pauses.add(pause);
    // Shown again (as a development build does on purpose): a pause under way goes on.
    if (pause.until > Date.now()) settleLater(pause);
    return () => {
      clearTimeout(pause.timer);
      pause.timer = undefined;
      pauses.delete(pause);
      redraw();
    };
  }, [region, untilKeysRest, ms]);

  useLayoutEffect(() => {
    if (own.current) own.current.onHeld = onHeld;
  }, [onHeld]);

  useLayoutEffect(() => {
    const before = last.current;
    last.current = shown;
    const pause = own.current;
    if (pause === null || shown === null || shown === before) return;
    if (pausesNow(before === null ? appear : change, probe.current)) begin(pause);
  }, [shown, appear, change, probe]);

  return shown !== null && !paused;
}

/** Forgets the hand and ends the page's pause: for tests that each start from a quiet page. */
export function resetHandPauses(): void {
  forgetHand();
  clearTimeout(everything.timer);
  everything.timer = undefined;
  everything.until = 0;
  clearTimeout(keysAfterPopup.timer);
  keysAfterPopup.timer = undefined;
  keysAfterPopup.until = 0;
  keysUntilRest.until = 0;
  pauses.delete(everything);
  markPage();
  redraw();
}
