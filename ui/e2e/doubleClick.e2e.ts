// A double click on an order's action: the second click lands on the button
// that has just taken the first one's place. Within the moment such a button
// waits it must do nothing; a click after it is a click of its own.

import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { arrive, arriveAndHold, at, box, deskScenario, evening, orderAnswers } from "./deskScenario";
import { SIZES, shot, useHarness } from "./harness";
import { ARRIVING, ARRIVING_PICKUP, order, page, type OrderPlan, type OrderRecord } from "./orders";
import { byTestId, script } from "./steps";

const harness = useHarness();

afterEach(async () => {
  await harness().clock.resume();
});

/** A pickup order the kitchen is preparing. */
const PREPARING_PICKUP: OrderPlan = {
  id: "QORN-7f3a26",
  orderNumber: "TV-104217",
  status: "CONFIRMED",
  ageMinutes: 4,
  pickup: true,
  items: [{ name: "Lag'mon", quantity: 2, unitPrice: 32_000 }],
  customer: { fullName: "Kamola Saidova", phone: "+998 90 555 66 77" },
};

const ACTION_COMMANDS = ["accept_order", "reject_order", "mark_order_ready", "cancel_order", "hand_over_order", "retry_courier_search"];

/** The order actions the page sent, in order. */
const actionsSent = (p: Page) =>
  p.evaluate((names) => window.__e2e.calls.filter((c) => names.includes(c.cmd)).map((c) => c.cmd), ACTION_COMMANDS);

/** The test id of what a click at this point lands on. */
const hitAt = (p: Page, [x, y]: [number, number]) =>
  p.evaluate(([px, py]) => document.elementFromPoint(px, py)?.closest("[data-testid]")?.getAttribute("data-testid") ?? "nothing", [x, y] as const);

/** An order as the platform reads it out, with its history. */
const withHistory = (plan: OrderPlan) =>
  order({ ...plan, timeline: [{ status: "PENDING", actorKind: "CUSTOMER", minutesAgo: plan.ageMinutes }] });

/** The order after a step, as the platform answers it. */
const moved = (plan: OrderPlan, change: Partial<OrderPlan>) => withHistory({ ...plan, ...change, updatedMinutesAgo: -0.1 });

interface Flow {
  /** Opens the page where the first button waits for its click, with every answer scripted. */
  open(size: (typeof SIZES)[number]): Promise<Page>;
  first: string;
  /** The button that takes its place once the first step is answered. */
  then: string;
  /** What the page shows once the answer has been drawn. */
  answered(p: Page): Promise<void>;
}

/** The orders screen with one order open in the detail. */
async function detailOf(size: (typeof SIZES)[number], plan: OrderPlan, tab: string, after: OrderRecord[]) {
  const live = [withHistory(plan), ...evening()];
  const p = await harness().open(deskScenario(live), size);
  await byTestId(p, "nav-orders").click();
  await byTestId(p, `tab-${tab}`).click();
  await p.locator(`[data-testid=order-card][data-order-id="${plan.id}"]`).click();
  await byTestId(p, "timeline-entry").first().waitFor();
  const rest = live.slice(1);
  await script(p, "list_orders", { ok: page([after[0]!, ...rest]) });
  await script(p, "get_order", orderAnswers([after[0]!, ...rest]));
  return p;
}

const answeredIn = (testId: string) => async (p: Page) => {
  await byTestId(p, testId).waitFor();
};

