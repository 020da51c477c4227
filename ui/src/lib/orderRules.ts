// The desk's rules about an order: how it is labelled, which stage of the
// kitchen's day it is in, what may be done with it, and the short texts the
// lists, the detail, the pop-up and the tickets show. All pure.

import { translate } from "../i18n/translate";
import { formatMoney, formatTime, type TimeText } from "./format";
import { sameData } from "./sameData";
import type { Order, OrderItem } from "../ipc";

export const ORDER_STAGES = ["NEW", "PREPARING", "READY", "HANDED_OVER", "DONE", "CLOSED"] as const;
export type OrderStage = (typeof ORDER_STAGES)[number];

export const CANCELLABLE_STATUSES: ReadonlySet<string> = new Set([
  "CONFIRMED",
  "PREPARING",
  "COURIER_SEARCHING",
  "NO_COURIER",
  "COURIER_ASSIGNED",
  "COURIER_GOING_TO_RESTAURANT",
  "READY_FOR_PICKUP",
]);

export const READYABLE_STATUSES: ReadonlySet<string> = new Set([
  "CONFIRMED",
  "PREPARING",
  "COURIER_SEARCHING",
  "COURIER_ASSIGNED",
  "COURIER_GOING_TO_RESTAURANT",
]);

export const FINAL_STATUSES: ReadonlySet<string> = new Set(["DELIVERED", "REJECTED", "CANCELLED"]);

// Statuses in which the kitchen is still at work (or done, once readyAt is set).
const KITCHEN_STATUSES: ReadonlySet<string> = new Set([
  "CONFIRMED",
  "PREPARING",
  "COURIER_SEARCHING",
  "NO_COURIER",
  "COURIER_ASSIGNED",
  "COURIER_GOING_TO_RESTAURANT",
]);

export const SOLD_OUT_REASON = "Taom tugagan";

export const REJECT_REASONS: readonly string[] = [SOLD_OUT_REASON, "Restoran band — buyurtma ko'p", "Ish vaqti tugagan", "Boshqa sabab"];

export const CANCEL_REASONS: readonly string[] = [
  SOLD_OUT_REASON,
  "Mijoz bilan bog'lanib bo'lmadi",
  "Mijoz bekor qilishni so'radi",
  "Boshqa sabab",
];

export interface AllowedActions {
  acceptOrReject: boolean;
  markReady: boolean;
  retryCourierSearch: boolean;
  cancel: boolean;
  handOver: boolean;
}

type TimeFormat = (time: TimeText) => string;

const isSet = (value: unknown): boolean => value !== null && value !== undefined;
const isPickup = (order: Order): boolean => order.deliveryType === "PICKUP";

const STANDARD_LABEL = /^TV-[0-9]{6,}$/;

/** The number people see: "TV-123456" as it is, a short number with "#", else "#" and the id. */
export function orderLabel(orderNumber: string | null | undefined, id: string): string {
  if (orderNumber && STANDARD_LABEL.test(orderNumber)) return orderNumber;
  if (orderNumber && Array.from(orderNumber).length <= 32) return `#${orderNumber}`;
  return `#${id.startsWith("QORN-") ? id.slice(5) : id}`;
}

/**
 * Whether an order waits for the restaurant's answer, to be accepted or
 * rejected: its status is exactly "PENDING". Whatever asks whether an order
 * waits asks here.
 */
export function waitsForAnswer(order: Pick<Order, "status">): boolean {
  return order.status === "PENDING";
}

/** How many of the orders wait for an answer; none while there is no list. */
export function countWaiting(orders: readonly Pick<Order, "status">[] | null | undefined): number {
  return orders ? orders.filter(waitsForAnswer).length : 0;
}

