// A cashier's keys and aim at rush hour, by real pointer and keys on the page's own clock. Keys
// already on their way as the new-order pop-up comes neither walk into it nor act in it; however
// it closed, keys after it act on nothing beneath until the cashier has moved the focus in sight,
// and a rested Tab goes on from where the focus was; after any held press a rested "Tab, Enter"
// accepts the order shown; a hand that travelled onto accept is held only until the order's own
// pause ends, while a hand resting where the order came is held as long as it goes on clicking;
// and an accept the platform answers late holds up no other order.

import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { HAND_PAUSE_MS, KEYS_AFTER_POPUP_MS } from "../src/lib/handPause";
import { at, box, deskScenario, evening, orderAnswers } from "./deskScenario";
import { SIZES, holdClock, shot, useHarness } from "./harness";
import { ARRIVING, PREPARING_PICKUP, order, page, type OrderPlan, type OrderRecord } from "./orders";
import { byTestId, emit, focusTakesKeys, pageTakesPresses, script } from "./steps";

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
/** An order waiting for an answer since before the desk started (so never offered in the pop-up). */
const WAITING: OrderPlan = {
  ...PREPARING,
  id: "QORN-7f3d03",
  orderNumber: "TV-104503",
  status: "PENDING",
  timeline: [{ status: "PENDING", actorKind: "CUSTOMER", minutesAgo: 5 }],
};

const TABS: Record<string, string> = { PENDING: "NEW", READY_FOR_PICKUP: "READY" };

/** The n-th order that arrives in a scenario. */
const arriving = (n: number) =>
  order({ ...ARRIVING, id: `QORN-7f3e${String(n).padStart(2, "0")}`, orderNumber: `TV-1046${String(n).padStart(2, "0")}` });

/** The orders screen with `plan`'s order open in the detail, the page's clock held. */
async function detailOf(size: (typeof SIZES)[number], plan: OrderPlan) {
  const live = [order(plan), ...evening()];
  const p = await harness().open({ ...deskScenario(live), get_order: orderAnswers(live) }, size);
  await byTestId(p, "nav-orders").click();
  await byTestId(p, `tab-${TABS[plan.status] ?? "PREPARING"}`).click();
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
  /** Where it lands once the pop-up has gone: the part of the page it was in. */
  landing: string;
  /** What an Enter there sends once the hand has rested. */
  enterSends: string[];
  /** Puts the focus where a Tab from the landing goes on from, when not where `put` puts it. */
  from?: (p: Page) => Promise<void>;
}

const card = (p: Page, plan: OrderPlan) => p.locator(`[data-testid=order-card][data-order-id="${plan.id}"]`);

/** Puts the focus on the control of this test id. */
const focusOn = (testId: string) => (p: Page) => byTestId(p, testId).focus();

const DETAIL = "order-detail";
const LIST = "orders-list";

const FOCUSES: Record<string, Focus> = {
  TAYYOR: { plan: PREPARING, put: focusOn("ready"), landing: DETAIL, enterSends: [`mark_order_ready ${PREPARING.id}`] },
  "MIJOZGA TOPSHIRILDI": { plan: READY, put: focusOn("hand-over"), landing: DETAIL, enterSends: [`hand_over_order ${READY.id}`] },
  "the order's card": { plan: PREPARING, put: (p) => card(p, PREPARING).focus(), landing: LIST, enterSends: [] },
  "Oshxona cheki": { plan: PREPARING, put: focusOn("print-kitchen"), landing: DETAIL, enterSends: [`print_begin ${PREPARING.id}`] },
  "Oshxona cheki of a waiting order": {
    plan: WAITING,
    put: focusOn("print-kitchen"),
    landing: DETAIL,
    enterSends: [`print_begin ${WAITING.id}`],
  },
  "the print box": { plan: PREPARING, put: focusOn("print-via-dialog"), landing: DETAIL, enterSends: [] },
  nothing: {
    plan: PREPARING,
    async put(p) {
      // As a click on the page's text leaves it (a locator waits for frames the held clock holds).
      await p.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      expect(await focusedId(p)).toBe("nothing");
    },
    // Near where the work is: the list's card, from which the next Tab goes on.
    landing: LIST,
    enterSends: [],
    from: (p) => card(p, PREPARING).focus(),
  },
};

