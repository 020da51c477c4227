// Nothing acts that the hand did not aim at. Whatever comes under the pointer or takes the
// keyboard (an order's detail, a dialog, the new-order pop-up, a button in another's place) takes
// a press only once the hand has paused: a click, or an Enter or Space on a control, within the
// pause does nothing. A press within it starts it again only when it is what the pause guards
// against: the hand still where it was as the thing under it changed (the rest of a double click,
// a burst at one spot, keys already on their way); a hand that aimed (the pointer travelled there
// after the change, or keys began after it) is held only until the change's own pause is over.
// The whole page has a pause of its own for the pointer, for the moment the new-order pop-up has
// gone. A paused part says so with aria-disabled, and shows it (pauseMeter.ts).
//
// Keys are judged by their runs (keys that follow each other within the pause), not by a clock of
// the page's own. A key wait holds every key of the run moving as something comes unbidden (the
// pop-up takes the keyboard only once the keys have rested).
//
// After something that had the keyboard has closed over the page (focusLanding.ts), a control
// takes Enter or Space only once the cashier has seen the focus on it for the pause. The focus is
// seen where it comes, but where a key pressed before the page could be seen (within the close's
// pause) took it: there its first Enter or Space is held, and it is seen from then; the control
// it was on before the close was seen already. This lasts until the cashier's first act the page
// took: a press of the pointer that no pause held, or an Enter or Space a control acted on. Each
// key held is told, to be said. The hand itself is watched in hand.ts.

import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import {
  HAND_PAUSE_MS,
  forgetHand,
  keyDownAt,
  keyRunFrom,
  keyboardInUse,
  keysMoving,
  keysTaken,
  lastKeyAt,
  pointerNow,
  underPointer,
  watchHand,
  whenKeysRest,
  type Press,
} from "./hand";
import { forgetKeyNote, keepKeyNoteOn } from "./keyNote";
import { drawPauses, type PausedRegion } from "./pauseMeter";

export { HAND_PAUSE_MS, keysMoving, typesText, underPointer } from "./hand";

/** How far the pointer may drift, in CSS pixels, and still be where it was. */
const STILL_PX = 4;

const ACTING_KEYS = new Set(["Enter", " "]);

/**
 * Carried by the part of the page where the focus has landed (focusLanding.ts): no key acts
 * there, and its own Enter and Space say so, so no pause keeps them from it.
 */
export const FOCUS_LANDED = "data-focus-landed";

const onLanding = (target: EventTarget | null) => target instanceof Element && target.hasAttribute(FOCUS_LANDED);

/** A press a pause held, as the region is told of it. */
export interface HeldPress {
  byKey: boolean;
  /** Why: what the region shows has just changed, or the hand's own presses kept the pause going since. */
  cause: "change" | "repeats";
}

