// A double click, or a burst of clicks, where something has just come under the
// pointer: the button that took the clicked one's place, an order's detail that
// opened where a dashboard row or the pop-up's button was, a detail that an
// arrow key brought under a resting hand. Within the hand's pause each click
// does nothing and starts the pause again; a click after it is a click of its own.

import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { HAND_PAUSE_MS } from "../src/lib/handPause";
import { arrive, arriveAndHold, at, box, deskScenario, evening, orderAnswers } from "./deskScenario";
import { SIZES, holdClock, shot, useHarness } from "./harness";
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
  p.evaluate(([px, py]) => document.elementFromPoint(px, py)?.closest("[data-testid]")?.getAttribute("data-testid") ?? "nothing", [
    x,
    y,
  ] as const);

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
    open: (size) => popupWithSecondBehind(size, ANSWERED_WITHIN_MS - 10),
  },
};

/**
 * The pop-up over the dashboard, taking clicks, with a first order in front and a second behind
 * it. The platform answers each accept after `answerMs` and moves the order as it answers.
 */
async function popupWithSecondBehind(size: (typeof SIZES)[number], answerMs: number) {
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
  const pages = [page([second, accepted[0]!, ...live], [ARRIVING_PICKUP.id]), page([accepted[1]!, accepted[0]!, ...live])];
  await script(p, "accept_order", {
    byArg: "orderId",
    cases: Object.fromEntries(accepted.map((o, n) => [o.id, { ok: o, afterMs: answerMs, emit: [["orders:page", pages[n]!]] }])),
  });
  return p;
}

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

