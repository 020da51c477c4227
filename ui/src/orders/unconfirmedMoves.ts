// The orders with a move that went unanswered and may still land, whichever view sent it: while
// one is here, every view of the order says so and offers no action of it (a second accept
// could land as well). The runner that sent the move takes it out once the order tells.

import { useSyncExternalStore } from "react";

/** Each order's words about where the check of its move stands. */
let held: ReadonlyMap<string, string> = new Map();
const listeners = new Set<() => void>();

function change(next: ReadonlyMap<string, string>) {
  held = next;
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export const unconfirmedMoves = {
  /** The order's move may still land; `words` say where its check stands. */
  say(orderId: string, words: string) {
    if (held.get(orderId) === words) return;
    change(new Map(held).set(orderId, words));
  },
  /** The order told what came of its move. */
  end(orderId: string) {
    if (!held.has(orderId)) return;
    const next = new Map(held);
    next.delete(orderId);
    change(next);
  },
  words(orderId: string): string | undefined {
    return held.get(orderId);
  },
};

/** The orders whose move may still land, drawn again as they change. */
export function useUnconfirmedMoves(): ReadonlyMap<string, string> {
  return useSyncExternalStore(subscribe, () => held);
}
