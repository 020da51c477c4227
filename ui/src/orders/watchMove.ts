// The watch of an order move whose answer never came. The platform may have made the move, or
// may still make it late, so the move is not taken for failed: the order is read again until it
// shows the move made, or moved elsewhere, or the desk has watched it long enough. Meanwhile the
// move stays in flight for every view of the order (movesInFlight.ts), which says it is not
// confirmed yet and offers no action of it. The watch goes on also when the view that sent the
// move has gone: an accept made late has a second step to finish, which the read does.

import { translate } from "../i18n/translate";
import { commandApi, errorText, isSessionLost, toApiError, type ApiError, type Order } from "../ipc";
import { statusText } from "../lib/orderRules";
import { CHECK_EVERY_MS, CHECK_FOR_MS, answerLost, moveState, type ActionKind } from "./actionOutcome";
import { movesInFlight } from "./movesInFlight";

/** What a watch tells as it goes: the word for the order's view, and what it reads. */
export interface MoveWatcher {
  putOrder: (order: Order) => void;
  refresh: () => void;
  /** Says `words` in the order's view (`aboutTheLink`: a word about the link or the server), or says nothing (null). */
  say: (words: { tone: "success" | "info" | "error"; text: string } | null, aboutTheLink?: boolean) => void;
}

/** What an action's success says of the order. */
export const doneWords = (order: Order, late = false) => ({
  tone: "success" as const,
  text: translate(late ? "action.doneLate" : "action.done", { status: statusText(order.status) }),
});

/** A word about the link or the server, not about the order: stale once the board is live again. */
export const aboutTheLink = (error: ApiError) => answerLost(error) || error.kind === "server";

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** The order as the platform shows it now, or why it could not be read. */
export async function readOrder(id: string): Promise<{ order: Order } | { error: ApiError }> {
  try {
    return { order: await commandApi.getOrder(id) };
  } catch (failure) {
    return { error: toApiError(failure) };
  }
}

/** Reads the order until it tells what came of the move `kind`; true once it shows it made. */
export async function watchMove(order: Order, kind: ActionKind, to: MoveWatcher): Promise<boolean> {
  const id = order.id;
  const until = Date.now() + CHECK_FOR_MS;
  // The order as the platform last showed it, still where it was: the move may land yet.
  let unmoved: Order | null = null;
  try {
    for (;;) {
      const read = await readOrder(id);
      if ("order" in read) {
        const now = read.order;
        to.putOrder(now);
        const state = moveState(kind, order, now);
        if (state === "done") {
          to.say(doneWords(now, unmoved !== null));
          return true;
        }
        if (state === "elsewhere") {
          to.say({ tone: "error", text: translate("action.notDone", { status: statusText(now.status) }) });
          return false;
        }
        if (unmoved === null) {
          movesInFlight.say(id, translate("action.unconfirmed"));
          to.say({ tone: "info", text: translate("action.unconfirmed") });
        }
        unmoved = now;
      } else if (isSessionLost(read.error)) {
        to.say(null);
        return false;
      } else if (!answerLost(read.error)) {
        to.say({ tone: "error", text: errorText(read.error) }, aboutTheLink(read.error));
        return false;
      }
      if (Date.now() + CHECK_EVERY_MS >= until) break;
      await sleep(CHECK_EVERY_MS);
    }
    // Watched long enough: the platform never showed the move, or never answered at all.
    if (unmoved !== null) {
      to.say({ tone: "error", text: translate("action.notConfirmed", { status: statusText(unmoved.status) }) });
    } else {
      to.say({ tone: "error", text: translate("action.unchecked") }, true);
    }
    return false;
  } finally {
    movesInFlight.end(id);
    to.refresh();
  }
}
