// The orders with a move in flight, whichever view sent it: being sent, or sent without an
// answer and possibly still landing. While one is here, every view of the order offers no
// action of it (a second accept could land as well), and once the move is unconfirmed every
// view says so. The runner that sent the move takes it out once the order tells.

import { useSyncExternalStore } from "react";

/** Each order's words about where the check of its move stands; null while it is being sent. */
let held: ReadonlyMap<string, string | null> = new Map();
const listeners = new Set<() => void>();

function change(next: ReadonlyMap<string, string | null>) {
  held = next;
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export const movesInFlight = {
  /** A move of the order is being sent. */
  start(orderId: string) {
    if (held.has(orderId)) return;
    change(new Map(held).set(orderId, null));
  },
  /** The order's move went unanswered and may still land; `words` say where its check stands. */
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
  holds(orderId: string): boolean {
    return held.has(orderId);
  },
  words(orderId: string): string | null {
    return held.get(orderId) ?? null;
  },
};

/** The orders with a move in flight and their words, drawn again as they change. */
export function useMovesInFlight(): ReadonlyMap<string, string | null> {
  return useSyncExternalStore(subscribe, () => held);
}