export function orderStage(order: Pick<Order, "status" | "readyAt">): OrderStage {
  const { status } = order;
  if (waitsForAnswer(order)) return "NEW";
  if (KITCHEN_STATUSES.has(status)) return isSet(order.readyAt) ? "READY" : "PREPARING";
  if (status === "READY_FOR_PICKUP") return "READY";
  if (status === "PICKED_UP" || status === "COURIER_GOING_TO_CUSTOMER") return "HANDED_OVER";
  if (status === "DELIVERED") return "DONE";
  return "CLOSED";
}

export function allowedActions(order: Order): AllowedActions {
  const { status } = order;
  const delivery = !isPickup(order);
  return {
    acceptOrReject: waitsForAnswer(order),
    markReady: !order.readyAt && READYABLE_STATUSES.has(status),
    retryCourierSearch: delivery && (status === "NO_COURIER" || (status === "PICKED_UP" && !isSet(order.courier))),
    cancel: CANCELLABLE_STATUSES.has(status),
    handOver: !delivery && status === "READY_FOR_PICKUP",
  };
}

export function hasAnyAction(order: Order): boolean {
  return Object.values(allowedActions(order)).some(Boolean);
}

/** Whether nothing more happens to an order: delivered, rejected or cancelled. */
export function isFinalOrder(order: Pick<Order, "status">): boolean {
  return FINAL_STATUSES.has(order.status);
}

/** One line about the courier, or null when there is nothing to say. */
export function courierLine(order: Order): string | null {
  if (isPickup(order)) return "Mijozning o'zi olib ketadi";
  const stage = orderStage(order);
  const courier = order.courier;
  if (stage === "HANDED_OVER" && !courier) return "Kuryer almashmoqda — yangi kuryer qidirilmoqda";
  if (stage === "HANDED_OVER" || stage === "DONE") return courier ? `Kuryer: ${courier.fullName}` : null;
  if (order.status === "NO_COURIER") return "Kuryer topilmadi";
  if (isSet(order.courierArrivedAt)) return "Kuryer restoranga yetib keldi";
  if (courier) return `Kuryer yo'lda: ${courier.fullName}`;
  if (stage === "PREPARING" || stage === "READY") return "Kuryer qidirilmoqda…";
  return null;
}

/** The sentence of the status banner. */
export function stageLine(order: Order, time: TimeFormat = formatTime): string {
  const delivery = !isPickup(order);
  switch (orderStage(order)) {
    case "NEW":
      return "Yangi buyurtma — qabul qiling yoki rad eting";
    case "PREPARING":
      return isSet(order.estimatedReadyAt) ? `Tayyorlanmoqda · ${time(order.estimatedReadyAt)} gacha` : "Tayyorlanmoqda";
    case "READY": {
      const at = isSet(order.readyAt) ? ` · ${time(order.readyAt)}` : "";
      return `Tayyor${at} — ${delivery ? "kuryer kutilmoqda" : "mijoz olib ketishini kutmoqda"}`;
    }
    case "HANDED_OVER":
      return isSet(order.pickedUpAt) ? `Kuryerga topshirildi · ${time(order.pickedUpAt)}` : "Kuryerga topshirildi";
    case "DONE":
      return delivery ? "Yetkazildi" : "Mijozga topshirildi";
    case "CLOSED":
      return order.status === "REJECTED" ? "Rad etilgan" : "Bekor qilingan";
  }
}

const METHOD_NAMES: Readonly<Record<string, string>> = { cash: "Naqd", card: "Karta", online: "Onlayn" };
const UNPAID_METHODS: Readonly<Record<string, string>> = {
  cash: "Naqd",
  card: "Karta — to'lanmagan (naqd oling)",
  online: "Onlayn — to'lanmagan (naqd oling)",
};

export function paymentMethodLabel(method: string): string {
  return Object.hasOwn(UNPAID_METHODS, method) ? (UNPAID_METHODS[method] as string) : method;
}