/** One part of the page that may be paused: until when, and what it knows of the change that paused it. */
interface Pause extends PausedRegion {
  region: () => Element | null;
  until: number;
  /** The length of the pause a change starts. */
  length: number;
  /** Whether it judges Enter and Space, or only the pointer's presses. */
  keys: boolean;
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

/**
 * Keys held until the hand rests: every key but typing of one run, the one moving as the wait
 * began. Whether a key belongs to it is judged on the keys' own clock (the last key's time and
 * the key's), so a key just past the rest belongs to the next run however late the page's timers
 * run.
 */
interface KeyWait {
  run: number;
  tell: (press: HeldPress) => void;
  /** Runs once its run has ended: the keys rested, or a key of the next run came first. */
  rested: () => void;
  stopTimer: () => void;
}

const keyWaits = new Set<KeyWait>();
/** The waits that ended on the key being judged now, with that key's time. */
let endedOnKey: { at: number; waits: KeyWait[] } = { at: Number.NaN, waits: [] };

/** After a close, until the cashier's first act the page took: who is told of a key held, when it closed, what was seen before. */
let afterClose: { tell: (press: HeldPress) => void; closedAt: number; seenBefore: Element | null } | null = null;
/** What the focus is on, and since when the cashier has seen it there (null: not yet, a key took it there unseen). */
let sight: { on: EventTarget | null; since: number | null } = { on: null, since: null };
/** Draws again once the focused control has been seen for the pause, for its bar to go. */
let sightTimer: ReturnType<typeof setTimeout> | undefined;

/** Carried by the root element while Enter and Space are held from the focused control: for the tests' probes. */
const KEYS_WAIT = "data-keys-wait";

const body = () => (typeof document === "undefined" ? null : document.body);

/**
 * When the control `target` takes Enter or Space while the keys after a close are judged: a time
 * past, or to come (never, until its first is held, for a control not yet seen); null when it is
 * no control or keys are ordinary. A control the focus came to unseen by its events is seen from now.
 */
function takesKeysAt(target: EventTarget | null, now: number): number | null {
  if (afterClose === null || keysTaken(target).length === 0) return null;
  if (sight.on !== target) return now + HAND_PAUSE_MS;
  return sight.since === null ? Number.POSITIVE_INFINITY : sight.since + HAND_PAUSE_MS;
}

/** Whether a key pressed at `at` came before the page could be seen: within the close's pause, or the page's own. */
function beforePageSeen(at: number): boolean {
  if (afterClose === null) return false;
  return at < afterClose.closedAt + HAND_PAUSE_MS || (pauses.has(page) && page.until > at);
}

function pausedAround(target: EventTarget | null, now: number): Pause[] {
  if (!(target instanceof Node)) return [];
  return [...pauses].filter((pause) => active(pause, now) && pause.region()?.contains(target));
}

function redraw(): void {
  const now = Date.now();
  const shown: PausedRegion[] = [...pauses].filter((p) => active(p, now));
  // The focused control carries the bar of its pause until it has been seen for it.
  const due = typeof document === "undefined" ? null : takesKeysAt(document.activeElement, now);
  const waits = due !== null && due > now;
  clearTimeout(sightTimer);
  if (waits) {
    shown.push({ region: () => document.activeElement, until: due });
    if (Number.isFinite(due)) sightTimer = setTimeout(redraw, due - now);
  }
  markKeysWait(keyWaits.size > 0 || waits);
  drawPauses(shown, pointerNow(), HAND_PAUSE_MS);
}

function markKeysWait(waiting: boolean): void {
  if (typeof document === "undefined") return;
  const root = document.documentElement;
  if (waiting !== root.hasAttribute(KEYS_WAIT)) root.toggleAttribute(KEYS_WAIT, waiting);
}

function mark(region: Element | null, paused: boolean): void {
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
      mark(pause.region(), false);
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

function endWait(wait: KeyWait): void {
  if (!keyWaits.delete(wait)) return;
  wait.stopTimer();
  wait.rested();
  redraw();
}

/** Whether the key waits hold this key as it goes down. */
function keyWaitsHold(target: EventTarget | null, now: number): boolean {
  const told = [...keyWaits];
  // A wait that ended on this very key may have moved the focus (an overlay took the keyboard):
  // the key was on its way to what had it, and acts there on nothing.
  if (told.length === 0 && endedOnKey.at === now && target !== document.activeElement) told.push(...endedOnKey.waits);
  for (const wait of told) wait.tell({ byKey: true, cause: "change" });
  return told.length > 0;
}

/**
 * Keys are ordinary again: the cashier's first act since the close that the page took, or an
 * overlay that takes the keyboard (its own pause judges what reaches it, and its close guards the
 * keys anew).
 */
export function endAfterClose(): void {
  if (afterClose === null) return;
  afterClose = null;
  redraw();
}

/** The page takes a press: the cashier's act, which ends the guard; what a note said of a key held no longer holds. */
function taken(): void {
  endAfterClose();
  forgetKeyNote();
}

function judge(press: Press): boolean {
  const now = press.at;
  if (press.key !== null) {
    if (press.begins && keyWaitsHold(press.target, now)) return true;
    if (!ACTING_KEYS.has(press.key) || onLanding(press.target)) return false;
  }
  // A control not yet seen for the pause takes no Enter or Space; only one it acts on is the
  // cashier's act (a click a key made is a button's).
  const acts = !press.byKey || press.key === null || keysTaken(press.target).includes(press.key);
  if (press.byKey && press.begins) {
    if (sight.on !== press.target) sight = { on: press.target, since: now };
    const due = takesKeysAt(press.target, now);
    if (due !== null && due > now) {
      // Not seen yet: it is, from this key on.
      sight.since ??= now;
      redraw();
      afterClose?.tell({ byKey: true, cause: "change" });
      return true;
    }
  }
  const met = pausedAround(press.target, now).filter((pause) => pause.keys || !press.byKey);
  if (met.length === 0) {
    if (press.begins && acts) taken();
    return false;
  }
  if (press.begins) tell(met, press.byKey, now);
  return true;
}

function focusMoved(target: EventTarget | null, now: number): void {
  // A key down now took it there; one pressed before the page could be seen leaves it unseen.
  const byKey = keyDownAt();
  const unseen = byKey !== null && beforePageSeen(byKey) && target !== afterClose?.seenBefore;
  sight = { on: target, since: unseen ? null : now };
  keepKeyNoteOn(target);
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
  // A key of a new run (typing too) ends the waits of the run before, before it is judged.
  const ended = [...keyWaits].filter((wait) => wait.run !== keyRunFrom());
  endedOnKey = { at: now, waits: ended };
  ended.forEach(endWait);
  if (keyWaits.size > 0) redraw();
}

let watching = false;

/** Starts watching the hand, once: at the start, so the focus ring follows it from the first key. */
export function watchTheHand(): void {
  if (watching || typeof window === "undefined") return;
  watching = true;
  watchHand({ judge, pointerMoved, keyWentDown, focusMoved, viewChanged: redraw });
}

/**
 * Keys already moving go nowhere (but into a field) until they have rested, each one held told to
 * `tell`; then `then` runs: for what comes unbidden, which takes the keyboard only then. At once
 * when no key is moving. Answers a cancel.
 */
export function holdKeysUntilRest(tell: (press: HeldPress) => void, then: () => void): () => void {
  if (!keysMoving()) {
    then();
    return () => {};
  }
  watchTheHand();
  const wait: KeyWait = { run: keyRunFrom(), tell, rested: then, stopTimer: () => {} };
  keyWaits.add(wait);
  wait.stopTimer = whenKeysRest(() => endWait(wait));
  redraw();
  return () => {
    wait.rested = () => {};
    endWait(wait);
  };
}

/**
 * Something that had the keyboard has closed over the page (`seenBefore`: the control the focus
 * was on before it came): keys after a close are judged as the top of this file says, each one
 * held told to `tell`, until the cashier's first act the page took. Typing goes in as ever.
 */
export function guardKeysAfterClose(tell: (press: HeldPress) => void, seenBefore: Element | null = null): void {
  watchTheHand();
  afterClose = { tell, closedAt: Date.now(), seenBefore };
  redraw();
}

// The whole page's pointer presses, for the moment the pop-up has gone.
const page = newPause(body, () => {}, { keys: false });

/**
 * The pop-up has gone and the screen that was beneath it lies under the pointer again: the page
 * takes no press of the pointer for the pause. (Its keys go where the focus landed, which takes
 * none; see focusLanding.ts.)
 */
export function pausePagePresses(): void {
  watchTheHand();
  pauses.add(page);
  begin(page);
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

const PAUSES_NOW: Record<PauseWhen, (under: Element | null) => boolean> = {
  always: () => true,
  underPointer,
  underHand: (under) => underPointer(under) || keyboardInUse(),
  never: () => false,
};

function newPause(
  region: () => Element | null,
  changed: (paused: boolean) => void,
  { keys = true, untilKeysRest = false, length = HAND_PAUSE_MS }: { keys?: boolean; untilKeysRest?: boolean; length?: number } = {},
): Pause {
  return {
    region,
    until: 0,
    length,
    keys,
    timer: undefined,
    changed,
    changedAt: Number.NEGATIVE_INFINITY,
    pointerThen: null,
    travelled: false,
    untilKeysRest,
    onHeld: undefined,
  };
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
    watchTheHand();
    const pause = own.current ?? newPause(() => region.current, setPaused, { untilKeysRest, length: ms });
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
    if (PAUSES_NOW[before === null ? appear : change](probe.current)) begin(pause);
  }, [shown, appear, change, probe]);

  return shown !== null && !paused;
}

/** Forgets the hand and ends the page's pause and the key waits: for tests that each start from a quiet page. */
export function resetHandPauses(): void {
  forgetHand();
  clearTimeout(page.timer);
  page.timer = undefined;
  page.until = 0;
  pauses.delete(page);
  mark(body(), false);
  for (const wait of [...keyWaits]) {
    wait.rested = () => {};
    endWait(wait);
  }
  endedOnKey = { at: Number.NaN, waits: [] };
  afterClose = null;
  sight = { on: null, since: null };
  redraw();
}
