// Keys on a control nobody chose, when what moves under the hand is no key of the cashier's: a press
// that leaves the focus where a stray Tab put it (on the order list's or the detail's scroll bar),
// another device that moves the selected order on (the page gives the focus to the control that
// took the old one's place), or the desk's own act (TAYYOR marked ready gives the focus to MIJOZGA
// TOPSHIRILDI). At one window size, by real pointer and keys on the page's own clock, the browser
// drawing its scroll bars: nothing moves, prints, opens or switches, and each press is said; moved
// onto (Shift+Tab, Tab), a rested key acts.

import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { HAND_PAUSE_MS } from "../src/lib/handPause";
import { SHELL_TEXTS } from "../src/shell/texts";
import { detailOf, evening } from "./deskScenario";
import { installDriver, type Seen } from "./driver";
import { SIZES, shot, useHarness } from "./harness";
import { PREPARING_PICKUP, arriving, moved, order, page, type OrderPlan, type OrderRecord } from "./orders";

const harness = useHarness({ scrollBars: true });

afterEach(async () => {
  await harness().clock.resume();
});

/** A pickup order the kitchen prepares, with more on it than the detail shows at once. */
const LONG_PICKUP: OrderPlan = {
  ...PREPARING_PICKUP,
  items: Array.from({ length: 14 }, (_, n) => ({ name: `Lag'mon ${n + 1}`, quantity: 1, unitPrice: 32_000 })),
};
/** An order waiting for an answer since before the desk started (so never offered in the pop-up). */
const WAITING: OrderPlan = {
  ...LONG_PICKUP,
  id: "QORN-7f3d13",
  orderNumber: "TV-104513",
  status: "PENDING",
  timeline: [{ status: "PENDING", actorKind: "CUSTOMER", minutesAgo: 5 }],
};
/** More of the kitchen's orders than its list shows at once. */
const KITCHEN = Array.from({ length: 12 }, (_, n) =>
  order({ ...PREPARING_PICKUP, id: `QORN-7f3c${String(40 + n)}`, orderNumber: `TV-10444${String(n).padStart(2, "0")}` }),
);

const testId = (id: string) => `[data-testid="${id}"]`;

/** Runs the page's clock on by `ms`, then answers what is seen. */
const runThenSee = (p: Page, ms: number) =>
  p.evaluate(async (step) => {
    await window.__drive.run(step);
    return window.__drive.seen();
  }, ms);

/** What the status bar says of a key held on the control named `name`. */
const note = (kind: "chooseFirst" | "replaced" | "restFirst", name: string) => SHELL_TEXTS[`keys.${kind}`]!.replace("{control}", name);

/** The name the note gives the focused control: its text (a card's marked number). */
const focusedName = (p: Page) =>
  p.evaluate(() => {
    const e = document.activeElement;
    return ((e?.querySelector("[data-note-name]") ?? e)?.textContent ?? "").replace(/\s+/g, " ").trim();
  });

/**
 * The order's detail open with the focus on `on` (put there as the cashier's own move), an order
 * comes over it and a click accepts it; a Tab meant for the pop-up, 0.3 s after the close, takes
 * the focus on from there. Answers the page, the orders, what the close sent, and what the stray
 * Tab reached.
 */
async function strayTabAfterClose(size: (typeof SIZES)[number], plan: OrderPlan, on: string) {
  const { p, live } = await detailOf(harness(), size, plan, { before: installDriver, others: [...KITCHEN, ...evening()] });
  const fresh = arriving(0);
  const accepted = moved(fresh, "CONFIRMED");
  await p.evaluate(
    async ([ms, selector, list, withNew, answer, after]) => {
      const d = window.__drive;
      await d.run(ms);
      d.focus(selector);
      await d.run(ms);
      window.__e2e.script("list_orders", { ok: list });
      window.__e2e.script("accept_order", { ok: answer, afterMs: 0, emit: [["orders:page", after]] });
      window.__e2e.emit("orders:page", withNew);
      await d.drawn("[data-testid=incoming-popup]");
      await d.run(ms);
    },
    [HAND_PAUSE_MS, testId(on), page([fresh, ...live]), page([fresh, ...live], [fresh.id]), accepted, page([accepted, ...live])] as const,
  );
  const [x, y] = await p.evaluate((selector) => window.__drive.middle(selector), testId("incoming-accept"));
  await p.mouse.move(x - 40, y - 40);
  await p.mouse.click(x, y);
  await p.evaluate(async () => {
    await window.__drive.run(1);
    await window.__drive.drawn("[data-testid=incoming-popup]", false);
    await window.__drive.run(299);
  });
  await p.keyboard.press("Tab");
  const reached = (await runThenSee(p, 0)).focused;
  return { p, live, sent: [`accept_order ${fresh.id}`], reached };
}

