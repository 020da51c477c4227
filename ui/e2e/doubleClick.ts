// A double click, or a burst of clicks, where something has just come under the
// pointer: the button that took the clicked one's place, an order's detail that
// opened where a dashboard row or the pop-up's button was, a detail that an
// arrow key brought under a resting hand. Within the hand's pause each click
// does nothing and starts the pause again; a click after it is a click of its own.
//
// The rows of one setup share a page. Each row after the first takes the page the row before
// left and brings it back to the desk as it opens, by the page's own means: the platform reads
// out and pushes the row's orders (the ones the row before handled leave the desk), a pop-up
// left over is closed, the page's clock runs on until the hand has rested and the messages have
// gone, and the pointer is put aside. Each row's orders have ids of their own, so nothing the
// page keeps of an order a row before handled (put aside, answered, seen) is met again, and
// they are dated by the pages' clock, which the rows move on. A row that did not end cleanly
// leaves the next a fresh page.

import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { HAND_PAUSE_MS } from "../src/lib/handPause";
import { arrive, arriveAndHold, at, box, deskScenario, evening, orderAnswers } from "./deskScenario";
import { SIZES, holdClock, shot, useHarness } from "./harness";
import { ARRIVING, ARRIVING_PICKUP, order, page, type OrderPlan, type OrderRecord } from "./orders";
import { byTestId, emit, script } from "./steps";

const harness = useHarness();

afterEach(async () => {
  await harness().clock.resume();
});

type Size = (typeof SIZES)[number];

// ---- the rows' pages ---------------------------------------------------------------------------

/** The page the last row left, for the setup it served: kept only when that row ended cleanly. */
let kept: { setup: string; p: Page } | null = null;
/** Where each page's record of calls stood as its row began. */
const rowBegan = new WeakMap<Page, number>();
/** How far the pages' clock is ahead of this process's: the rows move it on, and their orders are dated by it. */
let lead = 0;
/** The rows so far, for their orders' ids. */
let rows = 0;

const ISO_TIME = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z$/;

/**
 * Orders as the platform writes them, dated by the pages' clock rather than this process's: an
 * order four minutes old is four minutes old on the page, however far the rows before moved it.
 */
const dated = <T>(value: T): T =>
  JSON.parse(JSON.stringify(value), (_, v: unknown) =>
    typeof v === "string" && ISO_TIME.test(v) ? new Date(Date.parse(v) + lead).toISOString() : v,
  ) as T;

/** The row's own copy of an order: the same order under an id of the row's. */
const own = (plan: OrderPlan, row: number): OrderPlan => ({ ...plan, id: `${plan.id}-${row}` });

/** What is still under way on the page: parts in the hand's pause, keys waiting for it to rest, a message on its time. */
const underWay = (p: Page) =>
  p.evaluate(() => [
    ...Array.from(document.querySelectorAll('[aria-disabled="true"]'), (e) => `paused: ${e.getAttribute("data-testid") ?? e.tagName}`),
    ...(document.documentElement.hasAttribute("data-keys-wait") ? ["keys waiting"] : []),
    ...Array.from(document.querySelectorAll("[data-testid=module-toast]"), (e) => `message: ${e.textContent ?? ""}`),
  ]);

/** Runs the page's clock on a hand's pause at a time until nothing is under way; answers on their way come meanwhile. */
async function runOut(p: Page) {
  for (let n = 0; n < 10; n += 1) {
    await p.clock.runFor(HAND_PAUSE_MS);
    if ((await underWay(p)).length === 0) return;
  }
  expect(await underWay(p), "what still runs on the page").toEqual([]);
}

/** The ids of the orders the page shows that are not among `live`. */
const strangers = (p: Page, live: OrderRecord[]) =>
  p.evaluate(
    (ids) =>
      Array.from(document.querySelectorAll("[data-order-id]"), (e) => e.getAttribute("data-order-id") ?? "").filter(
        (id) => !ids.includes(id),
      ),
    live.map((o) => o.id),
  );

