// The action runner of one order view. It runs one action at a time, refuses
// while the board is offline, puts the answered order into the board, and
// after a failure reads the order back so that the board shows the real state.
// An action whose answer never came is not taken for failed: the order is read
// again until the platform answers, and its state says whether the action was made.

import { useCallback, useState } from "react";
import { useBoard } from "../board/BoardProvider";
import { useLatest } from "../lib/useLatest";
import { useOneAtATime } from "../lib/useOneAtATime";
import { translate } from "../i18n/translate";
import { commandApi, errorText, isSessionLost, toApiError, type ApiError, type Order } from "../ipc";
import { statusText } from "../lib/orderRules";
import { CHECK_FOR_MS, CHECK_PAUSE_MS, actionDone, answerLost, type ActionKind } from "./actionOutcome";

export type { ActionKind } from "./actionOutcome";

export interface Feedback {
  /** The order the action was run on; each order view shows only its own. */
  orderId: string;
  tone: "success" | "info" | "error";
  text: string;
}

export interface OrderActions {
  act: (order: Order, kind: ActionKind, reason?: string) => Promise<boolean>;
  busyId: string | null;
  feedback: Feedback | null;
  clearFeedback: () => void;
}

type Outcome = Omit<Feedback, "orderId">;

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

const doneFeedback = (order: Order): Outcome => ({
  tone: "success",
  text: translate("action.done", { status: statusText(order.status) }),
});

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Reads the order until the platform answers, for as long as the reads go unanswered too and
 * the view is still there: the order, or the last read's error.
 */
async function readUntilAnswered(id: string, alive: () => boolean): Promise<{ order: Order } | { error: ApiError }> {
  const until = Date.now() + CHECK_FOR_MS;
  for (;;) {
    try {
      return { order: await commandApi.getOrder(id) };
    } catch (failure) {
      const error = toApiError(failure);
      if (!answerLost(error) || !alive() || Date.now() + CHECK_PAUSE_MS >= until) return { error };
    }
    await pause(CHECK_PAUSE_MS);
  }
}

export function useOrderActions(): OrderActions {
  const boardRef = useLatest(useBoard());
  const { running: busyId, run, shown } = useOneAtATime<string>();
  const [feedback, setFeedback] = useState<Feedback | null>(null);

  // The action went unanswered: says so, reads the order until the platform answers and says
  // what the order shows. True when the action was made.
  const checkOutcome = useCallback(
    async (order: Order, kind: ActionKind) => {
      setFeedback({ orderId: order.id, tone: "info", text: translate("action.checking") });
      const read = await readUntilAnswered(order.id, shown);
      if ("error" in read) {
        const { error } = read;
        const text = answerLost(error) ? translate("action.unchecked") : errorText(error);
        setFeedback(isSessionLost(error) ? null : { orderId: order.id, tone: "error", text });
        boardRef.current.refresh();
        return false;
      }
      const now = read.order;
      boardRef.current.putOrder(now);
      const done = actionDone(kind, now);
      setFeedback(
        done
          ? { orderId: order.id, ...doneFeedback(now) }
          : { orderId: order.id, tone: "error", text: translate("action.notDone", { status: statusText(now.status) }) },
      );
      boardRef.current.refresh();
      return done;
    },
    [boardRef, shown],
  );

  const perform = useCallback(async (order: Order, kind: ActionKind, reason: string) => {
    setFeedback(null);
    try {
      const done = await send(kind, order.id, reason);
      boardRef.current.putOrder(done.order);
      setFeedback({ orderId: order.id, ...done.feedback });
      boardRef.current.refresh();
      return true;
    } catch (failure) {
      const error = toApiError(failure);
      if (isSessionLost(error)) {
        boardRef.current.refresh();
        return false;
      }
      if (answerLost(error)) return await checkOutcome(order, kind);
      setFeedback({ orderId: order.id, tone: "error", text: errorText(error) });
      try {
        boardRef.current.putOrder(await commandApi.getOrder(order.id));
      } catch {
        boardRef.current.refresh();
      }
      return false;
    }
  }, [boardRef, checkOutcome]);

  // Offline nothing is sent (the buttons are off then too). The answer is the action's own,
  // also for a view that has left meanwhile; a second action while one runs is false at once.
  const act = useCallback(
    (order: Order, kind: ActionKind, reason?: string): Promise<boolean> => {
      if (!boardRef.current.online) {
        setFeedback({ orderId: order.id, tone: "error", text: translate("offline.actionsBlocked") });
        return Promise.resolve(false);
      }
      let outcome = Promise.resolve(false);
      run(() => (outcome = perform(order, kind, reason ?? "")), { name: order.id });
      return outcome;
    },
    [boardRef, run, perform],
  );

  const clearFeedback = useCallback(() => setFeedback(null), []);
  return { act, busyId, feedback, clearFeedback };
}