const FLOWS: Record<string, Flow> = {
  "TAYYOR on a pickup order": {
    first: "ready",
    then: "hand-over",
    answered: answeredIn("hand-over"),
    async open(size) {
      const readied = moved(PREPARING_PICKUP, { status: "READY_FOR_PICKUP", readyMinutesAgo: 0 });
      const p = await detailOf(size, PREPARING_PICKUP, "PREPARING", [readied]);
      await script(p, "mark_order_ready", { ok: readied });
      await script(p, "hand_over_order", { ok: moved(PREPARING_PICKUP, { status: "DELIVERED", readyMinutesAgo: 0 }) });
      return p;
    },
  },
  "QABUL QILISH in the order detail": {
    first: "accept",
    then: "ready",
    answered: answeredIn("ready"),
    async open(size) {
      const accepted = moved(ARRIVING_PICKUP, { status: "CONFIRMED" });
      const p = await detailOf(size, ARRIVING_PICKUP, "NEW", [accepted]);
      await script(p, "accept_order", { ok: accepted });
      await script(p, "mark_order_ready", { ok: moved(ARRIVING_PICKUP, { status: "READY_FOR_PICKUP", readyMinutesAgo: 0 }) });
      return p;
    },
  },
  "accept in the new-order pop-up with a second order behind": {
    first: "incoming-accept",
    then: "incoming-accept",
    answered: async (p) => {
      await expect.poll(() => byTestId(p, "incoming-popup").getAttribute("data-order-id")).toBe(ARRIVING_PICKUP.id);
    },
    async open(size) {
      const live = evening();
      const p = await harness().open(deskScenario(live), size);
      await byTestId(p, "orders-table").waitFor();
      const first = order(ARRIVING);
      const { looked } = await arriveAndHold(p, live, first);
      await looked();
      const second = order(ARRIVING_PICKUP);
      await arrive(p, [first, ...live], second);
      await expect.poll(() => byTestId(p, "incoming-position").textContent()).toBe("1 / 2");
      const accepted = [moved(ARRIVING, { status: "CONFIRMED" }), moved(ARRIVING_PICKUP, { status: "CONFIRMED" })];
      await script(p, "accept_order", orderAnswers(accepted));
      await script(p, "list_orders", { ok: page([second, accepted[0]!, ...live], [ARRIVING_PICKUP.id]) });
      return p;
    },
  },
};

const CASES: [string, number, string[]][] = [
  ["TAYYOR on a pickup order", 300, ["mark_order_ready"]],
  ["TAYYOR on a pickup order", 900, ["mark_order_ready"]],
  ["TAYYOR on a pickup order", 1_200, ["mark_order_ready", "hand_over_order"]],
  ["QABUL QILISH in the order detail", 300, ["accept_order"]],
  ["QABUL QILISH in the order detail", 900, ["accept_order"]],
  ["QABUL QILISH in the order detail", 1_200, ["accept_order", "mark_order_ready"]],
  ["accept in the new-order pop-up with a second order behind", 300, ["accept_order"]],
  ["accept in the new-order pop-up with a second order behind", 900, ["accept_order"]],
  ["accept in the new-order pop-up with a second order behind", 1_200, ["accept_order", "accept_order"]],
];

// How soon the scripted platform answers; the second click is timed from the first.
const ANSWERED_WITHIN_MS = 50;

describe.each(SIZES)("a second click on the button that came in place of the clicked one, at $width×$height", (size) => {
  it.each(CASES)("%s, clicked again after %i ms, sends %j", async (name, secondAt, expected) => {
    const flow = FLOWS[name]!;
    const p = await flow.open(size);
    await byTestId(p, flow.first).waitFor();
    const point = at(await box(p, flow.first));
    await p.clock.pauseAt(await p.evaluate(() => Date.now() + 1_000));

    await p.mouse.click(...point);
    await p.clock.runFor(ANSWERED_WITHIN_MS);
    await flow.answered(p);
    // The second click lands where the first did, on the button that took its place.
    expect(await hitAt(p, point)).toBe(flow.then);
    if (secondAt === 300) await shot(p, `double-click-${flow.first}-in-place`);

    await p.clock.runFor(secondAt - ANSWERED_WITHIN_MS);
    await p.mouse.click(...point);
    await p.clock.runFor(ANSWERED_WITHIN_MS);
    expect(await actionsSent(p)).toEqual(expected);
  });
});
