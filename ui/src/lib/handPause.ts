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
// Only the hand chooses: Enter and Space act only on a control the cashier's own move put the focus
// on (a key, or a press of the pointer on it). One the page put it on by itself (after an act, or
// as another device or a refresh changed what had it) nobody chose, but the very one they had. A
// press that moves no focus chooses nothing. After something that had the keyboard has closed over
// the page (focusLanding.ts), the key guard holds more: a key within the close's pause (before the
// page could be seen) chooses nothing, however long after, but finds where the cashier was as it
// was; and a chosen control takes the keys once the focus has rested on it for the pause, until the
// cashier's first act the page took. Each key held is said. The hand is watched in hand.ts.

import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import {
  CONTROL,
  HAND_PAUSE_MS,
  forgetHand,
  handNow,
  keyboardInUse,
  keysMoving,
  keysTaken,
  underPointer,
  watchHand,
  whenKeysRest,
  type Press,
} from "./hand";
import { forgetKeyNote, keepKeyNoteOn, sayKeyNote } from "./keyNote";
import { nameForNote } from "./nameForNote";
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

/** Where the focus is, since when, whether the cashier chose it, and whether the page put it in place of one they had chosen. */
type Spot = { element: EventTarget | null; since: number; chosen: boolean; replaced: boolean };
export type Choice = Pick<Spot, "chosen" | "replaced">;
/** The key guard, from a close until the cashier's first act the page took: when it began, where, and where the cashier was before. */
let keyGuard: { closedAt: number; from: EventTarget | null; before: (Choice & { element: Element }) | null } | null = null;
let focus: Spot = { element: null, since: 0, chosen: false, replaced: false };
/** Draws again once the focused control has rested for the pause, for its bar to go. */
let restTimer: ReturnType<typeof setTimeout> | undefined;

const body = () => (typeof document === "undefined" ? null : document.body);

/** When the focused control `target` takes Enter or Space: never (not chosen), or once rested under the key guard; null: as ever. */
function takesKeysAt(target: EventTarget | null): number | null {
  if (focus.element !== target || keysTaken(target).length === 0) return null;
  if (!focus.chosen) return Number.POSITIVE_INFINITY;
  return keyGuard === null ? null : focus.since + HAND_PAUSE_MS;
}

/** Whether a key pressed at `at` came before the page could be seen: within the close's pause, or the page's own. */
function beforePageSeen(at: number): boolean {
  if (keyGuard === null) return false;
  return at < keyGuard.closedAt + HAND_PAUSE_MS || (pauses.has(page) && page.until > at);
}

/** The cashier's choice of `element`, where the focus is (one the focus is not on was never judged). */
export const choiceOf = (element: Element): Choice =>
  focus.element === element ? { chosen: focus.chosen, replaced: focus.replaced } : { chosen: true, replaced: false };

function pausedAround(target: EventTarget | null, now: number): Pause[] {
  if (!(target instanceof Node)) return [];
  return [...pauses].filter((pause) => active(pause, now) && pause.region()?.contains(target));
}

/** While a control's keys wait, it leaving the page (which not every engine tells by a blur) draws again. */
const leaving =
  typeof MutationObserver === "undefined" ? null : new MutationObserver(() => document.activeElement === document.body && redraw());

function redraw(): void {
  if (typeof document === "undefined") return;
  const now = Date.now();
  const shown: PausedRegion[] = [...pauses].filter((p) => active(p, now));
  // The focused control carries the bar of its pause until it has rested for it.
  const due = takesKeysAt(document.activeElement);
  const waits = due !== null && due > now;
  clearTimeout(restTimer);
  if (waits) {
    shown.push({ region: () => document.activeElement, until: due });
    if (Number.isFinite(due)) restTimer = setTimeout(redraw, due - now);
    leaving?.observe(document.body, { childList: true, subtree: true });
  } else leaving?.disconnect();
  // For the tests' probes: while Enter and Space are held from the focused control.
  document.documentElement.toggleAttribute("data-keys-wait", keyWaits.size > 0 || waits);
  drawPauses(shown, handNow.pointer, HAND_PAUSE_MS);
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
  const pointer = handNow.pointer;
  pause.changedAt = now;
  pause.pointerThen = pointer && { ...pointer };
  pause.travelled = false;
  const keysGoOn = pause.untilKeysRest && keysMoving(now) ? handNow.lastKeyAt + HAND_PAUSE_MS : 0;
  extend(pause, Math.max(now + pause.length, keysGoOn));
}

/** Whether a held press is the hand still where it was as the region changed (not one that aimed). */
function stillFromBefore(pause: Pause, byKey: boolean, now: number): boolean {
  return byKey ? keysMoving(now) && handNow.runFrom <= pause.changedAt : !pause.travelled;
}

function endWait(wait: KeyWait): void {
  if (!keyWaits.delete(wait)) return;
  wait.stopTimer();
  wait.rested();
  redraw();
}

/** The key waits that hold this key as it goes down. */
function waitsHolding(target: EventTarget | null, now: number): KeyWait[] {
  // A wait that ended on this very key may have moved the focus (an overlay took the keyboard):
  // the key was on its way to what had it, and acts there on nothing.
  if (keyWaits.size === 0 && endedOnKey.at === now && target !== document.activeElement) return endedOnKey.waits;
  return [...keyWaits];
}

/** Keys are ordinary again: an overlay takes the keyboard (its own pause judges what reaches it, and its close guards them anew). */
export function endKeyGuard(): void {
  if (keyGuard === null) return;
  keyGuard = null;
  redraw();
}

