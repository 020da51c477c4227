// What the page says of a key it kept from acting outside the overlays: the status bar shows it
// in place of its hints for a moment, and a screen reader hears it. Said here by the focus's
// landing and the keys' waits; shown by the shell.

import { useSyncExternalStore } from "react";

/** Why a key did nothing. */
export type KeyNote =
  /** Enter or Space where the focus landed, on no control: Tab or an arrow reaches one. */
  | { kind: "onLanding" }
  /** Enter or Space on `control` (its name; null: none to give) before the focus rested on it: it takes the next one after a rest. */
  | { kind: "restFirst"; control: string | null };

/** How long a note stays after it was last said. */
export const KEY_NOTE_MS = 4_000;

let note: (KeyNote & { n: number }) | null = null;
let timer: ReturnType<typeof setTimeout> | undefined;
const listeners = new Set<() => void>();

const changed = () => listeners.forEach((l) => l());

/** Says `said`, afresh even when it is the same again (n counts each saying). */
export function sayKeyNote(said: KeyNote): void {
  note = { ...said, n: (note?.n ?? 0) + 1 };
  clearTimeout(timer);
  timer = setTimeout(() => {
    note = null;
    changed();
  }, KEY_NOTE_MS);
  changed();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The note being said now, or null. */
export const keyNoteNow = (): (KeyNote & { n: number }) | null => note;

/** The note being said now, or null, drawn afresh as it changes. */
export function useKeyNote(): (KeyNote & { n: number }) | null {
  return useSyncExternalStore(subscribe, keyNoteNow);
}

/** Forgets the note: for tests that each start from a quiet page. */
export function forgetKeyNote(): void {
  clearTimeout(timer);
  note = null;
  changed();
}