/**
 * Brings a page a row before used back to the desk as it opens, with the orders `live`: the
 * platform reads them out from now on and pushes them, and what the row before asked for comes
 * first; a pop-up left over (its order has left) is closed by a click; the dashboard is shown,
 * the pointer put aside where the desk has nothing, and the page's clock runs on until the hand
 * has rested.
 */
async function restart(p: Page, live: OrderRecord[]) {
  // As the desk opens, the focus is on nothing (what the row left it on, nobody chose, and it waits for that).
  await p.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  await script(p, "list_orders", { ok: page(live) });
  await script(p, "get_order", orderAnswers(live));
  await runOut(p);
  await emit(p, "orders:page", page(live));
  await runOut(p);
  // A page that does not get there while a person would wait is given up for a fresh one.
  const timeout = 15_000;
  const popup = byTestId(p, "incoming-popup");
  if ((await popup.count()) > 0) {
    await byTestId(p, "incoming-close").click({ timeout });
    await popup.waitFor({ state: "detached", timeout });
    await runOut(p);
  }
  if ((await byTestId(p, "orders-table").count()) === 0) {
    await byTestId(p, "nav-dashboard").click({ timeout });
    await byTestId(p, "orders-table").waitFor({ timeout });
  }
  await p.mouse.move(0, 0);
  await runOut(p);
  expect(await strangers(p, live), "orders the rows before left on the desk").toEqual([]);
}

/**
 * The page for a row of `setup`, on the desk as it opens with the orders `live`: the page the
 * setup's row before left, brought back there, or a fresh one when there is none (the setup's
 * first row, a row before that did not end cleanly, a page that would not come back).
 */
async function deskFor(setup: string, size: Size, live: OrderRecord[]): Promise<Page> {
  const used = kept?.setup === setup ? kept.p : null;
  kept = null;
  if (used !== null) {
    try {
      await restart(used, live);
      rowBegan.set(used, await used.evaluate(() => window.__e2e.calls.length));
      return used;
    } catch (failure) {
      console.log(`the page did not come back to the desk, a fresh one instead: ${String(failure)}`);
    }
  }
  const p = await harness().open(deskScenario(live), size);
  rowBegan.set(p, 0);
  return p;
}

/** The row on `p` has ended cleanly: the setup's next row takes the page on, its orders dated by where the clock now is. */
async function rowEnded(setup: string, p: Page) {
  lead = (await p.evaluate(() => Date.now())) - Date.now();
  kept = { setup, p };
}

/** Whatever the row before left, the row acts on a page with nothing in the hand's pause, no keys waiting and no message shown. */
async function startsAtRest(p: Page) {
  expect(await underWay(p), "under way as the row starts").toEqual([]);
}

// ---- the orders ---------------------------------------------------------------------------------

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

/** The order actions the page sent since its row began, in order. */
const actionsSent = (p: Page) =>
  p.evaluate(
    ([names, from]) =>
      window.__e2e.calls
        .slice(from)
        .filter((c) => names.includes(c.cmd))
        .map((c) => c.cmd),
    [ACTION_COMMANDS, rowBegan.get(p) ?? 0] as const,
  );

/** The test id of what a click at this point lands on. */
const hitAt = (p: Page, [x, y]: [number, number]) =>
  p.evaluate(([px, py]) => document.elementFromPoint(px, py)?.closest("[data-testid]")?.getAttribute("data-testid") ?? "nothing", [
    x,
    y,
  ] as const);

/** The evening's orders on the desk. */
const tonight = () => dated(evening());

/** An order as the platform reads it out. */
const written = (plan: OrderPlan) => dated(order(plan));

/** An order as the platform reads it out, with its history. */
const withHistory = (plan: OrderPlan) =>
  written({ ...plan, timeline: [{ status: "PENDING", actorKind: "CUSTOMER", minutesAgo: plan.ageMinutes }] });

/** The order after a step, as the platform answers it. */
const moved = (plan: OrderPlan, change: Partial<OrderPlan>) => withHistory({ ...plan, ...change, updatedMinutesAgo: -0.1 });

/** A row's page where the first click waits. */
interface Opened {
  p: Page;
  /** From now on the platform reads the orders out as the first step leaves them (see detailOf). */
  stepped: () => Promise<void>;
}