export function paymentLabel(order: Order): string {
  const payment = order.payment;
  if (!payment || !payment.label) return paymentMethodLabel(order.paymentMethod);
  if (payment.method === "cash") return payment.label;
  const name = Object.hasOwn(METHOD_NAMES, payment.method) ? METHOD_NAMES[payment.method] : payment.method;
  const provider = payment.providerLabel ? ` (${payment.providerLabel})` : "";
  return `${name}${provider} · ${payment.label}`;
}

/** What the customer still pays in cash. */
export function cashToCollect(order: Order): number {
  return order.payment ? order.payment.collectOnDelivery : order.total;
}

export function itemsSummary(order: Order, count = 3): string {
  const shown = order.items.slice(0, count).map((item) => `${item.quantity}× ${item.name}`);
  const rest = order.items.length - count;
  return shown.join(", ") + (rest > 0 ? ` +${rest}` : "");
}

/** Pieces in the order; a negative quantity counts as none. */
export function itemCount(order: Order): number {
  return order.items.reduce((sum, item) => sum + Math.max(0, item.quantity), 0);
}

export function lineTotal(item: OrderItem): string {
  return formatMoney(item.quantity * item.unitPrice);
}

export function basePriceLine(item: OrderItem): string | null {
  if (item.modifiers.length === 0 || !isSet(item.basePrice)) return null;
  return translate("addons.basePrice", { price: formatMoney(item.basePrice as number) });
}

/** The delivery address as at most two lines: the address, then entrance, floor and flat. */
export function addressLines(order: Order): string[] {
  const address = order.address;
  if (isPickup(order) || !address) return [];
  const lines: string[] = [];
  const line = address.line ?? "";
  if (line.trim()) lines.push(line.trim());
  const parts = [
    address.entrance ? `${address.entrance}-kirish` : null,
    address.floor ? `${address.floor}-qavat` : null,
    address.apartment ? `${address.apartment}-xonadon` : null,
  ].filter((p): p is string => p !== null);
  const detail = parts.join(", ");
  if (detail && !line.includes(detail)) lines.push(detail);
  return lines;
}

const timeOf = (t: string | null | undefined): number => {
  if (!t) return Number.NaN;
  return new Date(t).getTime();
};

/**
 * The fresh list, except that an order we hold in a strictly newer version
 * (say, the answer of an action that the list has not caught up with yet)
 * keeps our copy. An order that came back unchanged keeps our copy too, so
 * what draws it can tell by its identity that there is nothing to draw again.
 */
export function mergeNewer(held: readonly Order[], fresh: readonly Order[]): Order[] {
  if (held.length === 0) return fresh.slice();
  const byId = new Map(held.map((o) => [o.id, o]));
  return fresh.map((order) => {
    const mine = byId.get(order.id);
    if (!mine) return order;
    if (sameData(mine, order)) return mine;
    if (!mine.updatedAt || !order.updatedAt) return order;
    return timeOf(mine.updatedAt) > timeOf(order.updatedAt) ? mine : order;
  });
}

export function upsertOrder(list: readonly Order[], order: Order): Order[] {
  const at = list.findIndex((o) => o.id === order.id);
  if (at < 0) return [order, ...list];
  const next = list.slice();
  next[at] = order;
  return next;
}

const createdTime = (order: Order): number => {
  const t = timeOf(order.createdAt);
  return Number.isNaN(t) ? 0 : t;
};

/** Live orders and loaded older ones, newest first. */
export function mergeOrderLists(live: readonly Order[], older: readonly Order[]): Order[] {
  const liveIds = new Set(live.map((o) => o.id));
  const all = [...live, ...older.filter((o) => !liveIds.has(o.id))];
  return all.sort((a, b) => {
    const diff = createdTime(b) - createdTime(a);
    if (diff !== 0) return diff;
    return a.id < b.id ? 1 : a.id > b.id ? -1 : 0;
  });
}

/** The status text of an order, as every chip and line shows it. */
export function statusText(status: string): string {
  return translate(`order.status.${status}`);
}
