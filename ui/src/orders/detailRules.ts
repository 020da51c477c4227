// The order detail's pure rules: which copy of the order it shows, who moved
// it, and the notes its status banner adds to the stage.

import { translate } from "../i18n/translate";
import type { Order } from "../ipc";
import { formatTime } from "../lib/format";
import { allowedActions, type OrderStage } from "../lib/orderRules";

const timeOf = (t: string | null) => (t ? new Date(t).getTime() : Number.NaN);

/** The fetched copy unless the board holds a newer one. */
export function shownCopy(board: Order, fetched: Order | null): Order {
  if (!fetched || fetched.id !== board.id) return board;
  if (!fetched.updatedAt || !board.updatedAt) return fetched;
  return timeOf(fetched.updatedAt) >= timeOf(board.updatedAt) ? fetched : board;
}

/** The actor's name in the history; an actor without a text keeps its own name. */
export function actorText(kind: string): string {
  const key = `order.actor.${kind}`;
  const text = translate(key);
  return text === key ? kind : text;
}

export interface BannerNote {
  text: string;
  /** The estimated time reads lighter than the other notes. */
  light: boolean;
}

/**
 * What the status banner says beside the stage: that the courier has arrived
 * (until the order is handed over), why a closed order closed, and when a
 * preparing order should be ready.
 */
export function bannerNotes(order: Order, stage: OrderStage): BannerNote[] {
  const notes: BannerNote[] = [];
  if (order.courierArrivedAt && stage !== "HANDED_OVER" && stage !== "DONE") {
    notes.push({ text: translate("detail.courierArrived"), light: false });
  }
  if (stage === "CLOSED" && order.statusReason) {
    notes.push({ text: translate("detail.reason", { reason: order.statusReason }), light: false });
  }
  if (stage === "PREPARING" && order.estimatedReadyAt) {
    notes.push({ text: translate("detail.estimatedReady", { time: formatTime(order.estimatedReadyAt) }), light: true });
  }
  return notes;
}

/** The action buttons an order shows, as one text: when it changes, other buttons stand in their places. */
export function shownButtons(order: Order): string {
  return Object.entries(allowedActions(order))
    .filter(([, allowed]) => allowed)
    .map(([flag]) => flag)
    .join(" ");
}

/** The buttons of an order's next step, in the detail's order (never a reject or a cancel). */
export const NEXT_STEP_BUTTONS = ["accept", "ready", "retry-search", "hand-over"] as const;