/** Nothing moved, printed or opened, and each of the `times` keys pressed on the control with the test id `on` was said. */
async function heldAndSaid(p: Page, seen: Seen, sent: string[], on: string, kind: "chooseFirst" | "replaced", times: number, when: string) {
  expect(seen.moves, `${when}: no move, no print`).toEqual(sent);
  expect([seen.dialogs, seen.acted], `${when}: no dialog, no key acted`).toEqual([0, []]);
  expect([seen.focused, seen.said], `${when}: the focus, and what is said`).toEqual([
    on,
    Array(times).fill(note(kind, await focusedName(p))),
  ]);
}

/** Shift+Tab, Tab back onto the control with the test id `on`; once the hand has rested, `key` is its own. */
async function chooseAndPress(p: Page, on: string, key: string, when: string): Promise<Seen> {
  for (const k of ["Shift+Tab", "Tab"]) {
    await p.keyboard.press(k);
    await runThenSee(p, 100);
  }
  expect((await runThenSee(p, HAND_PAUSE_MS)).focused, `${when}: Shift+Tab, Tab back`).toBe(on);
  await p.keyboard.press(key);
  return runThenSee(p, 50);
}

/** The order's record as another device left it: moved to `status`, the list and the detail read again. */
async function movedElsewhere(p: Page, live: OrderRecord[], plan: OrderPlan, status: string) {
  const record = live.find((o) => o.id === plan.id)!;
  const left = { ...moved(record, status), statusReason: status === "CANCELLED" ? "Mijoz fikridan qaytdi" : null };
  const list = page([left, ...live.filter((o) => o.id !== plan.id)]);
  await p.evaluate(
    ([l, o]) => {
      window.__e2e.script("list_orders", { ok: l });
      window.__e2e.script("get_order", { ok: o });
      window.__e2e.emit("orders:page", l);
    },
    [list, left] as const,
  );
}

