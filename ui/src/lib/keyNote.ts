// What the page says of a key it kept from acting outside the overlays: the status bar shows it
// in place of its hints for a moment, or until the control it names acts or the focus leaves it,
// and a screen reader hears it. Said by the focus's landing and the key guard; shown by the shell.

import { useSyncExternalStore } from "react";

/** Why a key did nothing. */
export type KeyNote =
  /** Enter or Space where the focus landed, on no control: Tab or an arrow reaches one. */
  | { kind: "onLanding" }
  /** Enter or Space on `control` (its name; null: none to give) before the focus rested there, not chosen, or put by the page in place of one chosen. */
  | { kind: "restFirst" | "chooseFirst" | "replaced"; control: string | null }
  /** A key `pressed` that `control` does not take; it `takes` another. */
  | { kind: "otherKey"; control: string | null; pressed: string; takes: string };

/** How long a note stays after it was last said. */
export const KEY_NOTE_MS = 4_000;

/** The note said last, how many were said, and what it was said of (where the focus was). */
let note: (KeyNote & { n: number; about: EventTarget | null }) | null = null;
let timer: ReturnType<typeof setTimeout> | undefined;
const listeners = new Set<() => void>();

const changed = () => listeners.forEach((l) => l());

/** Says `said` of `on`, afresh even when it is the same again (n counts each saying). */
export function sayKeyNote(said: KeyNote, on: EventTarget | null): void {
  note = { ...said, n: (note?.n ?? 0) + 1, about: on };
  clearTimeout(timer);
  timer = setTimeout(forgetKeyNote, KEY_NOTE_MS);
  changed();
}

/** The focus is on `focused` now: a note said of another goes (one said of a control that acted goes too, see forgetKeyNote). */
export function keepKeyNoteOn(focused: EventTarget | null): void {
  if (note !== null && note.about !== focused) forgetKeyNote();
}

/** Calls `listener` at each change of the note (said, or gone); answers how to stop. */
export function subscribeKeyNote(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The note being said now, or null. */
export const keyNoteNow = (): (KeyNote & { n: number }) | null => note;

/** The note being said now, or null, drawn afresh as it changes. */
export function useKeyNote(): (KeyNote & { n: number }) | null {
  return useSyncExternalStore(subscribeKeyNote, keyNoteNow);
}

/** Forgets the note: once the page took an act (what it said no longer holds), and for tests that each start from a quiet page. */
export function forgetKeyNote(): void {
  if (note === null) return;
  clearTimeout(timer);
  note = null;
  changed();
}
