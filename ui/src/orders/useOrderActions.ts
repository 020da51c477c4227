// The action runner of one order view. It sends an order's action once at a time (a second
// action of an order whose move is in flight, from this view or another, is refused), refuses
// while the board is offline, puts the answered order into the board, and after a failure reads
// the order back so that the board shows the real state. Actions of different orders may be
// under way side by side: an answer the platform is slow to give for one order holds up no
// other. An action whose answer never came is not taken for failed: watchMove.ts follows it. A
// message about the connection or the server's trouble goes once the board, having been in that
// trouble too, is live again.

import { useCallback, useEffect, useRef, useState } from "react";
import { useBoard } from "../board/BoardProvider";
import { useLatest } from "../lib/useLatest";
import { translate } from "../i18n/translate";
import { commandApi, errorText, isSessionLost, toApiError, type Order } from "../ipc";
import { answerLost, type ActionKind } from "./actionOutcome";
import { movesInFlight, useMovesInFlight } from "./movesInFlight";
import { aboutTheLink, doneWords, readOrder, watchMove } from "./watchMove";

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
   * lost. False at once while a move of the order is in flight (being sent from this view or
   * another, or possibly still landing).
   */
  act: (order: Order, kind: ActionKind, reason?: string) => Promise<boolean>;
  /** Whether this view is sending an action of the order now. */
  isSending: (orderId: string) => boolean;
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
  return { order, feedback: doneWords(order) };
}

export function useOrderActions(): OrderActions {
  const board = useBoard();
  const boardRef = useLatest(board);
  // The orders whose action this view is sending now.
  const [sending, setSending] = useState<ReadonlySet<string>>(() => new Set());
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

  // The action went unanswered: the watch reads the order until it tells, and says what it tells.
  const watch = useCallback(
    (order: Order, kind: ActionKind) =>
      watchMove(order, kind, {
        putOrder: (o) => boardRef.current.putOrder(o),
        refresh: () => boardRef.current.refresh(),
        say: (words, aboutLink) => show(words && { orderId: order.id, ...words }, aboutLink),
      }),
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
        const read = await readOrder(order.id);
        if ("order" in read) boardRef.current.putOrder(read.order);
        else boardRef.current.refresh();
        return { made: false };
      }
    },
    [boardRef, show, watch],
  );

  // Offline nothing is sent (the buttons are off then too), nor while a move of the order is in
  // flight. The answer is the action's own, also for a view that has left meanwhile.
  const act = useCallback(
    (order: Order, kind: ActionKind, reason?: string): Promise<boolean> => {
      if (!boardRef.current.online) {
        show({ orderId: order.id, tone: "error", text: translate("offline.actionsBlocked") }, true);
        return Promise.resolve(false);
      }
      if (movesInFlight.holds(order.id)) {
        // A move of it is being sent or watched; its words, once there are any, say so.
        const words = movesInFlight.words(order.id);
        if (words !== null) show({ orderId: order.id, tone: "info", text: words });
        return Promise.resolve(false);
      }
      const id = order.id;
      setSending((old) => new Set(old).add(id));
      // The move is in flight from here on (perform says so before it first waits), so a second
      // press before the next render is refused too.
      const sent = perform(order, kind, reason ?? "");
      void sent.finally(() =>
        setSending((old) => {
          const next = new Set(old);
          next.delete(id);
          return next;
        }),
      );
      return sent.then((s) => ("watching" in s ? s.watching : s.made));
    },
    [boardRef, perform, show],
  );

  const isSending = useCallback((orderId: string) => sending.has(orderId), [sending]);
  const isBusy = useCallback((orderId: string) => sending.has(orderId) || inFlight.has(orderId), [sending, inFlight]);
  const clearFeedback = useCallback(() => show(null), [show]);
  return { act, isSending, isBusy, feedback, clearFeedback };
}
