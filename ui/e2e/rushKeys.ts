// A cashier's keys and aim at rush hour, by real pointer and keys on the page's own clock. Keys
// already on their way as the new-order pop-up comes neither walk into it nor act in it; keys meant
// for it after it has closed act on nothing beneath; after any held press a rested "Tab, Enter"
// accepts the order shown; a hand that travelled onto accept is held only until the order's own
// pause ends, while a hand resting where the order came is held as long as it goes on clicking;
// and an accept the platform answers late holds up no other order.

import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { HAND_PAUSE_MS } from "../src/lib/handPause";
import { at, box, deskScenario, evening, orderAnswers } from "./deskScenario";
import { SIZES, holdClock, shot, useHarness } from "./harness";
import { ARRIVING, PREPARING_PICKUP, order, page, type OrderPlan, type OrderRecord } from "./orders";
import { byTestId, emit, focusTakesKeys, script } from "./steps";

const harness = useHarness();

afterEach(async () => {
  await harness().clock.resume();
});

/** What moves an order or prints, as the page asked the native side for it. */
const MOVES = [
  "accept_order",
  "reject_order",
  "mark_order_ready",
  "cancel_order",
  "hand_over_order",
  "retry_courier_search",
  "print_begin",
];

const movesSent = (p: Page) =>
  p.evaluate(
    (names) =>
      window.__e2e.calls
        .filter((c) => names.includes(c.cmd))
        .map((c) => `${c.cmd} ${typeof c.args["orderId"] === "string" ? c.args["orderId"] : ""}`),
    MOVES,
  );

const focusedId = (p: Page) =>
  p.evaluate(() => {
    const active = document.activeElement;
    if (active === null || active === document.body) return "nothing";
    return active.getAttribute("data-testid") ?? active.tagName;
  });

/** A pickup order the kitchen prepares, and one ready to be handed over. */
const PREPARING = PREPARING_PICKUP;
const READY: OrderPlan = { ...PREPARING, id: "QORN-7f3d02", orderNumber: "TV-104502", status: "READY_FOR_PICKUP", readyMinutesAgo: 1 };

/** The n-th order that arrives in a scenario. */
const arriving = (n: number) =>
  order({ ...ARRIVING, id: `QORN-7f3e${String(n).padStart(2, "0")}`, orderNumber: `TV-1046${String(n).padStart(2, "0")}` });

/** The orders screen with `plan`'s order open in the detail, the page's clock held. */
async function detailOf(size: (typeof SIZES)[number], plan: OrderPlan) {
  const live = [order(plan), ...evening()];
  const p = await harness().open({ ...deskScenario(live), get_order: orderAnswers(live) }, size);
  await byTestId(p, "nav-orders").click();
  await byTestId(p, `tab-${plan.status === "READY_FOR_PICKUP" ? "READY" : "PREPARING"}`).click();
  await p.locator(`[data-testid=order-card][data-order-id="${plan.id}"]`).click();
  await byTestId(p, "timeline-entry").first().waitFor();
  await holdClock(p);
  return { p, live };
}

/** An order newly waits: the native side's announcement, and the list that holds it. */
async function arrive(p: Page, live: OrderRecord[], fresh: OrderRecord) {
  await script(p, "list_orders", { ok: page([fresh, ...live]) });
  await emit(p, "orders:new", { orderIds: [fresh.id], soundPlayed: true });
  await emit(p, "orders:page", page([fresh, ...live], [fresh.id]));
  await byTestId(p, "incoming-popup").waitFor();
}

// ---- keys after the pop-up has closed ---------------------------------------------------------

interface Focus {
  plan: OrderPlan;
  /** Puts the focus where it is while the order arrives. */
  put(p: Page): Promise<void>;
  /** What an Enter there sends once the hand has rested. */
  enterSends: string[];
}

const card = (p: Page, plan: OrderPlan) => p.locator(`[data-testid=order-card][data-order-id="${plan.id}"]`);

/** Puts the focus on the control of this test id. */
const focusOn = (testId: string) => (p: Page) => byTestId(p, testId).focus();

