// The hand at the desk, as the page sees it: where the pointer is, when the keys move (and in
// which run), which of the two moved last, and each press from its beginning to its end. It is
// the one place the page watches the hand. It knows nothing of what is paused: the watcher
// (handPause.ts) is asked of each event of a press, and a press whose beginning it held is held
// to its end (the pointer's to its click, a key's until it is let go), also when the pause ends
// before it does. What is typed into a field is never asked of: typing is never held.
//
// The input that moved last is written on the page's root element for the focus ring: the
// engine's own guess (:focus-visible) can miss a focus that a script moved on a key once the
// mouse had been used, as Tab does in the new-order pop-up; the style sheet asks this mark too.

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

const MODIFIERS = new Set(["Alt", "AltGraph", "Control", "Meta", "Shift", "CapsLock"]);

/**
 * What a control is, with the keys it acts on, for the judge of presses, the pause's bar and the
 * note alike: the first kind an element matches is its own (a button that is a switch is a button).
 */
const KINDS: readonly [selector: string, keys: readonly string[]][] = [
  [
    "button, summary, input[type=button], input[type=submit], input[type=reset], input[type=image], [role=button], [role=tab], [role=menuitem], [role=option]",
    ["Enter", " "],
  ],
  ["input[type=checkbox], input[type=radio], select, [role=checkbox], [role=switch], [role=radio]", [" "]],
  ["a[href], [role=link]", ["Enter"]],
];

/** Matches any control. */
export const CONTROL = KINDS.map(([selector]) => selector).join(", ");

/** The keys (Enter, Space as " ") that `target` acts on; none for what is no control. */
export function keysTaken(target: EventTarget | null): readonly string[] {
  if (typeof Element === "undefined" || !(target instanceof Element)) return [];
  return KINDS.find(([selector]) => target.matches(selector))?.[1] ?? [];
}

/** The root element's data key (data-focus-by) that says which input moved last. */
const FOCUS_BY = "focusBy";

export interface Point {
  x: number;
  y: number;
}

/**
 * Whether a key is Tab, with Shift or not: a real keyboard's Shift+Tab comes as its own key
 * (ISO_Left_Tab), which some engines name as nothing they know, but always on Tab's key and code.
 */
export function isTab(e: KeyboardEvent): boolean {
  return e.key === "Tab" || e.code === "Tab" || e.keyCode === 9;
}

/** One event of a press, as the judge is asked of it. */
export interface Press {
  /** When it came: the one time read for it, so every judgement of it is on the same clock. */
  at: number;
  /** Made by the keys: a key, or the click a key made on a button. */
  byKey: boolean;
  /** The key pressed or let go; null for the pointer's events and for a click a key made. */
  key: string | null;
  target: EventTarget | null;
  /** Its first event: the pointer going down, a key going down. */
  begins: boolean;
}

/** What watches the hand: the judge of each press, and what follows its moves. */
export interface HandWatcher {
  /** Whether this event of a press is held: kept from the page, as if it never came. */
  held(press: Press): boolean;
  /** The pointer was seen at a new place. */
  pointerMoved(): void;
  /** A key went down (typing too), after the hand's record of the keys took it in. */
  keyWentDown(now: number): void;
  /** The focus came to `target` from `from` (null: from nothing) at `now`: what it stands on may have to be judged and drawn afresh. */
  focusMoved(target: EventTarget | null, from: EventTarget | null, now: number): void;
  /** The page scrolled, or the focus was let go: what is drawn over the page may have to follow. */
  viewChanged(): void;
}

const hand = {
  pointer: null as Point | null,
  lastKeyAt: Number.NEGATIVE_INFINITY,
  /** When the keys moving now began: a key after a rest of the pause starts a new run. */
  runFrom: Number.NEGATIVE_INFINITY,
  /** What of the hand is at work in the task running now (a key's or a press's events, and what the browser does of them): a focus moved meanwhile is its doing. */
  moving: null as "key" | "pointer" | null,
};

/** The hand is at work until the task running now is over (a timer of no delay runs only after it). */
function atWork(by: "key" | "pointer"): void {
  hand.moving = by;
  setTimeout(() => (hand.moving = null), 0);
}

/** Marks the root element with the input that moved last: "keyboard" after a key, "pointer" after a press. */
function movedBy(by: "keyboard" | "pointer"): void {
  const root = document.documentElement;
  if (root.dataset[FOCUS_BY] !== by) root.dataset[FOCUS_BY] = by;
}

/** Whether the keyboard moved last (a key since the pointer last went down). */
export const keyboardInUse = (): boolean => typeof document !== "undefined" && document.documentElement.dataset[FOCUS_BY] === "keyboard";

/** The hand as last seen, for reading only: where the pointer was, when a key last went down, when its run began, what is at work. */
export const handNow: Readonly<typeof hand> = hand;

/** Whether a key went down within the pause. */
export function keysMoving(now = Date.now()): boolean {
  return now - hand.lastKeyAt < HAND_PAUSE_MS;
}