/** Why a press is held: keys a wait holds, Enter or Space on a control not chosen or not yet rested on, or the paused regions around it. */
type Verdict = { by: "waits"; waits: KeyWait[] } | { by: "unchosen" | "resting" } | { by: "pauses"; met: Pause[] };

/** What the hand meant: a press of the pointer, a click a key made, or an Enter or Space its control takes. */
const meant = ({ key, target }: Press) => key === null || (ACTING_KEYS.has(key) && !onLanding(target) && keysTaken(target).includes(key));

/** Whether `press` is held, and why (null: it goes to the page). Only answers: `follow` does what it calls for. */
function judge(press: Press): Verdict | null {
  const { at, key, target, byKey, begins } = press;
  if (key !== null) {
    const waits = begins ? waitsHolding(target, at) : [];
    if (waits.length > 0) return { by: "waits", waits };
    if (!ACTING_KEYS.has(key) || onLanding(target)) return null;
  }
  const due = byKey && begins ? takesKeysAt(target) : null;
  if (due !== null && due > at) return { by: Number.isFinite(due) ? "resting" : "unchosen" };
  const met = pausedAround(target, at).filter((pause) => pause.keys || !byKey);
  return met.length > 0 ? { by: "pauses", met } : null;
}

/** Does what the verdict on `press` calls for: tells and says what was held, or ends the guard on the cashier's act. */
function follow(press: Press, verdict: Verdict | null): void {
  const { at, key, target, byKey, begins } = press;
  if (!begins) return;
  const pressed = byKey || !(target instanceof Element) ? null : target.closest(CONTROL);
  if (verdict === null) {
    if (meant(press) && (byKey || pressed !== null)) {
      // The page takes it: the cashier's act (a press on the focused control chooses it, one it
      // focuses is told as it comes), which ends the guard; what was said no longer holds.
      if (pressed === document.activeElement) focusMoved(pressed, pressed, at);
      endKeyGuard();
      forgetKeyNote();
    } else if (key !== null && ACTING_KEYS.has(key) && target instanceof Element && !target.closest("form")) {
      const takes = keysTaken(target)[0];
      if (takes !== undefined) sayKeyNote({ kind: "otherKey", control: nameForNote(target), pressed: key, takes }, target);
    }
  } else if (verdict.by === "waits") verdict.waits.forEach((wait) => wait.tell({ byKey: true, cause: "change" }));
  else if (verdict.by === "pauses") {
    // The regions are told, and pause again if the hand was still.
    for (const pause of verdict.met) {
      if (stillFromBefore(pause, byKey, at)) extend(pause, at + HAND_PAUSE_MS);
      pause.onHeld?.({ byKey, cause: at < pause.changedAt + pause.length ? "change" : "repeats" });
    }
  } else {
    redraw();
    const kind = verdict.by === "resting" ? "restFirst" : focus.replaced ? "replaced" : "chooseFirst";
    sayKeyNote({ kind, control: nameForNote(document.activeElement) }, document.activeElement);
  }
}

function focusMoved(target: EventTarget | null, from: EventTarget | null, now: number): void {
  // The landing's arrow back to where the cashier was, or any move onto one they had chosen, finds
  // it as it was; the hand chooses where it takes the focus; the page, nothing but its own as it was.
  const before = keyGuard?.before ?? null;
  const back = before !== null && target === before.element && (before.chosen || from === keyGuard?.from);
  const { moving } = handNow;
  const byHand = moving === "pointer" || (moving === "key" && !beforePageSeen(handNow.lastKeyAt));
  const chosen = keysTaken(target).length > 0 && (back ? before.chosen : byHand || (!moving && target === focus.element && focus.chosen));
  const replaced = back ? before.replaced : !moving && target !== focus.element && focus.chosen;
  focus = { element: target, since: now, chosen, replaced };
  keepKeyNoteOn(target);
  redraw();
}

function pointerMoved(): void {
  const pointer = handNow.pointer;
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
    if (pause.untilKeysRest && active(pause, now) && handNow.runFrom <= pause.changedAt) extend(pause, now + HAND_PAUSE_MS);
  }
  // A key of a new run (typing too) ends the waits of the run before, before it is judged.
  const ended = [...keyWaits].filter((wait) => wait.run !== handNow.runFrom);
  endedOnKey = { at: now, waits: ended };
  ended.forEach(endWait);
  if (keyWaits.size > 0) redraw();
}

let watching = false;

/** Starts watching the hand, once: at the start, so the focus ring follows it from the first key. */
export function watchTheHand(): void {
  if (watching || typeof window === "undefined") return;
  watching = true;
  const held = (press: Press) => {
    const verdict = judge(press);
    follow(press, verdict);
    return verdict !== null;
  };
  watchHand({ held, pointerMoved, keyWentDown, focusMoved, viewChanged: redraw });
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
  const wait: KeyWait = { run: handNow.runFrom, tell, rested: then, stopTimer: () => {} };
  keyWaits.add(wait);
  wait.stopTimer = whenKeysRest(() => endWait(wait));
  redraw();
  return () => {
    wait.rested = () => {};
    endWait(wait);
  };
}

/** Something that had the keyboard has closed over the page (`before`: where the cashier was as it came): the keys are guarded. */
export function guardKeys(before: NonNullable<typeof keyGuard>["before"] = null): void {
  watchTheHand();
  keyGuard = { closedAt: Date.now(), from: typeof document === "undefined" ? null : document.activeElement, before };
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
  keyGuard = null;
  focus = { element: null, since: 0, chosen: false, replaced: false };
  redraw();
}
