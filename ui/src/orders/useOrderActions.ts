// The action runner of one order view. It runs one action at a time, refuses
// while the board is offline, puts the answered order into the board, and
// after a failure reads the order back so that the board shows the real state.

import { useCallback, useRef, useState } from "react";
import { useBoard } from "../board/BoardProvider";
import { useLatest } from "../lib/useLatest";
import { translate } from "../i18n/translate";
import { commandApi, errorText, isSessionLost, toApiError, type Order } from "../ipc";
import { statusText } from "../lib/orderRules";

export type ActionKind = "accept" | "reject" | "ready" | "cancel" | "handOver" | "retrySearch";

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
  return { order, feedback: { tone: "success", text: translate("action.done", { status: statusText(order.status) }) } };
}

export function useOrderActions(): OrderActions {
  const boardRef = useLatest(useBoard());
  const running = useRef(false);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [feedback, setFeedback] = useState<Feedback | null>(null);

  const act = useCallback(async (order: Order, kind: ActionKind, reason?: string) => {
    if (running.current) return false;
    if (!boardRef.current.online) {
      setFeedback({ orderId: order.id, tone: "error", text: translate("offline.actionsBlocked") });
      return false;
    }
    running.current = true;
    setBusyId(order.id);
    setFeedback(null);
    try {
      const done = await send(kind, order.id, reason ?? "");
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
      setFeedback({ orderId: order.id, tone: "error", text: errorText(error) });
      try {
        boardRef.current.putOrder(await commandApi.getOrder(order.id));
      } catch {
        boardRef.current.refresh();
      }
      return false;
    } finally {
      running.current = false;
      setBusyId(null);
    }
  }, [boardRef]);

  const clearFeedback = useCallback(() => setFeedback(null), []);
  return { act, busyId, feedback, clearFeedback };
}
