// The new-order pop-up's pure rules: which orders it offers, and the amounts it
// lists under the items.

import { translate } from "../i18n/translate";
import type { Order } from "../ipc";
import { formatMoney } from "../lib/format";
import { cashToCollect } from "../lib/orderRules";

/** The ids the pop-up offers, oldest first. */
export function popupQueue(
  newOrderIds: readonly string[],
  orders: readonly Order[] | null,
  dismissed: ReadonlySet<string>,
): string[] {
  const pending = new Set((orders ?? []).filter((o) => o.status === "PENDING").map((o) => o.id));
  return [...newOrderIds].reverse().filter((id) => !dismissed.has(id) && pending.has(id));
}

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
  const lines: AmountLine[] = [
    { label: translate("detail.subtotal"), value: formatMoney(order.subtotal), testId: "incoming-subtotal" },
  ];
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