const FOCUSES: Record<string, Focus> = {
  TAYYOR: { plan: PREPARING, put: focusOn("ready"), enterSends: [`mark_order_ready ${PREPARING.id}`] },
  "MIJOZGA TOPSHIRILDI": { plan: READY, put: focusOn("hand-over"), enterSends: [`hand_over_order ${READY.id}`] },
  "the order's card": { plan: PREPARING, put: (p) => card(p, PREPARING).focus(), enterSends: [] },
  "Oshxona cheki": { plan: PREPARING, put: focusOn("print-kitchen"), enterSends: [`print_begin ${PREPARING.id}`] },
  "the print box": { plan: PREPARING, put: focusOn("print-via-dialog"), enterSends: [] },
  nothing: {
    plan: PREPARING,
    async put(p) {
      // As a click on the page's text leaves it (a locator waits for frames the held clock holds).
      await p.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      expect(await focusedId(p)).toBe("nothing");
    },
    enterSends: [],
  },
};

interface Closing {
  /** Closes the pop-up over `fresh`, by keys; answers what the pop-up itself sent. */
  close(p: Page, live: OrderRecord[], fresh: OrderRecord): Promise<string[]>;
}

const moved = (fresh: OrderRecord, status: string) => ({ ...fresh, status, updatedAt: new Date(Date.now() + 60_000).toISOString() });

const CLOSINGS: Record<string, Closing> = {
  "the last accept": {
    async close(p, live, fresh) {
      const accepted = moved(fresh, "CONFIRMED");
      await script(p, "accept_order", { ok: accepted, afterMs: 0, emit: [["orders:page", page([accepted, ...live])]] });
      await p.keyboard.press("Tab");
      expect(await focusedId(p)).toBe("incoming-accept");
      await p.keyboard.press("Enter");
      return [`accept_order ${fresh.id}`];
    },
  },
  "a reject": {
    async close(p, live, fresh) {
      const rejected = moved(fresh, "REJECTED");
      await script(p, "reject_order", { ok: rejected, afterMs: 0, emit: [["orders:page", page([rejected, ...live])]] });
      await p.keyboard.press("Tab");
      await p.keyboard.press("Tab");
      expect(await focusedId(p)).toBe("incoming-reject");
      await p.keyboard.press("Enter");
      await byTestId(p, "reject-dialog").waitFor();
      await p.clock.runFor(HAND_PAUSE_MS);
      await p.keyboard.press("ArrowDown");
      await p.keyboard.press("Tab");
      await p.keyboard.press("Tab");
      expect(await focusedId(p)).toBe("reject-confirm");
      await p.keyboard.press("Enter");
      return [`reject_order ${fresh.id}`];
    },
  },
  Escape: {
    async close(p) {
      await p.keyboard.press("Escape");
      return [];
    },
  },
  "a customer's cancel, then Escape": {
    async close(p, live, fresh) {
      const cancelled = { ...moved(fresh, "CANCELLED"), statusReason: "Mijoz fikridan qaytdi" };
      await script(p, "list_orders", { ok: page([cancelled, ...live]) });
      await emit(p, "orders:page", page([cancelled, ...live]));
      await byTestId(p, "incoming-gone").waitFor();
      await p.clock.runFor(HAND_PAUSE_MS);
      await p.keyboard.press("Escape");
      return [];
    },
  },
};

/** Keys after the close: an Enter, or a Tab and an Enter, so long after it. */
const AFTER: [string, number, string[]][] = [
  ["Enter", 300, ["Enter"]],
  ["Enter", 500, ["Enter"]],
  ["Enter", 900, ["Enter"]],
  ["Enter", 1_200, ["Enter"]],
  ["Enter", 1_700, ["Enter"]],
  ["Tab, Enter", 500, ["Tab", "Enter"]],
  ["Tab, Enter", 1_600, ["Tab", "Enter"]],
];

const CLOSE_CASES = Object.keys(CLOSINGS).flatMap((how) => Object.keys(FOCUSES).map((focus) => [how, focus] as const));

