// The new-order pop-up's pure rules: which orders it offers, and the amounts it
// lists under the items.

import { translate } from "../../i18n/translate";
import type { Order } from "../../ipc";
import { formatMoney } from "../../lib/format";
import { cashToCollect, orderLabel, waitsForAnswer } from "../../lib/orderRules";

/** The ids the pop-up offers, oldest first. */
export function popupQueue(newOrderIds: readonly string[], orders: readonly Order[] | null, dismissed: ReadonlySet<string>): string[] {
  const pending = new Set((orders ?? []).filter(waitsForAnswer).map((o) => o.id));
  return [...newOrderIds].reverse().filter((id) => !dismissed.has(id) && pending.has(id));
}

/** The order the pop-up shows and its place in the queue; `id` null while it shows none. */
export interface PopupPlace {
  id: string | null;
  at: number;
}

export const NOTHING_SHOWN: PopupPlace = { id: null, at: 0 };

/**
 * Where the pop-up stands after the queue changed. The shown order stays in
 * front while it is queued, wherever arrivals put it; when it leaves the queue
 * the entry at its place (or the last one) comes in front; a pop-up that showed
 * nothing starts at the oldest. Answers `last` itself when nothing moved.
 */
export function placeInQueue(queue: readonly string[], last: PopupPlace): PopupPlace {
  if (queue.length === 0) return NOTHING_SHOWN;
  if (last.id !== null) {
    const at = queue.indexOf(last.id);
    if (at >= 0) return at === last.at ? last : { id: last.id, at };
  }
  const at = last.id === null ? 0 : Math.min(last.at, queue.length - 1);
  return { id: queue[at]!, at };
}

/** What the pop-up itself sent for an order. */
export type PopupAnswer = "accept" | "reject";

/**
 * What the pop-up says where the order it showed was, when the order left it by another hand
 * (the customer cancelled it, it was answered elsewhere): null when it left as the pop-up's own
 * answer (`sent`) made it leave, and null while it still waits (the pop-up then only stopped
 * offering it: someone opened it on the orders screen). `left` is the order as the desk now
 * knows it, or null when it is no longer in the list.
 */
export function goneText(id: string, left: Order | null, sent: PopupAnswer | null = null): string | null {
  const order = orderLabel(left?.orderNumber, id);
  if (left === null) return translate("popup.gone.left", { order });
  switch (left.status) {
    case "PENDING":
      return null;
    case "CANCELLED": {
      const reason = left.statusReason?.trim();
      return translate("popup.gone.cancelled", { order, reason: reason ? `: ${reason}` : "" });
    }
    case "REJECTED":
      return sent === "reject" ? null : translate("popup.gone.rejected", { order });
    case "AWAITING_PAYMENT":
      return translate("popup.gone.left", { order });
    default:
      return sent === "accept" ? null : translate("popup.gone.accepted", { order });
  }
}

/** What the page's live region says of orders that arrive: each one's label and total. */
export function arrivalText(orders: readonly Order[]): string {
  return orders.map((o) => translate("popup.announce", { order: orderLabel(o.orderNumber, o.id), total: formatMoney(o.total) })).join(" ");
}

/** The shown order's place as the pop-up writes it: "2 / 3". */
export const positionText = (at: number, queued: number) => `${at + 1} / ${queued}`;

export interface AmountLine {
  label: string;
  value: string;
  testId?: string;
  strong?: boolean;
}

/**
 * The amounts under the items: the subtotal, the delivery fee (not for a
 * pickup), the discount with its promo code when there is one, the total, and
 * the cash to collect when any is.
 */
export function popupAmounts(order: Order): AmountLine[] {
  const lines: AmountLine[] = [{ label: translate("detail.subtotal"), value: formatMoney(order.subtotal), testId: "incoming-subtotal" }];
  if (order.deliveryType !== "PICKUP") {
    lines.push({ label: translate("detail.deliveryFee"), value: formatMoney(order.deliveryFee), testId: "incoming-delivery-fee" });
  }
  if (order.discount > 0) {
    lines.push({
      label: translate("detail.discount") + (order.promoCode ? ` (${order.promoCode})` : ""),
      value: `−${formatMoney(order.discount)}`,
      testId: "incoming-discount",
    });
  }
  lines.push({ label: translate("detail.total"), value: formatMoney(order.total), strong: true });
  const collect = cashToCollect(order);
  if (collect > 0) {
    lines.push({ label: translate("detail.cashToCollect"), value: formatMoney(collect), testId: "incoming-collect", strong: true });
  }
  return lines;
}
