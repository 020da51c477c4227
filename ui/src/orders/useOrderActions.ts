// The action runner of one order view. It sends one action at a time, refuses
// while the board is offline, puts the answered order into the board, and
// after a failure reads the order back so that the board shows the real state.
// An action whose answer never came is not taken for failed: the platform may
// have made the move, or may still make it late. The order is read again until
// it shows the move made, or moved elsewhere, or the desk has watched it long
// enough; meanwhile every view of the order says the move is not confirmed yet
// and offers no action of it. A message about the connection or the server's
// trouble goes once the board, having been in that trouble too, is live again.

import { useCallback, useEffect, useRef, useState } from "react";
import { useBoard } from "../board/BoardProvider";
import { useLatest } from "../lib/useLatest";
import { useOneAtATime } from "../lib/useOneAtATime";
import { translate } from "../i18n/translate";
import { commandApi, errorText, isSessionLost, toApiError, type ApiError, type Order } from "../ipc";
import { statusText } from "../lib/orderRules";
import { CHECK_FOR_MS, CHECK_PAUSE_MS, answerLost, moveState, type ActionKind } from "./actionOutcome";
import { movesInFlight, useMovesInFlight } from "./movesInFlight";

export type { ActionKind } from "./actionOutcome";

export interface Feedback {
  /** The order the action was run on; each order view shows only its own. */
  orderId: string;
  tone: "success" | "info" | "error";
  text: string;
}

export interface OrderActions {
  /**
   * Runs the action; true once it is made, also when that is found only after its answer was
   * lost. False at once while another action of this view is being sent, or a move of the
   * order is in flight (being sent from another view, or possibly still landing).
   */
  act: (order: Order, kind: ActionKind, reason?: string) => Promise<boolean>;
  /** The order whose action this view is sending now. */
  busyId: string | null;
  /** Whether the order takes no action now: a move of it is being sent, here or in another view, or may still land. */
  isBusy: (orderId: string) => boolean;
  feedback: Feedback | null;
  clearFeedback: () => void;
}

type Outcome = Omit<Feedback, "orderId">;
/** What sending came to: made or not, or the watch of a move that may still land. */
type Sent = { made: boolean } | { watching: Promise<boolean> };

async function send(kind: ActionKind, id: string, reason: string): Promise<{ order: Order; feedback: Outcome }> {
  if (kind === "retrySearch") {
    const result = await commandApi.retryCourierSearch(id);
    const feedback: Outcome =
      result.outcome === "OFFERED"
        ? { tone: "success", text: translate("action.dispatch.OFFERED") }
        : {
            tone: "info",
            text: translate("action.dispatch.NO_COURIER", { reason: result.reason ? `: ${result.reason}` : "" }),
          };
    return { order: result.order, feedback };
  }
  const order = await {
    accept: () => commandApi.acceptOrder(id),
    reject: () => commandApi.rejectOrder(id, reason),
    ready: () => commandApi.markOrderReady(id),
    cancel: () => commandApi.cancelOrder(id, reason),
    handOver: () => commandApi.handOverOrder(id),
  }[kind]();
  return { order, feedback: doneFeedback(order) };
}

const doneFeedback = (order: Order, late = false): Outcome => ({
  tone: "success",
  text: translate(late ? "action.doneLate" : "action.done", { status: statusText(order.status) }),
});


/** A message about the link or the server, not about the order: stale once the board is live again. */
const aboutTheLink = (error: ApiError) => answerLost(error) || error.kind === "server";

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function readOrder(id: string): Promise<{ order: Order } | { error: ApiError }> {
  try {
    return { order: await commandApi.getOrder(id) };
  } catch (failure) {
    return { error: toApiError(failure) };
  }
}

