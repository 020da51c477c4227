// The board store's pure parts: how an order page is folded into the board,
// how long a nudge waits before it refreshes, how often the board polls, and
// the tones of the status and stage chips.

import type { ChipTone } from "../components/Chip";
import type { ApiError, Order, OrdersPage, PanelState, SseState, Summary } from "../ipc";
import { mergeNewer, waitsForAnswer } from "../lib/orderRules";

export const POLL_MS = 10_000;
export const POLL_CONNECTED_MS = 30_000;
export const DEBOUNCE_MIN_MS = 250;
export const DEBOUNCE_WINDOW_MS = 2_000;

/** How often the board reloads everything while the stream is in this state. */
export function pollInterval(sse: SseState): number {
  return sse === "connected" ? POLL_CONNECTED_MS : POLL_MS;
}

/**
 * Whether a refresh of `asked` requests reached the platform: any answer at all does, also one
 * that failed (a 5xx is the server's trouble, not a lost connection). Only when every request
 * went without an answer is the desk offline.
 */
export function reachedPlatform(failures: readonly ApiError[], asked: number): boolean {
  const unanswered = failures.filter((f) => f.status === null && (f.kind === "network" || f.kind === "timeout"));
  return unanswered.length < asked;
}

/**
 * The wait before a nudge's refresh: a refresh follows within 250 ms to 2 s,
 * and nudges alone never cause two refreshes within 2 s.
 */
export function debounceDelay(now: number, lastStartedAt: number): number {
  return Math.max(DEBOUNCE_MIN_MS, DEBOUNCE_WINDOW_MS - (now - lastStartedAt));
}

/**
 * The ids of newly waiting orders after a page: the page's new ones (still
 * waiting) in front of the ones we already had that still wait. The same list
 * comes back when nothing changed. An overtaken page (asked for before the
 * native side pushed a newer one, answered after it) drops only the ones it
 * shows no longer waiting: what it lacks may have come after it was read, so
 * those stay in front of the ones it adds, and the pop-up offers the orders in
 * the order they came.
 */
export function nextNewOrderIds(current: readonly string[], page: OrdersPage, overtaken = false): readonly string[] {
  const pending = new Set(page.orders.filter(waitsForAnswer).map((o) => o.id));
  const listed = overtaken ? new Set(page.orders.map((o) => o.id)) : null;
  const kept = current.filter((id) => pending.has(id) || (listed !== null && !listed.has(id)));
  const keptSet = new Set(kept);
  const added: string[] = [];
  for (const id of page.newOrderIds) {
    if (pending.has(id) && !keptSet.has(id) && !added.includes(id)) added.push(id);
  }
  if (added.length === 0 && kept.length === current.length) return current;
  const later = listed === null ? [] : kept.filter((id) => !listed.has(id));
  return [...later, ...added, ...kept.filter((id) => !later.includes(id))];
}

export interface PageTarget {
  orders: Order[] | null;
  nextCursor: string | null;
  fromCache: boolean;
}

/** What the board holds of the desk. */
export interface BoardData extends PageTarget {
  state: PanelState | null;
  summary: Summary | null;
}

/**
 * The live list after a page. A page that holds what the list holds already
 * gives back the same list, and the same board when nothing else changed, so
 * what draws them has nothing to draw again. An overtaken page updates the
 * orders it holds (the newer copy wins) and takes nothing away: the orders it
 * lacks, and the cursor, stay as the newer page left them until the next read.
 */
export function applyPageData<T extends PageTarget>(data: T, page: OrdersPage, overtaken = false): T {
  const held = data.orders;
  let merged = mergeNewer(held ?? [], page.orders);
  const keepHeld = overtaken && held !== null;
  if (keepHeld) {
    const listed = new Set(page.orders.map((o) => o.id));
    const lacking = held.filter((o) => !listed.has(o.id));
    if (lacking.length > 0) merged = [...lacking, ...merged];
  }
  const orders = held !== null && held.length === merged.length && merged.every((o, i) => o === held[i]) ? held : merged;
  const nextCursor = keepHeld ? data.nextCursor : page.nextCursor;
  const fromCache = keepHeld ? data.fromCache : page.fromCache;
  if (orders === held && data.nextCursor === nextCursor && data.fromCache === fromCache) return data;
  return { ...data, orders, nextCursor, fromCache };
}

const STATUS_TONES: Readonly<Record<string, ChipTone>> = {
  PENDING: "pending",
  CONFIRMED: "info",
  PREPARING: "info",
  COURIER_SEARCHING: "info",
  COURIER_ASSIGNED: "info",
  COURIER_GOING_TO_RESTAURANT: "info",
  NO_COURIER: "warn",
  READY_FOR_PICKUP: "success",
  DELIVERED: "success",
  PICKED_UP: "neutral",
  COURIER_GOING_TO_CUSTOMER: "neutral",
  AWAITING_PAYMENT: "neutral",
  REJECTED: "danger",
  CANCELLED: "danger",
};

const STAGE_TONES: Readonly<Record<string, ChipTone>> = {
  NEW: "pending",
  PREPARING: "info",
  READY: "success",
  DONE: "success",
  HANDED_OVER: "neutral",
  CLOSED: "danger",
};

export function statusTone(status: string): ChipTone | undefined {
  return Object.hasOwn(STATUS_TONES, status) ? STATUS_TONES[status] : undefined;
}

export function stageTone(stage: string): ChipTone | undefined {
  return Object.hasOwn(STAGE_TONES, stage) ? STAGE_TONES[stage] : undefined;
}