/** The scenarios at one window size: each size's run in a file of its own, the files side by side. */
export function doubleClickScenarios(size: (typeof SIZES)[number]): void {
  describe(`a second click on the button that came in place of the clicked one, at ${size.width}×${size.height}`, () => {
    it.each(CASES)("%s, clicked again after %i ms, sends %j", async (name, secondAt, expected) => {
      const flow = FLOWS[name]!;
      const p = await flow.open(size);
      await byTestId(p, flow.first).waitFor();
      const point = at(await box(p, flow.first));
      await holdClock(p);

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

  // ---- a detail that comes under the pointer ----------------------------------------------------

  /** The button each stage's order is due for, and the command it sends. */
  const DUE: Record<string, { button: string; command: string; tab: string }> = {
    NEW: { button: "accept", command: "accept_order", tab: "NEW" },
    PREPARING: { button: "ready", command: "mark_order_ready", tab: "PREPARING" },
    READY: { button: "hand-over", command: "hand_over_order", tab: "READY" },
  };

  /** What a click on an element of this test id sends. */
  const COMMAND_OF: Record<string, string> = Object.fromEntries(Object.values(DUE).map((d) => [d.button, d.command]));

  /** Two pickup orders of a stage, the first newer (it comes first in every list). */
  function pairAt(stage: string): [OrderPlan, OrderPlan] {
    const base: OrderPlan = {
      ...PREPARING_PICKUP,
      status: stage === "NEW" ? "PENDING" : stage === "READY" ? "READY_FOR_PICKUP" : "CONFIRMED",
    };
    if (stage === "READY") base.readyMinutesAgo = 1;
    return [
      { ...base, id: "QORN-7f3b51", orderNumber: "TV-104251", ageMinutes: 2 },
      { ...base, id: "QORN-7f3b50", orderNumber: "TV-104250", ageMinutes: 3 },
    ];
  }

  const card = (p: Page, id: string) => p.locator(`[data-testid=order-card][data-order-id="${id}"]`);
  const detailOfOrder = (p: Page, id: string) => p.locator(`[data-testid=order-detail][data-order-id="${id}"]`);

  /** The orders screen with the order open in the detail, as a click on its card opens it. */
  async function openOnOrdersScreen(p: Page, tab: string, id: string) {
    await byTestId(p, "nav-orders").click();
    await byTestId(p, `tab-${tab}`).click();
    await card(p, id).click();
    await detailOfOrder(p, id).waitFor();
    await expect.poll(() => byTestId(p, "actions").getAttribute("data-ready")).toBe("true");
  }

  /** Scrolls the dashboard with the wheel until the order's row lies at the height `y`. */
  async function rowAt(p: Page, id: string, y: number) {
    const row = p.locator(`[data-testid=order-row][data-order-id="${id}"]`);
    await row.waitFor();
    for (let tries = 0; tries < 5; tries += 1) {
      const r = (await row.boundingBox())!;
      const off = r.y + r.height / 2 - y;
      if (Math.abs(off) < r.height / 4) return;
      await p.mouse.move(r.x + r.width / 2, Math.min(Math.max(r.y + r.height / 2, 10), (p.viewportSize()?.height ?? 600) - 60));
      await p.mouse.wheel(0, off);
      await expect.poll(async () => (await row.boundingBox())!.y).not.toBe(r.y);
    }
    throw new Error(`the row of ${id} cannot be brought to ${y}`);
  }

  interface Appearing {
    /** A short name for the screenshots. */
    slug: string;
    /** The page, and where the first click (or the resting hand) is: on what the detail will show. */
    setUp(size: (typeof SIZES)[number], stage: string): Promise<{ p: Page; spot: [number, number]; shows: string }>;
    /** What makes the detail come: a click at the spot, or a key. */
    bring(p: Page, spot: [number, number]): Promise<void>;
  }

  const APPEARING: Record<string, Appearing> = {
    "a dashboard row clicked": {
      slug: "row",
      async setUp(size, stage) {
        // The order's row comes third, low enough to be brought down to its button's place.
        const [target, other] = pairAt(stage);
        const [first] = evening();
        const live = [first!, withHistory(other), withHistory(target), ...evening().slice(1)];
        const p = await harness().open(deskScenario(live), size);
        await byTestId(p, "orders-table").waitFor();
        // Where the order's button will be once its detail is open: the row is brought there.
        await openOnOrdersScreen(p, DUE[stage]!.tab, target.id);
        const spot = at(await box(p, DUE[stage]!.button));
        await byTestId(p, "nav-dashboard").click();
        await rowAt(p, target.id, spot[1]);
        expect(await hitAt(p, spot)).toBe("order-row");
        return { p, spot, shows: target.id };
      },
      bring: (p, spot) => p.mouse.click(...spot),
    },
    "Batafsil ko'rish clicked in the pop-up": {
      slug: "details",
      async setUp(size) {
        const live = evening();
        const p = await harness().open(deskScenario(live), size);
        await byTestId(p, "orders-table").waitFor();
        const fresh = withHistory(ARRIVING);
        await script(p, "get_order", orderAnswers([fresh, ...live]));
        const { looked } = await arriveAndHold(p, live, fresh);
        await looked();
        return { p, spot: at(await box(p, "incoming-details")), shows: fresh.id };
      },
      bring: (p, spot) => p.mouse.click(...spot),
    },
    "an arrow key in the list under a resting hand": {
      slug: "arrow",
      async setUp(size, stage) {
        const [first, second] = pairAt(stage);
        const live = [withHistory(first), withHistory(second), ...evening()];
        const p = await harness().open(deskScenario(live), size);
        await openOnOrdersScreen(p, DUE[stage]!.tab, first.id);
        // The hand rests on the button; the keyboard has the first order's card.
        const spot = at(await box(p, DUE[stage]!.button));
        await p.mouse.move(...spot);
        expect(await p.evaluate(() => document.activeElement?.getAttribute("data-testid"))).toBe("order-card");
        return { p, spot, shows: second.id };
      },
      bring: (p) => p.keyboard.press("ArrowDown"),
    },
  };

  const APPEAR_CASES: [string, string][] = [
    ["a dashboard row clicked", "NEW"],
    ["a dashboard row clicked", "PREPARING"],
    ["a dashboard row clicked", "READY"],
    ["Batafsil ko'rish clicked in the pop-up", "NEW"],
    ["an arrow key in the list under a resting hand", "NEW"],
    ["an arrow key in the list under a resting hand", "PREPARING"],
    ["an arrow key in the list under a resting hand", "READY"],
  ];
  const SECOND_CLICK_MS = [250, 900, 1_200];

  describe(`a click where an order's detail has just come under the pointer, at ${size.width}×${size.height}`, () => {
    it.each(APPEAR_CASES.flatMap(([how, stage]) => SECOND_CLICK_MS.map((ms) => [how, stage, ms] as const)))(
      "%s, a %s order: a click on the spot after %i ms acts only once the pause is over",
      async (how, stage, secondAt) => {
        const appearing = APPEARING[how]!;
        const { p, spot, shows } = await appearing.setUp(size, stage);
        await holdClock(p);
        await appearing.bring(p, spot);
        await detailOfOrder(p, shows).waitFor();
        // What lies at the spot now, and what a click there would send once the hand has rested.
        const hit = await hitAt(p, spot);
        if (how !== "Batafsil ko'rish clicked in the pop-up") expect(hit).toBe(DUE[stage]!.button);
        if (secondAt === 250) await shot(p, `appeared-under-pointer-${appearing.slug}-${stage}`);

        await p.clock.runFor(secondAt);
        await p.mouse.click(...spot);
        await p.clock.runFor(ANSWERED_WITHIN_MS);
        const acts = secondAt > HAND_PAUSE_MS && COMMAND_OF[hit] !== undefined ? [COMMAND_OF[hit]] : [];
        expect(await actionsSent(p)).toEqual(acts);
        // Nor did the click open another order.
        if (secondAt < HAND_PAUSE_MS) expect(await byTestId(p, "order-detail").getAttribute("data-order-id")).toBe(shows);
      },
    );
  });

  // ---- a burst of clicks ---------------------------------------------------------------------------

  interface Burst {
    open(size: (typeof SIZES)[number], answerMs: number): Promise<Page>;
    first: string;
    /** The one step a burst may take, and the next one, which only a click after the pause takes. */
    step: string;
    next: string;
  }

  const BURSTS: Record<string, Burst> = {
    "TAYYOR, whose next step is the hand-over": {
      first: "ready",
      step: "mark_order_ready",
      next: "hand_over_order",
      async open(size, answerMs) {
        const readied = moved(PREPARING_PICKUP, { status: "READY_FOR_PICKUP", readyMinutesAgo: 0 });
        const p = await detailOf(size, PREPARING_PICKUP, "PREPARING", [readied]);
        await script(p, "mark_order_ready", { ok: readied, afterMs: answerMs });
        await script(p, "hand_over_order", { ok: moved(PREPARING_PICKUP, { status: "DELIVERED", readyMinutesAgo: 0 }) });
        return p;
      },
    },
    "accept in the pop-up, with the next order behind": {
      first: "incoming-accept",
      step: "accept_order",
      next: "accept_order",
      open: (size, answerMs) => popupWithSecondBehind(size, answerMs),
    },
  };

  const BURST_CASES = Object.keys(BURSTS).flatMap((name) =>
    [250, 500, 650].flatMap((every) => [3, 6].flatMap((clicks) => [0, 2_500].map((answerMs) => [name, clicks, every, answerMs] as const))),
  );

  describe(`a burst of clicks on one spot, at ${size.width}×${size.height}`, () => {
    it.each(BURST_CASES)("%s: %i clicks %i ms apart, answered after %i ms, take one step", async (name, clicks, every, answerMs) => {
      const burst = BURSTS[name]!;
      const p = await burst.open(size, answerMs);
      await byTestId(p, burst.first).waitFor();
      const point = at(await box(p, burst.first));
      await holdClock(p);
      for (let n = 0; n < clicks; n += 1) {
        if (n > 0) await p.clock.runFor(every);
        await p.mouse.click(...point);
      }
      // Whatever is still to come of the burst's answer comes; the hand has not rested yet.
      await p.clock.runFor(Math.max(answerMs, 40) + ANSWERED_WITHIN_MS);
      expect(await actionsSent(p)).toEqual([burst.step]);

      // Once the hand has rested, a click is a click of its own.
      await p.clock.runFor(HAND_PAUSE_MS);
      await p.mouse.click(...point);
      await p.clock.runFor(ANSWERED_WITHIN_MS);
      expect(await actionsSent(p)).toEqual([burst.step, burst.next]);
    });
  });
}