export function useOrderActions(): OrderActions {
  const board = useBoard();
  const boardRef = useLatest(board);
  const { running: busyId, run } = useOneAtATime<string>();
  const inFlight = useMovesInFlight();
  const [feedback, setFeedback] = useState<Feedback | null>(null);
  // When the feedback shown is about the link or the server: the moment it was given, and
  // whether the board has been in trouble since.
  const [staleAfter, setStaleAfter] = useState<string | null>(null);
  const troubleSeen = useRef(false);

  const show = useCallback((next: Feedback | null, aboutLink = false) => {
    setFeedback(next);
    setStaleAfter(next !== null && aboutLink ? new Date().toISOString() : null);
    troubleSeen.current = false;
  }, []);

  // Once the board itself has been offline or failing since the message, the first
  // synchronisation that finds the platform answering everything again takes it away. (A
  // failure the board never saw stays until the next action.) Only read while there is such a
  // message.
  const troubled = !board.online || board.error !== null;
  const liveAt = staleAfter !== null && !troubled ? board.lastSyncAt : null;
  useEffect(() => {
    if (staleAfter === null) return;
    if (troubled) troubleSeen.current = true;
    else if (troubleSeen.current && liveAt !== null && liveAt >= staleAfter) show(null);
  }, [staleAfter, troubled, liveAt, show]);

  // The action went unanswered: reads the order until it tells, and says what it tells. The
  // move stays in flight for every view meanwhile; the watch goes on also when this view has
  // left, since an accept made late has a second step to finish (the read does it).
  const watch = useCallback(
    async (order: Order, kind: ActionKind): Promise<boolean> => {
      const id = order.id;
      const until = Date.now() + CHECK_FOR_MS;
      // The order as the platform last showed it, still where it was: the move may land yet.
      let unmoved: Order | null = null;
      try {
        for (;;) {
          const read = await readOrder(id);
          if ("order" in read) {
            const now = read.order;
            boardRef.current.putOrder(now);
            const state = moveState(kind, order, now);
            if (state === "done") {
              show({ orderId: id, ...doneFeedback(now, unmoved !== null) });
              return true;
            }
            if (state === "elsewhere") {
              show({ orderId: id, tone: "error", text: translate("action.notDone", { status: statusText(now.status) }) });
              return false;
            }
            if (unmoved === null) {
              movesInFlight.say(id, translate("action.unconfirmed"));
              show({ orderId: id, tone: "info", text: translate("action.unconfirmed") });
            }
            unmoved = now;
          } else if (isSessionLost(read.error)) {
            show(null);
            return false;
          } else if (!answerLost(read.error)) {
            show({ orderId: id, tone: "error", text: errorText(read.error) }, aboutTheLink(read.error));
            return false;
          }
          if (Date.now() + CHECK_PAUSE_MS >= until) break;
          await pause(CHECK_PAUSE_MS);
        }
        // Watched long enough: the platform never showed the move, or never answered at all.
        if (unmoved !== null) {
          show({ orderId: id, tone: "error", text: translate("action.notConfirmed", { status: statusText(unmoved.status) }) });
        } else {
          show({ orderId: id, tone: "error", text: translate("action.unchecked") }, true);
        }
        return false;
      } finally {
        movesInFlight.end(id);
        boardRef.current.refresh();
      }
    },
    [boardRef, show],
  );

  const perform = useCallback(
    async (order: Order, kind: ActionKind, reason: string): Promise<Sent> => {
      show(null);
      movesInFlight.start(order.id);
      try {
        const done = await send(kind, order.id, reason);
        movesInFlight.end(order.id);
        boardRef.current.putOrder(done.order);
        show({ orderId: order.id, ...done.feedback });
        boardRef.current.refresh();
        return { made: true };
      } catch (failure) {
        const error = toApiError(failure);
        if (answerLost(error)) {
          // Still in flight: the watch takes it out once the order tells.
          movesInFlight.say(order.id, translate("action.checking"));
          show({ orderId: order.id, tone: "info", text: translate("action.checking") });
          return { watching: watch(order, kind) };
        }
        movesInFlight.end(order.id);
        if (isSessionLost(error)) {
          boardRef.current.refresh();
          return { made: false };
        }
        show({ orderId: order.id, tone: "error", text: errorText(error) }, aboutTheLink(error));
        try {
          boardRef.current.putOrder(await commandApi.getOrder(order.id));
        } catch {
          boardRef.current.refresh();
        }
        return { made: false };
      }
    },
    [boardRef, show, watch],
  );

  // Offline nothing is sent (the buttons are off then too), nor while a move of the order may
  // still land. The answer is the action's own, also for a view that has left meanwhile.
  const act = useCallback(
    (order: Order, kind: ActionKind, reason?: string): Promise<boolean> => {
      if (!boardRef.current.online) {
        show({ orderId: order.id, tone: "error", text: translate("offline.actionsBlocked") }, true);
        return Promise.resolve(false);
      }
      if (movesInFlight.holds(order.id)) {
        // Another view sends or watches a move of it; its words, once there are any, say so.
        const words = movesInFlight.words(order.id);
        if (words !== null) show({ orderId: order.id, tone: "info", text: words });
        return Promise.resolve(false);
      }
      let outcome = Promise.resolve(false);
      run(
        () => {
          const sent = perform(order, kind, reason ?? "");
          outcome = sent.then((s) => ("watching" in s ? s.watching : s.made));
          return sent;
        },
        { name: order.id },
      );
      return outcome;
    },
    [boardRef, run, perform, show],
  );

  const isBusy = useCallback((orderId: string) => busyId === orderId || inFlight.has(orderId), [busyId, inFlight]);
  const clearFeedback = useCallback(() => show(null), [show]);
  return { act, busyId, isBusy, feedback, clearFeedback };
}
