// What an order action came to when its answer never arrived: the platform may have made the
// move all the same, or may still make it late, so the order is read again and its state tells.

import type { ApiError, Order } from "../ipc";
import { allowedActions, orderStage } from "../lib/orderRules";

export type ActionKind = "accept" | "reject" | "ready" | "cancel" | "handOver" | "retrySearch";

/**
 * How long the desk goes on reading an order whose action went unanswered (while the platform
 * stays silent, or shows the order where it was: the move may still land), and the time
 * between reads.
 */
export const CHECK_FOR_MS = 180_000;
export const CHECK_EVERY_MS = 2_000;

/**
 * No answer came, or a gateway gave up waiting for one (504): the request may have reached the
 * platform, so its outcome is unknown rather than failed.
 */
export function answerLost(error: ApiError): boolean {
  return error.kind === "timeout" || error.kind === "network" || (error.kind === "server" && error.status === 504);
}

/** Whether the order, as the platform shows it now, has the action done. */
export function actionDone(kind: ActionKind, order: Order): boolean {
  const stage = orderStage(order);
  switch (kind) {
    case "accept":
      return stage !== "NEW" && stage !== "CLOSED";
    case "reject":
      return order.status === "REJECTED";
    case "ready":
      return stage === "READY" || stage === "HANDED_OVER" || stage === "DONE";
    case "cancel":
      return order.status === "CANCELLED";
    case "handOver":
      return order.status === "DELIVERED";
    case "retrySearch":
      return stage !== "CLOSED" && !allowedActions(order).retryCourierSearch;
  }
}

/**
 * Where an order read after an unanswered action stands: the move `done`; still `unmoved`, where
 * it stood when the action was sent (the move may still land); or moved `elsewhere`, where that
 * move can no longer take it.
 */
export type MoveState = "done" | "unmoved" | "elsewhere";

export function moveState(kind: ActionKind, before: Order, now: Order): MoveState {
  if (actionDone(kind, now)) return "done";
  return now.status === before.status ? "unmoved" : "elsewhere";
}