/** For a page whose platform reads out nothing else once the first step is made. */
const noChange = () => Promise.resolve();

interface Flow {
  /**
   * Opens the row's page where the first button waits for its click, with every answer scripted;
   * `answered` waits until the page shows the first step's answer.
   */
  open(setup: string, size: Size, row: number): Promise<Opened & { answered: () => Promise<void> }>;
  first: string;
  /** The button that takes its place once the first step is answered. */
  then: string;
}

/**
 * The orders screen with one order open in the detail; `stepped` has the platform read the order
 * out as `after` from then on. A row does that only once it holds the page's clock: the page's own
 * refresh (every half a minute, which a page the rows share lives to see) would otherwise move
 * the order before the hand did.
 */
async function detailOf(setup: string, size: Size, plan: OrderPlan, tab: string, after: OrderRecord[]): Promise<Opened> {
  const live = [withHistory(plan), ...tonight()];
  const p = await deskFor(setup, size, live);
  await byTestId(p, "nav-orders").click();
  await byTestId(p, `tab-${tab}`).click();
  await p.locator(`[data-testid=order-card][data-order-id="${plan.id}"]`).click();
  await byTestId(p, "timeline-entry").first().waitFor();
  const rest = live.slice(1);
  const stepped = async () => {
    await script(p, "list_orders", { ok: page([after[0]!, ...rest]) });
    await script(p, "get_order", orderAnswers([after[0]!, ...rest]));
  };
  return { p, stepped };
}

/** What the page shows once the answer has been drawn. */
const answeredIn = (p: Page, testId: string) => async () => {
  await byTestId(p, testId).waitFor();
};

const FLOWS: Record<string, Flow> = {
  "TAYYOR on a pickup order": {
    first: "ready",
    then: "hand-over",
    async open(setup, size, row) {
      const plan = own(PREPARING_PICKUP, row);
      const readied = moved(plan, { status: "READY_FOR_PICKUP", readyMinutesAgo: 0 });
      const { p, stepped } = await detailOf(setup, size, plan, "PREPARING", [readied]);
      await script(p, "mark_order_ready", { ok: readied });
      await script(p, "hand_over_order", { ok: moved(plan, { status: "DELIVERED", readyMinutesAgo: 0 }) });
      return { p, stepped, answered: answeredIn(p, "hand-over") };
    },
  },
  "QABUL QILISH in the order detail": {
    first: "accept",
    then: "ready",
    async open(setup, size, row) {
      const plan = own(ARRIVING_PICKUP, row);
      const accepted = moved(plan, { status: "CONFIRMED" });
      const { p, stepped } = await detailOf(setup, size, plan, "NEW", [accepted]);
      await script(p, "accept_order", { ok: accepted });
      await script(p, "mark_order_ready", { ok: moved(plan, { status: "READY_FOR_PICKUP", readyMinutesAgo: 0 }) });
      return { p, stepped, answered: answeredIn(p, "ready") };
    },
  },
  "accept in the new-order pop-up with a second order behind": {
    first: "incoming-accept",
    then: "incoming-accept",
    async open(setup, size, row) {
      const { p, second } = await popupWithSecondBehind(setup, size, row, ANSWERED_WITHIN_MS - 10);
      const answered = async () => {
        await expect.poll(() => byTestId(p, "incoming-popup").getAttribute("data-order-id")).toBe(second);
      };
      // The platform's list holds both orders waiting, and each accept's answer brings its own.
      return { p, stepped: noChange, answered };
    },
  },
};

/**
 * The pop-up over the dashboard, taking clicks, with a first order in front and a second behind
 * it. The platform answers each accept after `answerMs` and moves the order as it answers.
 * Answers the page and the second order's id.
 */