export function movedUnder(size: (typeof SIZES)[number]): void {
  describe(`a control nobody chose, when something other than the cashier's keys moves, at ${size.width}×${size.height}`, () => {
    it.each(["orders-list", "order-detail-scroll"])(
      "a stray Tab, then a press on the scroll bar of %s, then Enter twice: nothing acts, each is said; moved onto, a rested Enter acts",
      async (scroller) => {
        const { p, sent, reached } = await strayTabAfterClose(size, LONG_PICKUP, "ready");
        expect(reached, "the stray Tab goes on from TAYYOR").toBe("cancel");
        // At +1.5 s the hand takes the list's (or the detail's) scroll bar and drags it, to look.
        await runThenSee(p, 1_200);
        const bar = await p.evaluate((selector) => {
          const e = document.querySelector<HTMLElement>(selector)!;
          const r = e.getBoundingClientRect();
          return { x: r.right - (e.offsetWidth - e.clientWidth) / 2, y: r.top + 40, width: e.offsetWidth - e.clientWidth };
        }, testId(scroller));
        expect(bar.width, `${scroller} draws a scroll bar`).toBeGreaterThan(0);
        await p.mouse.move(bar.x, bar.y);
        await p.mouse.down();
        await p.mouse.move(bar.x, bar.y + 60, { steps: 4 });
        await p.mouse.up();
        const scrolled = await p.evaluate((selector) => document.querySelector(selector)!.scrollTop, testId(scroller));
        expect(scrolled, `the press on ${scroller}'s scroll bar scrolled it`).toBeGreaterThan(0);
        await runThenSee(p, 1_000);
        await p.keyboard.press("Enter");
        const first = await runThenSee(p, 1_300);
        await p.keyboard.press("Enter");
        const seen = await runThenSee(p, 50);
        const both = { ...seen, said: [...first.said, ...seen.said], acted: [...first.acted, ...seen.acted] };
        await heldAndSaid(p, both, sent, "cancel", "chooseFirst", 2, `a press on ${scroller}'s scroll bar`);
        if (scroller === "orders-list") await shot(p, "keys-scroll-bar-press-held");
        const chosen = await chooseAndPress(p, "cancel", "Enter", `after the press on ${scroller}'s scroll bar`);
        expect([chosen.dialogs, chosen.acted], "moved onto, a rested Enter opens the cancel's question").toEqual([1, ["Enter cancel"]]);
      },
    );

    it.each([
      { move: "readies", plan: LONG_PICKUP, status: "READY_FOR_PICKUP", from: "print-via-dialog", stray: "ready", then: "hand-over" },
      { move: "accepts", plan: WAITING, status: "CONFIRMED", from: "print-via-dialog", stray: "accept", then: "ready" },
      { move: "cancels", plan: LONG_PICKUP, status: "CANCELLED", from: "print-via-dialog", stray: "ready", then: "order-card" },
    ])(
      "a stray Tab, then another device $move the selected order, then Enter: nothing acts, it is said",
      async ({ plan, status, from, stray, then }) => {
        const { p, live, sent, reached } = await strayTabAfterClose(size, plan, from);
        expect(reached, "the stray Tab reaches the order's step").toBe(stray);
        // At +1.5 s another device moves the order on: the page gives the focus to what took the step's place.
        await runThenSee(p, 1_200);
        await movedElsewhere(p, live, plan, status);
        await runThenSee(p, 100);
        await p.evaluate((selector) => window.__drive.drawn(`${selector}:focus`), testId(then));
        await runThenSee(p, 1_400);
        await p.keyboard.press("Enter");
        const seen = await runThenSee(p, 50);
        await heldAndSaid(p, seen, sent, then, "chooseFirst", 1, `another device ${status}`);
        await shot(p, `keys-another-device-${status.toLowerCase()}-held`);
      },
    );

    it("TAYYOR marked ready by a deliberate Enter, then Enter again 1.3 s later: the order is not handed over, and the press is said", async () => {
      const { p, live } = await detailOf(harness(), size, LONG_PICKUP, { before: installDriver, others: [...KITCHEN, ...evening()] });
      const record = live.find((o) => o.id === LONG_PICKUP.id)!;
      const ready = moved(record, "READY_FOR_PICKUP");
      const after = page([ready, ...live.filter((o) => o.id !== record.id)]);
      await p.evaluate(
        ([answer, list, handed]) => {
          window.__e2e.script("mark_order_ready", { ok: answer, emit: [["orders:page", list]] });
          window.__e2e.script("hand_over_order", { ok: handed });
          window.__e2e.script("list_orders", { ok: list });
          window.__e2e.script("get_order", { ok: answer });
          window.__drive.focus('[data-testid="print-via-dialog"]');
        },
        [ready, after, moved(ready, "DELIVERED")] as const,
      );
      await p.keyboard.press("Tab");
      expect((await runThenSee(p, HAND_PAUSE_MS)).focused, "Tab onto TAYYOR").toBe("ready");
      await p.keyboard.press("Enter");
      await runThenSee(p, 100);
      await p.evaluate(() => window.__drive.drawn('[data-testid="hand-over"]:focus'));
      await runThenSee(p, 1_300);
      await p.keyboard.press("Enter");
      const seen = await runThenSee(p, 50);
      await heldAndSaid(p, seen, [`mark_order_ready ${record.id}`], "hand-over", "replaced", 1, "Enter again after the ready");
      await shot(p, "keys-next-step-held");
      const chosen = await chooseAndPress(p, "hand-over", "Enter", "after the ready");
      expect(chosen.moves, "moved onto, a rested Enter hands the order over").toEqual([
        `mark_order_ready ${record.id}`,
        `hand_over_order ${record.id}`,
      ]);
    });
  });
}