interface Closing {
  /** Closes the pop-up over `fresh`; answers what the pop-up itself sent. */
  close(p: Page, live: OrderRecord[], fresh: OrderRecord): Promise<string[]>;
}

const moved = (fresh: OrderRecord, status: string) => ({ ...fresh, status, updatedAt: new Date(Date.now() + 60_000).toISOString() });

/** Clicks the middle of the (first) control of this test id, as a hand that looked, then went there. */
async function clickOn(p: Page, testId: string) {
  const found = await byTestId(p, testId).first().boundingBox();
  if (found === null) throw new Error(`${testId} is not on screen`);
  const target = at(found);
  await p.mouse.move(target[0] - 40, target[1] - 40);
  await p.mouse.click(...target);
}

/** The order `fresh` leaves by the customer's cancel; the pop-up says so. */
async function cancelledByCustomer(p: Page, live: OrderRecord[], fresh: OrderRecord) {
  const cancelled = { ...moved(fresh, "CANCELLED"), statusReason: "Mijoz fikridan qaytdi" };
  await script(p, "list_orders", { ok: page([cancelled, ...live]) });
  await emit(p, "orders:page", page([cancelled, ...live]));
  await byTestId(p, "incoming-gone").waitFor();
}

/** Answers accept (or reject) of `fresh` at once, with the list in which it has moved. */
const answers = (p: Page, live: OrderRecord[], fresh: OrderRecord, cmd: "accept_order" | "reject_order", status: string) => {
  const answer = moved(fresh, status);
  return script(p, cmd, { ok: answer, afterMs: 0, emit: [["orders:page", page([answer, ...live])]] });
};