/**
 * Calls `then` once no key has gone down for the pause: at once when none was. Each check reads
 * the last key's time afresh, so a key meanwhile puts it off. Answers a cancel.
 */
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

/** Whether the pointer was last seen over the element. */
export function underPointer(element: Element | null): boolean {
  const pointer = hand.pointer;
  if (pointer === null || element === null) return false;
  const r = element.getBoundingClientRect();
  return pointer.x >= r.left && pointer.x < r.right && pointer.y >= r.top && pointer.y < r.bottom;
}

let watcher: HandWatcher | null = null;
// A press whose beginning was held: the pointer's until its click, and each key until it is let go.
let pointerPressHeld = false;
const keysHeld = new Set<string>();

const POINTER_PRESS = ["pointerdown", "mousedown", "pointerup", "mouseup", "click", "dblclick", "auxclick"] as const;

function hold(e: Event): void {
  e.preventDefault();
  e.stopImmediatePropagation();
}

function onPointerPress(e: MouseEvent): void {
  if (watcher === null) return;
  const at = Date.now();
  // A click made by a key (Enter or Space on a button) is a press of the keys.
  const byKey = e.type === "click" && e.detail === 0;
  atWork(byKey ? "key" : "pointer");
  if (byKey) {
    // Told as a beginning only when its key went by unjudged (a key let go is judged on its own).
    if (!typesText(e.target) && watcher.held({ at, byKey, key: null, target: e.target, begins: keysHeld.size === 0 })) hold(e);
    return;
  }
  const begins = e.type === "pointerdown" || (e.type === "mousedown" && !pointerPressHeld && !("PointerEvent" in window));
  if (e.type === "pointerdown" || e.type === "mousedown") {
    movedBy("pointer");
    hand.pointer = { x: e.clientX, y: e.clientY };
    watcher.pointerMoved();
  }
  const judged = !typesText(e.target) && watcher.held({ at, byKey, key: null, target: e.target, begins });
  if (begins) pointerPressHeld = judged;
  const held = judged || pointerPressHeld;
  // The click ends the press.
  if (e.type === "click") pointerPressHeld = false;
  if (held) hold(e);
}

function onKey(e: KeyboardEvent): void {
  if (watcher === null) return;
  // Any key is the hand at work (Shift too), but a modifier is no key of a run.
  atWork("key");
  if (MODIFIERS.has(e.key)) return;
  const now = Date.now();
  if (e.type === "keydown") {
    movedBy("keyboard");
    if (!keysMoving(now)) hand.runFrom = now;
    hand.lastKeyAt = now;
    watcher.keyWentDown(now);
    if (typesText(e.target)) return;
    // A key held down repeats: each repeat is held with it.
    const held = (e.repeat && keysHeld.has(e.key)) || watcher.held({ at: now, byKey: true, key: e.key, target: e.target, begins: true });
    if (!held) return;
    keysHeld.add(e.key);
    hold(e);
    return;
  }
  // Space acts as it is let go: a key held as it went down is held as it comes up.
  const wasHeld = keysHeld.delete(e.key);
  if (typesText(e.target)) return;
  if (wasHeld || watcher.held({ at: now, byKey: true, key: e.key, target: e.target, begins: false })) hold(e);
}

function onMove(e: PointerEvent | MouseEvent): void {
  hand.pointer = { x: e.clientX, y: e.clientY };
  watcher?.pointerMoved();
}

/**
 * Starts watching the hand, once, for `by`: caught first, on the way down (before any handler of
 * the page's own moves the focus on a key).
 */
export function watchHand(by: HandWatcher): void {
  if (watcher !== null || typeof window === "undefined") return;
  watcher = by;
  for (const type of POINTER_PRESS) window.addEventListener(type, onPointerPress as EventListener, true);
  window.addEventListener("keydown", onKey, true);
  window.addEventListener("keyup", onKey, true);
  window.addEventListener("pointermove", onMove, { capture: true, passive: true });
  window.addEventListener("mousemove", onMove, { capture: true, passive: true });
  window.addEventListener("focusin", (e) => watcher?.focusMoved(e.target, e.relatedTarget, Date.now()), true);
  // The page scrolled, or the focus let go (to nothing): what is drawn over the page follows.
  for (const type of ["scroll", "focusout"]) window.addEventListener(type, () => watcher?.viewChanged(), { capture: true, passive: true });
  // A key let go while the window was not looking never comes up here.
  window.addEventListener("blur", () => keysHeld.clear());
}

/** Forgets the hand: for tests that each start from a quiet page. */
export function forgetHand(): void {
  hand.pointer = null;
  hand.lastKeyAt = Number.NEGATIVE_INFINITY;
  hand.runFrom = Number.NEGATIVE_INFINITY;
  pointerPressHeld = false;
  keysHeld.clear();
  hand.moving = null;
  if (typeof document !== "undefined") delete document.documentElement.dataset[FOCUS_BY];
}
