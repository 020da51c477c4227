// A cashier's keys and aim at rush hour, by real pointer and keys on the page's own clock. Keys
// already on their way as the new-order pop-up comes neither walk into it nor act in it; after any
// held press a rested "Tab, Enter" accepts the order shown; a pop-up that shows just after a close
// by keys takes a rested "Tab, Enter"; a hand that travelled onto accept is held only until the
// order's own pause ends, while a hand resting where the order came is held as long as it goes on
// clicking; and an accept the platform answers late holds up no other order. The keys after the
// pop-up has closed are a table of their own (keysAfterClose.ts).

import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { HAND_PAUSE_MS } from "../src/lib/handPause";
import { at, box, deskScenario, detailOf, evening } from "./deskScenario";
import { installDriver } from "./driver";
import { SIZES, holdClock, shot, useHarness } from "./harness";
import { PREPARING_PICKUP, arriving, moved, page, type OrderRecord } from "./orders";
import { byTestId, emit, focusByHand, pageTakesPresses, script } from "./steps";

const harness = useHarness();

afterEach(async () => {
  await harness().clock.resume();
});

/** What moved an order or printed, as the page asked the native side for it. */
const movesSent = (p: Page) => p.evaluate(() => window.__drive.seen().moves);

/** The test id (else the tag) of what has the focus, or "nothing". */
const focusedId = (p: Page) => p.evaluate(() => window.__drive.seen().focused);

const card = (p: Page) => p.locator(`[data-testid=order-card][data-order-id="${PREPARING_PICKUP.id}"]`);

/** An order newly waits: the native side's announcement, and the list that holds it. */
async function arrive(p: Page, live: OrderRecord[], fresh: OrderRecord) {
  await script(p, "list_orders", { ok: page([fresh, ...live]) });
  await emit(p, "orders:new", { orderIds: [fresh.id], soundPlayed: true });
  await emit(p, "orders:page", page([fresh, ...live], [fresh.id]));
  await byTestId(p, "incoming-popup").waitFor();
}

/** The other scenarios at one window size: each size's run in a file of its own, the files side by side. */
export function rushKeyScenarios(size: (typeof SIZES)[number]): void {
  // ---- keys already on their way as the pop-up comes --------------------------------------------

  /** A run of Tabs on the orders screen, `every` ms apart, the first before the pop-up comes; then Enter at 1.9 s. */
  const RUNS = [1, 2, 4].flatMap((tabs) => [300, 450, 800].map((every) => [tabs, every] as const));

  describe(`keys already on their way as the pop-up comes, at ${size.width}×${size.height}`, () => {
    it("neither walk into it nor act in it; it takes the keyboard once they rest", async () => {
      const { p, live } = await detailOf(harness(), size, PREPARING_PICKUP, { before: installDriver });
      const accepted: string[] = [];
      for (const [n, [tabs, every]] of RUNS.entries()) {
        await focusByHand(card(p));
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

  // ---- the next pop-up just after a close by keys ----------------------------------------------

  describe(`a pop-up that shows 0.5 s after one closed by keys, at ${size.width}×${size.height}`, () => {
    it("says a key it kept there, and a rested Tab, Enter 1.5 s after it showed accepts it", async () => {
      const { p, live } = await detailOf(harness(), size, PREPARING_PICKUP, { before: installDriver });
      await focusByHand(card(p));
      const [first, second, third] = [arriving(1), arriving(2), arriving(3)];
      const acceptsAndLeaves = async (fresh: OrderRecord, next: OrderRecord[]) => {
        const answer = moved(fresh, "CONFIRMED");
        live.unshift(answer);
        await script(p, "accept_order", { ok: answer, afterMs: 0, emit: [["orders:page", page([...next, ...live])]] });
      };
      await arrive(p, live, first);
      await p.clock.runFor(HAND_PAUSE_MS);
      // Accepted by keys; the next order comes 0.5 s after the close.
      await acceptsAndLeaves(first, []);
      await p.keyboard.press("Tab");
      await p.keyboard.press("Enter");
      await p.clock.runFor(1);
      await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
      await p.clock.runFor(500);
      await arrive(p, live, second);
      // A rested Tab, Enter 1.5 s after it showed: accepted.
      await p.clock.runFor(1_500);
      await acceptsAndLeaves(second, []);
      await p.keyboard.press("Tab");
      expect(await focusedId(p)).toBe("incoming-accept");
      await p.clock.runFor(100);
      await p.keyboard.press("Enter");
      await p.clock.runFor(1);
      expect(await movesSent(p)).toEqual([`accept_order ${first.id}`, `accept_order ${second.id}`]);
      await byTestId(p, "incoming-popup").waitFor({ state: "detached" });

      // The next 0.5 s after that close: a Tab at once is kept from beneath and said in the pop-up.
      await p.clock.runFor(500);
      await arrive(p, live, third);
      const beneath = await focusedId(p);
      await p.clock.runFor(300);
      await p.keyboard.press("Tab");
      expect(await focusedId(p)).toBe(beneath);
      expect(await byTestId(p, "incoming-held").textContent()).toBe("Bir soniya kuting — buyurtma hozirgina ko'rsatildi.");
      await shot(p, "popup-key-kept-said");
      // Once the keys have rested it has the keyboard, and a rested Tab, Enter accepts it.
      await p.clock.runFor(1_400);
      expect(await focusedId(p)).toBe("incoming-popup");
      await acceptsAndLeaves(third, []);
      await p.keyboard.press("Tab");
      await p.clock.runFor(100);
      await p.keyboard.press("Enter");
      await p.clock.runFor(1);
      expect(await movesSent(p)).toEqual([first, second, third].map((o) => `accept_order ${o.id}`));
    });
  });

  // ---- a cashier who keeps moving after a close ------------------------------------------------

  describe(`Tab tapped every second after the pop-up closed, at ${size.width}×${size.height}`, () => {
    it("moves the focus, drawn, at each Tab from the first", async () => {
      const { p, live } = await detailOf(harness(), size, PREPARING_PICKUP, { before: installDriver });
      await focusByHand(byTestId(p, "ready"));
      const fresh = arriving(1);
      await arrive(p, live, fresh);
      await p.clock.runFor(HAND_PAUSE_MS);
      await p.keyboard.press("Escape");
      await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
      expect(await focusedId(p)).toBe("order-detail");
      const seen: string[] = [];
      for (let i = 0; i < 6; i += 1) {
        await p.clock.runFor(1_000);
        await p.keyboard.press("Tab");
        seen.push(await focusedId(p));
      }
      // From TAYYOR on: each Tab reached a control of its own, the first at once.
      expect(seen[0]).toBe("cancel");
      expect(new Set(seen.slice(0, 2)).size).toBe(2);
      expect(seen).not.toContain("order-detail");
      expect(await p.evaluate(() => document.documentElement.dataset["focusBy"])).toBe("keyboard");
      expect(await movesSent(p)).toEqual([]);
    });
  });

  // ---- held presses, then a rested Tab, Enter --------------------------------------------------

  describe(`presses the pause held, at ${size.width}×${size.height}`, () => {
    it("leave the focus where a rested Tab, Enter accepts the order shown, and say why they did nothing", async () => {
      const { p, live } = await detailOf(harness(), size, PREPARING_PICKUP, { before: installDriver });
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
    const p = await harness().open(deskScenario(live), size, installDriver);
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
