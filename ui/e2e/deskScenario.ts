// The live desk the browser scenarios open: a manager signed in, the evening's
// orders, and the native side's announcement of an order that newly waits.

import { expect } from "vitest";
import type { Page } from "playwright-core";
import type { Order } from "../src/ipc";
import { HAND_PAUSE_MS } from "../src/lib/handPause";
import type { Answer, Scenario } from "./bridge";
import { APP_INFO } from "../src/test/fixtures";
import { NOTIFYING, SHELL_ANSWERS, sessionFor } from "./fixtures";
import { eveningOrders, order, page, summary, weather, type OrderPlan, type OrderRecord } from "./orders";
import { holdClock, type Harness, type SIZES } from "./harness";
import { byTestId, emit, script } from "./steps";

export function orderAnswers(orders: OrderRecord[]): Answer<Order> {
  return { byArg: "orderId", cases: Object.fromEntries(orders.map((o) => [o.id, { ok: o }])) };
}

/** The desk with `orders`, its session and weather dated from `now`. */
export function deskScenario(orders: OrderRecord[], now = Date.now()): Scenario {
  return {
    ...SHELL_ANSWERS,
    restore_session: { ok: sessionFor("MANAGER", 6, now) },
    get_restaurant_summary: { ok: summary() },
    list_orders: { ok: page(orders) },
    start_live_events: { ok: true },
    get_settings: { ok: { soundEnabled: true } },
    weather_current: { ok: weather(now) },
    diag_order_shown: { ok: null },
    notifications_status: { ok: NOTIFYING },
    get_order: orderAnswers(orders),
  };
}

/** A desk signed in with no orders, for the scenarios of the other screens. */
export function quietDesk(role: "MANAGER" | "STAFF" = "MANAGER"): Scenario {
  return {
    ...SHELL_ANSWERS,
    restore_session: { ok: sessionFor(role) },
    get_restaurant_summary: { ok: summary() },
    list_orders: { ok: page([]) },
    start_live_events: { ok: true },
    weather_current: { ok: weather() },
    diag_order_shown: { ok: null },
  };
}

export const evening = (now = Date.now()) =>
  eveningOrders().map((plan) => order({ ...plan, timeline: plan.timeline ?? defaultTimeline(plan) }, now));

function defaultTimeline(plan: OrderPlan): NonNullable<OrderPlan["timeline"]> {
  return [{ status: "PENDING", actorKind: "CUSTOMER", minutesAgo: plan.ageMinutes }];
}

/** The native side's announcement of a newly waiting order, as it emits it. */
export async function arrive(p: Page, live: OrderRecord[], fresh: OrderRecord, soundPlayed = true) {
  const id = fresh.id;
  const next = page([fresh, ...live], [id]);
  await script(p, "list_orders", { ok: page([fresh, ...live]) });
  await emit(p, "orders:new", { orderIds: [id], soundPlayed });
  await emit(p, "orders:page", next);
}

/** The screen rectangle of an element that must be on screen. */
export async function box(p: Page, testId: string) {
  const found = await byTestId(p, testId).boundingBox();
  if (found === null) throw new Error(`${testId} is not on screen`);
  return found;
}

/** The centre of a rectangle, as the arguments of a mouse click. */
export const at = (b: { x: number; y: number; width: number; height: number }): [number, number] => [b.x + b.width / 2, b.y + b.height / 2];

/**
 * The moment an order arrives, with the page's clock held still: the pop-up
 * stays in the moment it appeared until `looked` lets the time run on.
 */
export async function arriveAndHold(p: Page, live: OrderRecord[], fresh: OrderRecord) {
  await holdClock(p);
  await arrive(p, live, fresh);
  const popup = byTestId(p, "incoming-popup");
  await popup.waitFor();
  expect(await popup.getAttribute("data-ready")).toBe("false");
  return {
    popup,
    /** Lets the pop-up's moment pass, and the time run on as usual. */
    looked: async () => {
      await p.clock.runFor(HAND_PAUSE_MS);
      await p.clock.resume();
      await expect.poll(() => popup.getAttribute("data-ready")).toBe("true");
    },
  };
}

const TABS: Record<string, string> = { PENDING: "NEW", READY_FOR_PICKUP: "READY" };

/**
 * The orders screen with `plan`'s order open in the detail, among `others` (the evening's unless
 * given), the page's clock held; `before` runs first in the page.
 */
export async function detailOf(
  harness: Harness,
  size: (typeof SIZES)[number],
  plan: OrderPlan,
  { before, others = evening(), debug = false }: { before?: () => void; others?: OrderRecord[]; debug?: boolean } = {},
) {
  const live = [order(plan), ...others];
  // A debug build says so in the status bar, with its platform's address, as the real window's walk runs it.
  const appInfo = debug ? { app_info: { ok: { ...APP_INFO, debug, apiBaseUrl: "http://127.0.0.1:47613" } } } : {};
  const p = await harness.open({ ...deskScenario(live), get_order: orderAnswers(live), ...appInfo }, size, before);
  await byTestId(p, "nav-orders").click();
  await byTestId(p, `tab-${TABS[plan.status] ?? "PREPARING"}`).click();
  await p.locator(`[data-testid=order-card][data-order-id="${plan.id}"]`).click();
  await byTestId(p, "timeline-entry").first().waitFor();
  await holdClock(p);
  return { p, live };
}