const CLOSINGS: Record<string, Closing> = {
  "the last accept by a click": {
    async close(p, live, fresh) {
      await answers(p, live, fresh, "accept_order", "CONFIRMED");
      await clickOn(p, "incoming-accept");
      return [`accept_order ${fresh.id}`];
    },
  },
  "the last accept by keys": {
    async close(p, live, fresh) {
      await answers(p, live, fresh, "accept_order", "CONFIRMED");
      await p.keyboard.press("Tab");
      expect(await focusedId(p)).toBe("incoming-accept");
      await p.keyboard.press("Enter");
      return [`accept_order ${fresh.id}`];
    },
  },
  Escape: {
    async close(p) {
      await p.keyboard.press("Escape");
      return [];
    },
  },
  "Yopish by a click": {
    async close(p) {
      await clickOn(p, "incoming-close");
      return [];
    },
  },
  "a reject with a reason by keys": {
    async close(p, live, fresh) {
      await answers(p, live, fresh, "reject_order", "REJECTED");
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
  "its last order cancelled by the customer, then Escape": {
    async close(p, live, fresh) {
      await cancelledByCustomer(p, live, fresh);
      await p.clock.runFor(HAND_PAUSE_MS);
      await p.keyboard.press("Escape");
      return [];
    },
  },
  "the shown order cancelled under the reason dialog, then Yopish by a click": {
    async close(p, live, fresh) {
      await clickOn(p, "incoming-reject");
      await byTestId(p, "reject-dialog").waitFor();
      await p.clock.runFor(HAND_PAUSE_MS);
      await clickOn(p, "reject-reason");
      await cancelledByCustomer(p, live, fresh);
      await byTestId(p, "reject-dialog").waitFor({ state: "detached" });
      // The dialog gave the focus to the pop-up, which says why.
      expect(await focusedId(p)).toBe("incoming-popup");
      await p.clock.runFor(HAND_PAUSE_MS);
      await clickOn(p, "incoming-close");
      return [];
    },
  },
};

/** Keys after the close: an Enter, or a Tab and an Enter, so long after it. */
const AFTER: [string, number, [string, number][]][] = [
  ...[300, 500, 900, 1_200, 1_700, 2_500].map((ms): [string, number, [string, number][]] => ["Enter", ms, [["Enter", 0]]]),
  ...[500, 1_000, 1_600].flatMap((ms) =>
    [100, 350].map((then): [string, number, [string, number][]] => [
      `Tab, Enter ${then} ms later`,
      ms,
      [
        ["Tab", 0],
        ["Enter", then],
      ],
    ]),
  ),
];

/**
 * Keys after the pop-up has closed, at one window size, with each of `focuses` beneath: the big
 * table, its rows (the focus beneath) split among files side by side. One page per focus, on which
 * the pop-up comes and closes in each way, again and again.
 */
export function keysAfterClose(size: (typeof SIZES)[number], focuses: (keyof typeof FOCUSES)[]): void {
  describe(`keys meant for the pop-up once it has closed, at ${size.width}×${size.height}`, () => {
    it.each(focuses)(
      "with %s focused beneath, however it closed: no move, no print, no dialog, and after a rest Tab goes on from it",
      async (focusName) => {
        const focus = FOCUSES[focusName]!;
        const { p, live } = await detailOf(size, focus.plan);
        // Where a Tab from the focus goes, with the hand at rest.
        await (focus.from ?? focus.put)(p);
        await p.keyboard.press("Tab");
        const tabGoesTo = await focusedId(p);
        const sent: string[] = [];
        let arrived = 0;
        const closeBy = async (how: string) => {
          await focus.put(p);
          const fresh = arriving(arrived++);
          await arrive(p, live, fresh);
          await p.clock.runFor(HAND_PAUSE_MS);
          expect(await focusedId(p)).toBe("incoming-popup");
          sent.push(...(await CLOSINGS[how]!.close(p, live, fresh)));
          await p.clock.runFor(1);
          await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
          expect(await focusedId(p), `where the focus lands after ${how}`).toBe(focus.landing);
        };
        for (const how of Object.keys(CLOSINGS)) {
          for (const [n, [keys, ms, presses]] of AFTER.entries()) {
            await closeBy(how);
            let now = 1;
            for (const [key, later] of presses) {
              await p.clock.runFor(ms + later - now);
              now = ms + later;
              await p.keyboard.press(key);
            }
            await p.clock.runFor(50);
            const when = `closed by ${how}, ${keys} ${ms} ms after`;
            expect(await movesSent(p), when).toEqual(sent);
            expect(await p.locator("[role=dialog]").count(), `${when}: no dialog`).toBe(0);
            if (n === 3 && arrived === 4) await shot(p, `keys-after-close-${focusName.replace(/\W+/g, "-")}`);
            // The hand rests: the page takes keys again.
            await p.clock.runFor(KEYS_AFTER_POPUP_MS);
          }
          // After a rest, Tab goes on from where the focus was.
          await closeBy(how);
          await p.clock.runFor(KEYS_AFTER_POPUP_MS);
          await p.keyboard.press("Tab");
          expect(await focusedId(p), `a rested Tab after ${how}`).toBe(tabGoesTo);
        }
        // And the key is the focused control's once the cashier has put the focus there.
        await focus.put(p);
        await p.clock.resume();
        if (focusName === "nothing") await pageTakesPresses(p);
        else await focusTakesKeys(p);
        await p.keyboard.press("Enter");
        await expect.poll(() => movesSent(p)).toEqual([...sent, ...focus.enterSends]);
      },
      // Ninety-eight closings on one page: a loaded machine takes minutes.
      300_000,
    );
  });
}

/** The other scenarios at one window size: each size's run in a file of its own, the files side by side. */
export function rushKeyScenarios(size: (typeof SIZES)[number]): void {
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
      await pageTakesPresses(p);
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