/** The scenarios at one window size: each size's run in a file of its own, the files side by side. */
export function rushKeyScenarios(size: (typeof SIZES)[number]): void {
  describe(`keys meant for the pop-up once it has closed, at ${size.width}×${size.height}`, () => {
    it.each(CLOSE_CASES)(
      "closed by %s with %s focused beneath: no move and no print, and after a rest the key is its own",
      async (how, focusName) => {
        const focus = FOCUSES[focusName]!;
        const { p, live } = await detailOf(size, focus.plan);
        const sent: string[] = [];
        for (const [n, [keys, ms, presses]] of AFTER.entries()) {
          await focus.put(p);
          const fresh = arriving(n);
          await arrive(p, live, fresh);
          await p.clock.runFor(HAND_PAUSE_MS);
          expect(await focusedId(p)).toBe("incoming-popup");
          sent.push(...(await CLOSINGS[how]!.close(p, live, fresh)));
          await p.clock.runFor(1);
          await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
          await p.clock.runFor(ms - 1);
          for (const key of presses) await p.keyboard.press(key);
          await p.clock.runFor(50);
          expect(await movesSent(p), `${keys} ${ms} ms after the close`).toEqual(sent);
          if (n === 3) await shot(p, `keys-after-close-${focusName.replace(/\W+/g, "-")}`);
          // The hand rests: the keyboard is back and the page takes keys again.
          await p.clock.runFor(3 * HAND_PAUSE_MS);
        }
        // Once the hand has rested, the key is the focused control's.
        await focus.put(p);
        await p.clock.resume();
        if (focusName === "nothing") await p.waitForFunction(() => !document.body.hasAttribute("aria-disabled"));
        else await focusTakesKeys(p);
        await p.keyboard.press("Enter");
        await expect.poll(() => movesSent(p)).toEqual([...sent, ...focus.enterSends]);
      },
    );
  });

  // ---- keys already on their way as the pop-up comes --------------------------------------------

  /** A run of Tabs on the orders screen, `every` ms apart, the first before the pop-up comes; then Enter at 1.9 s. */
  const RUNS = [1, 2, 4].flatMap((tabs) => [300, 450, 800].map((every) => [tabs, every] as const));

  describe(`keys already on their way as the pop-up comes, at ${size.width}×${size.height}`, () => {
    it("neither walk into it nor act in it; it takes the keyboard once they rest", async () => {
      const { p, live } = await detailOf(size, PREPARING);
      const accepted: string[] = [];
      for (const [n, [tabs, every]] of RUNS.entries()) {
        await card(p, PREPARING).focus();
        // The run is timed from the moment the pop-up shows: its last Tab comes before the Enter.
        const first = Math.min(-50, 1_900 - tabs * every);
        const events = [
          ...Array.from({ length: tabs }, (_, i) => ({ at: first + i * every, what: "Tab" })),
          { at: 0, what: "arrive" },
          { at: 1_900, what: "Enter" },
        ].sort((a, b) => a.at - b.at);
        let now = events[0]!.at;
        const fresh = arriving(n);
        for (const event of events) {
          await p.clock.runFor(event.at - now);
          now = event.at;
          if (event.what === "arrive") await arrive(p, live, fresh);
          else await p.keyboard.press(event.what);
        }
        await p.clock.runFor(50);
        const which = `${tabs} Tab(s) ${every} ms apart`;
        expect(await movesSent(p), which).toEqual(accepted);
        if (n === RUNS.length - 1) await shot(p, "keys-in-flight-held");

        // Once the keys have rested the pop-up has the keyboard, and a rested Tab, Enter accepts.
        await p.clock.runFor(2 * HAND_PAUSE_MS);
        expect(await focusedId(p), which).toBe("incoming-popup");
        const answer = moved(fresh, "CONFIRMED");
        await script(p, "accept_order", { ok: answer, afterMs: 0, emit: [["orders:page", page([answer, ...live])]] });
        await p.keyboard.press("Tab");
        await p.keyboard.press("Enter");
        accepted.push(`accept_order ${fresh.id}`);
        await p.clock.runFor(50);
        await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
        expect(await movesSent(p), which).toEqual(accepted);
        live.unshift(answer);
        await p.clock.runFor(3 * HAND_PAUSE_MS);
      }
    });
  });

  // ---- held presses, then a rested Tab, Enter --------------------------------------------------

  describe(`presses the pause held, at ${size.width}×${size.height}`, () => {
    it("leave the focus where a rested Tab, Enter accepts the order shown, and say why they did nothing", async () => {
      const { p, live } = await detailOf(size, PREPARING);
      const first = arriving(1);
      const second = arriving(2);
      const both = page([second, first, ...live], [second.id, first.id]);
      await script(p, "list_orders", { ok: page([second, first, ...live]) });
      await emit(p, "orders:page", both);
      await byTestId(p, "incoming-popup").waitFor();
      await p.clock.runFor(50);
      expect(await focusedId(p)).toBe("incoming-popup");
      // Tab, Enter in a rhythm of 0.9 s, begun as the order showed: the Enters within its pause are held.
      for (let i = 0; i < 2; i += 1) {
        await p.keyboard.press("Tab");
        await p.clock.runFor(200);
        await p.keyboard.press("Enter");
        expect(await focusedId(p)).toBe("incoming-popup");
        expect(await byTestId(p, "incoming-held").textContent()).toBe("Bir soniya kuting — buyurtma hozirgina ko'rsatildi.");
        await p.clock.runFor(250);
      }
      await shot(p, "popup-held-press-said");
      expect(await movesSent(p)).toEqual([]);

      // A rested Tab, Enter accepts the order shown, and nothing else.
      await p.clock.runFor(HAND_PAUSE_MS);
      const accepted = moved(first, "CONFIRMED");
      await script(p, "accept_order", {
        ok: accepted,
        afterMs: 0,
        emit: [["orders:page", page([second, accepted, ...live], [second.id])]],
      });
      await p.keyboard.press("Tab");
      await p.keyboard.press("Enter");
      await p.clock.runFor(50);
      expect(await movesSent(p)).toEqual([`accept_order ${first.id}`]);

      // The next order came under keys still moving: Enters go on being held, then a rested Tab, Enter accepts it.
      await expect.poll(() => byTestId(p, "incoming-popup").getAttribute("data-order-id")).toBe(second.id);
      for (let i = 0; i < 4; i += 1) {
        await p.clock.runFor(400);
        await p.keyboard.press(i % 2 === 0 ? "Tab" : "Enter");
      }
      expect(await movesSent(p)).toEqual([`accept_order ${first.id}`]);
      await p.clock.runFor(2 * HAND_PAUSE_MS);
      const acceptedToo = moved(second, "CONFIRMED");
      await script(p, "accept_order", { ok: acceptedToo, afterMs: 0, emit: [["orders:page", page([acceptedToo, accepted, ...live])]] });
      await p.keyboard.press("Tab");
      expect(await focusedId(p)).toBe("incoming-accept");
      await p.keyboard.press("Enter");
      await p.clock.runFor(50);
      expect(await movesSent(p)).toEqual([`accept_order ${first.id}`, `accept_order ${second.id}`]);
    });
  });

  // ---- a hand that aims, and one that rests ---------------------------------------------------

  /** The dashboard with two orders waiting in the pop-up, the first shown; the pointer somewhere. */
  async function twoWaiting(size: (typeof SIZES)[number]) {
    const live = evening();
    const p = await harness().open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    const first = arriving(1);
    const second = arriving(2);
    const accepted = [moved(first, "CONFIRMED"), moved(second, "CONFIRMED")];
    await script(p, "accept_order", {
      byArg: "orderId",
      cases: {
        [first.id]: { ok: accepted[0]!, afterMs: 0, emit: [["orders:page", page([second, accepted[0]!, ...live], [second.id])]] },
        [second.id]: { ok: accepted[1]!, afterMs: 0, emit: [["orders:page", page([accepted[1]!, accepted[0]!, ...live])]] },
      },
    });
    return { p, live, first, second };
  }

  const HANDS = [
    // The pointer lies away from accept as the order shows, and travels onto it 0.3 s later.
    { hand: "travelled onto accept after the order showed", aim: true, accepts: [0, 1, 1, 1, 1] },
    // The pointer lies where accept comes as the order shows.
    { hand: "resting where accept came", aim: false, accepts: [0, 0, 0, 0, 0] },
  ];

  describe(`a hand clicking accept every 0.6 s from 0.6 s, at ${size.width}×${size.height}`, () => {
    it.each(HANDS)("$hand", async ({ aim, accepts }) => {
      const { p, live, first, second } = await twoWaiting(size);
      // Where accept will be: measured on an order that is then answered elsewhere, and put aside.
      const probe = arriving(9);
      await script(p, "list_orders", { ok: page([probe, ...live]) });
      await emit(p, "orders:page", page([probe, ...live], [probe.id]));
      await byTestId(p, "incoming-accept").waitFor();
      const accept = at(await box(p, "incoming-accept"));
      const answered = moved(probe, "CONFIRMED");
      await script(p, "list_orders", { ok: page([answered, ...live]) });
      await emit(p, "orders:page", page([answered, ...live]));
      await byTestId(p, "incoming-gone").waitFor();
      await p.locator("[data-testid=incoming-popup][data-ready=true]").waitFor();
      await p.keyboard.press("Escape");
      await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
      // Away, or resting where accept is, as the order comes (once the page takes presses again).
      await p.waitForFunction(() => !document.body.hasAttribute("aria-disabled"));
      await p.mouse.move(aim ? 20 : accept[0], aim ? 20 : accept[1]);
      await script(p, "list_orders", { ok: page([second, first, answered, ...live]) });
      await holdClock(p);
      await emit(p, "orders:page", page([second, first, answered, ...live], [second.id, first.id]));
      await byTestId(p, "incoming-accept").waitFor();
      const taken: number[] = [];
      for (let t = 300; t <= 3_000; t += 300) {
        await p.clock.runFor(300);
        if (t === 300 && aim) await p.mouse.move(...accept, { steps: 8 });
        if (t % 600 !== 0) continue;
        await p.mouse.click(...accept);
        await p.clock.runFor(1);
        taken.push((await movesSent(p)).length);
      }
      expect(taken).toEqual(accepts);
      if (aim) expect(await movesSent(p)).toEqual([`accept_order ${first.id}`]);
      // The hand rests a pause, then clicks: a click of its own.
      await p.clock.runFor(HAND_PAUSE_MS);
      await p.mouse.click(...accept);
      await p.clock.runFor(1);
      expect((await movesSent(p)).length).toBe(accepts.at(-1)! + 1);
    });
  });

  // ---- an accept the platform answers late -----------------------------------------------------

  describe(`an accept the platform answers late, at ${size.width}×${size.height}`, () => {
    it("holds up no other order: the next one is accepted meanwhile, and the first says it is on its way", async () => {
      const { p, live, first, second } = await twoWaiting(size);
      const accepted = [moved(first, "CONFIRMED"), moved(second, "CONFIRMED")];
      await script(p, "accept_order", {
        byArg: "orderId",
        cases: {
          [first.id]: { ok: accepted[0]!, afterMs: 20_000 },
          [second.id]: { ok: accepted[1]!, afterMs: 0 },
        },
      });
      await script(p, "list_orders", { ok: page([second, first, ...live]) });
      await holdClock(p);
      await emit(p, "orders:page", page([second, first, ...live], [second.id, first.id]));
      const popup = byTestId(p, "incoming-popup");
      await popup.waitFor();
      await p.clock.runFor(HAND_PAUSE_MS);
      await byTestId(p, "incoming-accept").click();
      await p.clock.runFor(1);
      expect(await byTestId(p, "incoming-accept").textContent()).toBe("Yuborilmoqda…");
      await byTestId(p, "incoming-next").click();
      expect(await popup.getAttribute("data-order-id")).toBe(second.id);
      await p.clock.runFor(HAND_PAUSE_MS);
      await byTestId(p, "incoming-accept").click();
      await p.clock.runFor(1);
      expect(await movesSent(p)).toEqual([`accept_order ${first.id}`, `accept_order ${second.id}`]);
      // The first, shown again, is still on its way, and is not sent again.
      await script(p, "list_orders", { ok: page([accepted[1]!, first, ...live]) });
      await emit(p, "orders:page", page([accepted[1]!, first, ...live], [first.id]));
      await expect.poll(() => popup.getAttribute("data-order-id")).toBe(first.id);
      expect(await byTestId(p, "incoming-accept").textContent()).toBe("Yuborilmoqda…");
      await shot(p, "popup-late-accept-on-its-way");
      await p.clock.runFor(20_000);
      await popup.waitFor({ state: "detached" });
      expect(await movesSent(p)).toEqual([`accept_order ${first.id}`, `accept_order ${second.id}`]);
    });
  });
}