async function popupWithSecondBehind(setup: string, size: Size, row: number, answerMs: number) {
  const live = tonight();
  const p = await deskFor(setup, size, live);
  await byTestId(p, "orders-table").waitFor();
  const [firstPlan, secondPlan] = [own(ARRIVING, row), own(ARRIVING_PICKUP, row)];
  const first = written(firstPlan);
  const { looked } = await arriveAndHold(p, live, first);
  await looked();
  const second = written(secondPlan);
  await arrive(p, [first, ...live], second);
  await expect.poll(() => byTestId(p, "incoming-position").textContent()).toBe("1 / 2");
  const accepted = [moved(firstPlan, { status: "CONFIRMED" }), moved(secondPlan, { status: "CONFIRMED" })];
  const pages = [page([second, accepted[0]!, ...live], [second.id]), page([accepted[1]!, accepted[0]!, ...live])];
  await script(p, "accept_order", {
    byArg: "orderId",
    cases: Object.fromEntries(accepted.map((o, n) => [o.id, { ok: o, afterMs: answerMs, emit: [["orders:page", pages[n]!]] }])),
  });
  return { p, second: second.id };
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
export function doubleClickScenarios(size: Size): void {
  describe(`a second click on the button that came in place of the clicked one, at ${size.width}×${size.height}`, () => {
    it.each(CASES)("%s, clicked again after %i ms, sends %j", async (name, secondAt, expected) => {
      const flow = FLOWS[name]!;
      const setup = `flow ${name}`;
      const { p, stepped, answered } = await flow.open(setup, size, (rows += 1));
      await byTestId(p, flow.first).waitFor();
      const point = at(await box(p, flow.first));
      await holdClock(p);
      await stepped();
      await startsAtRest(p);

      await p.mouse.click(...point);
      await p.clock.runFor(ANSWERED_WITHIN_MS);
      await answered();
      // The second click lands where the first did, on the button that took its place.
      expect(await hitAt(p, point)).toBe(flow.then);
      if (secondAt === 300) await shot(p, `double-click-${flow.first}-in-place`);

      await p.clock.runFor(secondAt - ANSWERED_WITHIN_MS);
      await p.mouse.click(...point);
      await p.clock.runFor(ANSWERED_WITHIN_MS);
      expect(await actionsSent(p)).toEqual(expected);
      await rowEnded(setup, p);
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

  /** Two pickup orders of a stage, the first newer (it comes first in every list), under the row's ids. */
  function pairAt(stage: string, row: number): [OrderPlan, OrderPlan] {
    const base: OrderPlan = {
      ...PREPARING_PICKUP,
      status: stage === "NEW" ? "PENDING" : stage === "READY" ? "READY_FOR_PICKUP" : "CONFIRMED",
    };
    if (stage === "READY") base.readyMinutesAgo = 1;
    return [
      own({ ...base, id: "QORN-7f3b51", orderNumber: "TV-104251", ageMinutes: 2 }, row),
      own({ ...base, id: "QORN-7f3b50", orderNumber: "TV-104250", ageMinutes: 3 }, row),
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

  /**
   * Turns the wheel by `dy` with the pointer at `point`, and waits until the scroll it started has
   * ended, as the page itself tells (scrollend): a row read while the list still glides is read
   * where it will not stay.
   */
  async function wheelUntilStill(p: Page, point: [number, number], dy: number) {
    await p.evaluate(() => {
      const root = document.documentElement;
      root.dataset["e2eScroll"] = "gliding";
      addEventListener("scrollend", () => (root.dataset["e2eScroll"] = "ended"), { capture: true, once: true });
    });
    await p.mouse.move(...point);
    await p.mouse.wheel(0, dy);
    await expect
      .poll(() => p.evaluate(() => document.documentElement.dataset["e2eScroll"]), { message: "the scroll the wheel started has ended" })
      .toBe("ended");
  }

  /** Scrolls the dashboard with the wheel until the order's row, at rest, lies at the height `y`. */
  async function rowAt(p: Page, id: string, y: number) {
    const row = p.locator(`[data-testid=order-row][data-order-id="${id}"]`);
    await row.waitFor();
    for (let tries = 0; tries < 5; tries += 1) {
      const r = (await row.boundingBox())!;
      const off = r.y + r.height / 2 - y;
      if (Math.abs(off) < r.height / 4) return;
      const over = Math.min(Math.max(r.y + r.height / 2, 10), (p.viewportSize()?.height ?? 600) - 60);
      await wheelUntilStill(p, [r.x + r.width / 2, over], off);
    }
    throw new Error(`the row of ${id} cannot be brought to ${y}`);
  }

  interface Appearing {
    /** A short name for the screenshots. */
    slug: string;
    /** The page, and where the first click (or the resting hand) is: on what the detail will show. */
    setUp(setup: string, stage: string, row: number): Promise<{ p: Page; spot: [number, number]; shows: string }>;
    /** What makes the detail come: a click at the spot, or a key. */
    bring(p: Page, spot: [number, number]): Promise<void>;
  }

  const APPEARING: Record<string, Appearing> = {
    "a dashboard row clicked": {
      slug: "row",
      async setUp(setup, stage, n) {
        // The order's row comes third, low enough to be brought down to its button's place.
        const [target, other] = pairAt(stage, n);
        const [first, ...rest] = tonight();
        const live = [first!, withHistory(other), withHistory(target), ...rest];
        const p = await deskFor(setup, size, live);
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
      async setUp(setup, _stage, n) {
        const live = tonight();
        const p = await deskFor(setup, size, live);
        await byTestId(p, "orders-table").waitFor();
        const fresh = withHistory(own(ARRIVING, n));
        await script(p, "get_order", orderAnswers([fresh, ...live]));
        const { looked } = await arriveAndHold(p, live, fresh);
        await looked();
        return { p, spot: at(await box(p, "incoming-details")), shows: fresh.id };
      },
      bring: (p, spot) => p.mouse.click(...spot),
    },
    "an arrow key in the list under a resting hand": {
      slug: "arrow",
      async setUp(setup, stage, n) {
        const [first, second] = pairAt(stage, n);
        const live = [withHistory(first), withHistory(second), ...tonight()];
        const p = await deskFor(setup, size, live);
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
        // One page for each way the detail comes, its stages' rows on it.
        const setup = `appearing ${how}`;
        const { p, spot, shows } = await appearing.setUp(setup, stage, (rows += 1));
        await holdClock(p);
        await startsAtRest(p);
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
        await rowEnded(setup, p);
      },
    );
  });

  // ---- a burst of clicks ---------------------------------------------------------------------------

  interface Burst {
    open(setup: string, answerMs: number, row: number): Promise<Opened>;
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
      async open(setup, answerMs, row) {
        const plan = own(PREPARING_PICKUP, row);
        const readied = moved(plan, { status: "READY_FOR_PICKUP", readyMinutesAgo: 0 });
        const opened = await detailOf(setup, size, plan, "PREPARING", [readied]);
        await script(opened.p, "mark_order_ready", { ok: readied, afterMs: answerMs });
        await script(opened.p, "hand_over_order", { ok: moved(plan, { status: "DELIVERED", readyMinutesAgo: 0 }) });
        return opened;
      },
    },
    "accept in the pop-up, with the next order behind": {
      first: "incoming-accept",
      step: "accept_order",
      next: "accept_order",
      open: async (setup, answerMs, row) => ({ p: (await popupWithSecondBehind(setup, size, row, answerMs)).p, stepped: noChange }),
    },
  };

  const BURST_CASES = Object.keys(BURSTS).flatMap((name) =>
    [250, 500, 650].flatMap((every) => [3, 6].flatMap((clicks) => [0, 2_500].map((answerMs) => [name, clicks, every, answerMs] as const))),
  );

  describe(`a burst of clicks on one spot, at ${size.width}×${size.height}`, () => {
    it.each(BURST_CASES)("%s: %i clicks %i ms apart, answered after %i ms, take one step", async (name, clicks, every, answerMs) => {
      const burst = BURSTS[name]!;
      const setup = `burst ${name}`;
      const { p, stepped } = await burst.open(setup, answerMs, (rows += 1));
      await byTestId(p, burst.first).waitFor();
      const point = at(await box(p, burst.first));
      await holdClock(p);
      await stepped();
      await startsAtRest(p);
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
      await rowEnded(setup, p);
    });
  });
}
