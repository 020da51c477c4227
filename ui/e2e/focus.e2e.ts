// Working from the keyboard after the mouse was used: every control the
// keyboard moves the focus to shows the ring, and an order's actions are a few
// keys away from its card. The pop-up's first Tab stop is accept whatever its
// queue, its order can be read to the end by keys, a key meant for it never acts
// on the screen beneath once it closes, and after an action the focus goes on
// to the order's next step, or to the list.

import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { HAND_PAUSE_MS } from "../src/lib/handPause";
import { arrive, deskScenario, evening, orderAnswers } from "./deskScenario";
import { SIZES, holdClock, shot, useHarness } from "./harness";
import { ARRIVING, PREPARING_PICKUP, eveningOrders, order, page } from "./orders";
import { byTestId, calls, emit, focusByHand, script } from "./steps";

const harness = useHarness();

afterEach(async () => {
  await harness().clock.resume();
});

/** The focused element (a reason's text, else its test id, else its text) and whether it draws the focus ring. */
const focused = (p: Page) =>
  p.evaluate(() => {
    const active = document.activeElement as HTMLElement | null;
    if (!active || active === document.body) return { name: "nothing", ring: false };
    const style = getComputedStyle(active);
    return {
      name:
        (active.getAttribute("role") === "radio" ? null : active.getAttribute("data-testid")) ??
        active.textContent?.trim() ??
        active.tagName,
      ring: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2,
    };
  });

/** Presses the key, then expects the focus to show its ring wherever it went. */
async function pressAndSee(p: Page, key: string) {
  await p.keyboard.press(key);
  const now = await focused(p);
  expect(now.ring, `${key} to ${now.name}`).toBe(true);
  return now.name;
}

// Thirty orders the kitchen prepares, so Tab has many cards to walk past.
const preparing = () => {
  const plans = eveningOrders();
  return Array.from({ length: 30 }, (_, i) =>
    order({
      ...plans[i % plans.length]!,
      id: `QORN-prep${String(i).padStart(2, "0")}`,
      orderNumber: `TV-2000${String(i).padStart(2, "0")}`,
      status: "CONFIRMED",
      readyMinutesAgo: undefined,
      courier: undefined,
      ageMinutes: 1 + i,
      timeline: [{ status: "CONFIRMED", actorKind: "RESTAURANT", minutesAgo: i }],
    }),
  );
};

describe.each(SIZES)("the keyboard after the mouse, at $width×$height", (size) => {
  it("shows the ring on each of the pop-up's controls that Tab reaches", async () => {
    const live = evening();
    const p = await harness().open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    await arrive(p, live, order(ARRIVING));
    const popup = byTestId(p, "incoming-popup");
    await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");

    await byTestId(p, "incoming-number").click();
    const reached = [];
    for (let i = 0; i < 4; i += 1) reached.push(await pressAndSee(p, "Tab"));
    expect(reached).toEqual(["incoming-accept", "incoming-reject", "incoming-details", "incoming-close"]);
    await shot(p, "focus-popup-after-mouse");

    // A button pressed with the mouse and the reason dialog it opens, on its reasons: the arrows move among them.
    await byTestId(p, "incoming-reject").click();
    await byTestId(p, "reject-dialog").waitFor();
    expect((await focused(p)).name).toBe("Taom tugagan");
    expect(await pressAndSee(p, "ArrowDown")).toBe("Restoran band — buyurtma ko'p");
    expect(await p.getByRole("radio", { checked: true }).textContent()).toBe("Restoran band — buyurtma ko'p");
    expect(await pressAndSee(p, "ArrowUp")).toBe("Taom tugagan");
    expect(await pressAndSee(p, "ArrowUp")).toBe("Boshqa sabab");
    expect(await p.getByRole("radio", { checked: true }).textContent()).toBe("Boshqa sabab");
    // The reasons are one stop: Tab goes on to the dialog's buttons.
    expect(await pressAndSee(p, "Tab")).toBe("Orqaga");
    await shot(p, "focus-reason-dialog");
  });

  it("reaches an order's actions from its card in a few keys, and walks the cards with the arrows", async () => {
    const orders = preparing();
    const p = await harness().open({ ...deskScenario(orders), list_orders: { ok: page(orders) } }, size);
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-PREPARING").click();
    const card = (id: string) => p.locator(`[data-testid=order-card][data-order-id="${id}"]`);
    await card("QORN-prep00").click();
    await byTestId(p, "timeline-entry").first().waitFor();

    const path = [];
    for (let i = 0; i < 8 && path.at(-1) !== "ready"; i += 1) path.push(await pressAndSee(p, "Tab"));
    expect(path.at(-1), path.join(" → ")).toBe("ready");
    expect(path.length, path.join(" → ")).toBeLessThanOrEqual(6);
    await shot(p, "focus-detail-actions");

    // Back to the list, one stop away from the detail, and down it with the arrows.
    await focusByHand(card("QORN-prep00"));
    expect(await pressAndSee(p, "ArrowDown")).toBe("order-card");
    await expect.poll(() => byTestId(p, "order-detail").getAttribute("data-order-id")).toBe("QORN-prep01");
    expect(await p.evaluate(() => document.activeElement?.getAttribute("data-order-id"))).toBe("QORN-prep01");
    await pressAndSee(p, "End");
    await expect.poll(() => byTestId(p, "order-detail").getAttribute("data-order-id")).toBe("QORN-prep29");
    expect(await p.evaluate(() => document.activeElement?.getAttribute("data-order-id"))).toBe("QORN-prep29");
    await shot(p, "focus-list-end");
    // From the last card, Shift+Tab leaves the list at once.
    expect(await pressAndSee(p, "Shift+Tab")).not.toBe("order-card");
  });
});

const ACTION_COMMANDS = ["accept_order", "reject_order", "mark_order_ready", "cancel_order", "hand_over_order", "retry_courier_search"];

/** The order actions the page sent, in order. */
const actionsSent = (p: Page) =>
  p.evaluate((names) => window.__e2e.calls.filter((c) => names.includes(c.cmd)).map((c) => c.cmd), ACTION_COMMANDS);

/** The test id of the focused element, or "nothing". */
const focusedId = (p: Page) =>
  p.evaluate(
    () =>
      document.activeElement?.getAttribute("data-testid") ??
      (document.activeElement === document.body ? "nothing" : (document.activeElement?.tagName ?? "nothing")),
  );

/** Orders waiting, newest first as the native side lists them. */
const waitingOrders = (n: number) =>
  Array.from({ length: n }, (_, i) => order({ ...ARRIVING, id: `QORN-7f3c0${n - i}`, orderNumber: `TV-10440${n - i}`, ageMinutes: n - i }));

describe.each(SIZES)("the new-order pop-up from the keyboard, at $width×$height", (size) => {
  it("stops first at accept, whatever the queue and the order's place in it", async () => {
    const live = evening();
    const p = await harness().open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    const reached: string[] = [];
    for (const n of [1, 2, 3]) {
      const waiting = waitingOrders(n);
      await script(p, "list_orders", { ok: page([...waiting, ...live]) });
      await emit(
        p,
        "orders:page",
        page(
          [...waiting, ...live],
          waiting.map((o) => o.id),
        ),
      );
      if (n > 1) await expect.poll(() => byTestId(p, "incoming-position").textContent()).toMatch(new RegExp(`/ ${n}$`));
      for (let at = 0; at < n; at += 1) {
        // The order at its place, as the arrows bring it (to the first, then on): each order shown
        // takes the focus to the pop-up.
        if (n > 1) {
          for (let back = 0; back < n; back += 1) await p.keyboard.press("ArrowLeft");
          await p.keyboard.press("ArrowRight");
          if (at === 0) await p.keyboard.press("ArrowLeft");
          for (let on = 1; on < at; on += 1) await p.keyboard.press("ArrowRight");
          await expect.poll(() => byTestId(p, "incoming-position").textContent()).toBe(`${at + 1} / ${n}`);
        }
        await expect.poll(() => focusedId(p)).toBe("incoming-popup");
        await p.keyboard.press("Tab");
        reached.push(`${n}:${at + 1} ${await focusedId(p)}`);
      }
    }
    expect(reached).toEqual(["1:1", "2:1", "2:2", "3:1", "3:2", "3:3"].map((place) => `${place} incoming-accept`));
    await shot(p, "focus-popup-first-stop");
  });

  it("reads a long order to its end by keys within its own Tab cycle, and nothing there accepts", async () => {
    const live = evening();
    const p = await harness().open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    const long = order({
      ...ARRIVING,
      items: Array.from({ length: 24 }, (_, i) => ({ name: `Taom ${i + 1}`, quantity: 1, unitPrice: 12_000 })),
    });
    await arrive(p, live, long);
    const popup = byTestId(p, "incoming-popup");
    await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");
    const stops = [];
    for (let i = 0; i < 6; i += 1) {
      await p.keyboard.press("Tab");
      stops.push(await focusedId(p));
    }
    expect(stops).toEqual([
      "incoming-accept",
      "incoming-reject",
      "incoming-details",
      "incoming-close",
      "incoming-scroll",
      "incoming-accept",
    ]);
    await p.keyboard.press("Shift+Tab");
    expect(await focusedId(p)).toBe("incoming-scroll");
    await p.keyboard.press("End");
    const note = byTestId(p, "incoming-note");
    await expect
      .poll(() =>
        p.evaluate(() => {
          const box = document.querySelector("[data-testid=incoming-scroll]")!.getBoundingClientRect();
          const end = document.querySelector("[data-testid=incoming-note]")!.getBoundingClientRect();
          return end.bottom <= box.bottom + 1 && end.top >= box.top;
        }),
      )
      .toBe(true);
    expect(await note.isVisible()).toBe(true);
    await shot(p, "focus-popup-read-to-the-end");
    await p.keyboard.press("Enter");
    await p.keyboard.press("Space");
    await p.keyboard.press("Home");
    expect(await actionsSent(p)).toEqual([]);
    expect(await popup.getAttribute("data-order-id")).toBe(ARRIVING.id);
  });
});

// ---- a key meant for the pop-up, after it has closed ------------------------------------------

interface Focus {
  /** Puts the focus where it is while the order arrives. */
  put(p: Page): Promise<void>;
  /** Where the focus lands once the pop-up has closed: the part of the page it was in, where no key acts. */
  landing: string;
  /** Where an arrow key puts it back, and what an Enter there sends once the hand has rested. */
  back: string;
  enterSends: string[];
}

const FOCUSES: Record<string, Focus> = {
  "the detail's TAYYOR": {
    async put(p) {
      for (let i = 0; i < 10 && (await focusedId(p)) !== "ready"; i += 1) await p.keyboard.press("Tab");
      expect(await focusedId(p)).toBe("ready");
    },
    landing: "order-detail",
    back: "ready",
    enterSends: ["mark_order_ready"],
  },
  "the order's card": {
    put: async (p) => expect(await focusedId(p)).toBe("order-card"),
    landing: "orders-list",
    back: "order-card",
    enterSends: [],
  },
  nothing: {
    async put(p) {
      await byTestId(p, "orders-subtitle").click();
      expect(await focusedId(p)).toBe("nothing");
    },
    // Near where the work is: the list's card, so that the next key goes on from the orders.
    landing: "orders-list",
    back: "order-card",
    enterSends: [],
  },
};

interface Closing {
  /** Closes the pop-up (the page's clock held), after anything it says on its way. */
  close(p: Page, live: ReturnType<typeof evening>): Promise<void>;
  /** What the pop-up itself sent. */
  sent: string[];
}

const waitReady = (p: Page) =>
  expect.poll(() => byTestId(p, "incoming-popup").getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");

/** The order shown leaves by another hand; the pop-up says so, and a key meant for it there does nothing. */
async function leavesBy(p: Page, live: ReturnType<typeof evening>, status: string) {
  const left = order({ ...ARRIVING, status, updatedMinutesAgo: -0.1 });
  await script(p, "list_orders", { ok: page([left, ...live]) });
  await emit(p, "orders:page", page([left, ...live]));
  await byTestId(p, "incoming-gone").waitFor();
  await p.keyboard.press("Enter");
  await p.clock.runFor(HAND_PAUSE_MS);
}

// The pop-up closed by the keys, at more moments and over more of the screen beneath: rushKeys.ts.
const CLOSINGS: Record<string, Closing> = {
  "an accept elsewhere, then Yopish clicked": {
    sent: [],
    async close(p, live) {
      await leavesBy(p, live, "CONFIRMED");
      const close = (await byTestId(p, "incoming-close").boundingBox())!;
      await p.mouse.click(close.x + close.width / 2, close.y + close.height / 2);
    },
  },
};

const CLOSE_CASES = Object.keys(CLOSINGS).flatMap((how) => Object.keys(FOCUSES).map((focus) => [how, focus] as const));

describe.each(SIZES)("a key meant for the pop-up, once it has closed, at $width×$height", (size) => {
  it.each(CLOSE_CASES)("closed by %s with %s focused beneath: an Enter within the pause sends nothing", async (how, focusName) => {
    const closing = CLOSINGS[how]!;
    const focus = FOCUSES[focusName]!;
    const live = [order(PREPARING_PICKUP), ...evening()];
    const p = await harness().open(deskScenario(live), size);
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-PREPARING").click();
    await p.locator(`[data-testid=order-card][data-order-id="${PREPARING_PICKUP.id}"]`).click();
    await byTestId(p, "timeline-entry").first().waitFor();
    await script(p, "mark_order_ready", {
      ok: order({ ...PREPARING_PICKUP, status: "READY_FOR_PICKUP", readyMinutesAgo: 0, updatedMinutesAgo: -0.1 }),
    });
    await focus.put(p);

    await arrive(p, live, order(ARRIVING));
    await waitReady(p);
    expect(await focusedId(p)).toBe("incoming-popup");
    await holdClock(p);
    await closing.close(p, live);
    await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
    await p.clock.runFor(1);
    expect(await focusedId(p)).toBe(focus.landing);

    // Enters meant for the pop-up, 0.3 s and 0.9 s after it went.
    await p.clock.runFor(300);
    await p.keyboard.press("Enter");
    await p.clock.runFor(600);
    await p.keyboard.press("Enter");
    await p.clock.runFor(50);
    expect(await actionsSent(p)).toEqual(closing.sent);

    // Once the hand has rested an Enter there still acts on nothing, and says so; an arrow puts
    // the focus back in sight, and once the keys have rested there the key is the control's.
    await p.clock.runFor(2 * HAND_PAUSE_MS);
    await p.keyboard.press("Enter");
    await p.clock.runFor(50);
    expect(await actionsSent(p)).toEqual(closing.sent);
    await byTestId(p, "key-note").waitFor();
    await p.keyboard.press("ArrowUp");
    expect(await focusedId(p)).toBe(focus.back);
    await p.keyboard.press("Enter");
    await p.clock.runFor(50);
    expect(await actionsSent(p)).toEqual(closing.sent);
    await p.clock.runFor(HAND_PAUSE_MS);
    await p.keyboard.press("Enter");
    await p.clock.runFor(50);
    expect(await actionsSent(p)).toEqual([...closing.sent, ...focus.enterSends]);
  });
});

// ---- the focus after an order's action -----------------------------------------------------

describe.each(SIZES)("the focus after an order's action, at $width×$height", (size) => {
  it("goes on to the next step, and to the list when none is left, where the next Tab stays with the work", async () => {
    const readied = order({ ...PREPARING_PICKUP, status: "READY_FOR_PICKUP", readyMinutesAgo: 0, updatedMinutesAgo: -0.1 });
    const handed = order({ ...PREPARING_PICKUP, status: "DELIVERED", readyMinutesAgo: 0, updatedMinutesAgo: -0.2 });
    const rest = evening();
    const live = [order(PREPARING_PICKUP), ...rest];
    const p = await harness().open({ ...deskScenario(live), get_order: orderAnswers(live) }, size);
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-PREPARING").click();
    await p.locator(`[data-testid=order-card][data-order-id="${PREPARING_PICKUP.id}"]`).click();
    await byTestId(p, "timeline-entry").first().waitFor();
    await FOCUSES["the detail's TAYYOR"]!.put(p);
    await script(p, "mark_order_ready", { ok: readied, emit: [["orders:page", page([readied, ...rest])]] });
    await script(p, "hand_over_order", { ok: handed, emit: [["orders:page", page([handed, ...rest])]] });
    await script(p, "get_order", orderAnswers([readied, ...rest]));

    await holdClock(p);
    await p.keyboard.press("Enter");
    await p.clock.runFor(50);
    expect(await focusedId(p)).toBe("hand-over");
    // The page put the hand-over there, in TAYYOR's place: nobody chose it, and the same hand's
    // Enter, at once or a pause later, is held and said. Moved onto (Shift+Tab, Tab), it hands the
    // order over: two choices, not two Enters.
    for (const wait of [50, HAND_PAUSE_MS]) {
      await p.clock.runFor(wait);
      await p.keyboard.press("Enter");
      await p.clock.runFor(50);
      expect(await actionsSent(p), `an Enter ${wait} ms later`).toEqual(["mark_order_ready"]);
      expect(await byTestId(p, "key-note").textContent()).toContain("o'rniga keldi");
    }
    await shot(p, "focus-next-step-after-ready");
    await script(p, "get_order", orderAnswers([handed, ...rest]));
    await p.keyboard.press("Shift+Tab");
    await p.keyboard.press("Tab");
    expect(await focusedId(p)).toBe("hand-over");
    await p.keyboard.press("Enter");
    await p.clock.runFor(50);
    expect(await actionsSent(p)).toEqual(["mark_order_ready", "hand_over_order"]);
    // Nothing left to do with it: the focus is in the list, and Tab goes on to the detail beside it.
    expect(await focusedId(p)).toBe("order-card");
    await p.keyboard.press("Tab");
    expect(await p.evaluate(() => document.activeElement?.closest("[data-testid=order-detail]") !== null)).toBe(true);
    await shot(p, "focus-list-after-hand-over");
  });
});

// ---- a reason dialog whose order leaves -----------------------------------------------------

describe.each(SIZES)("the detail's reason dialog whose order the customer cancels, at $width×$height", (size) => {
  it("closes and lands the focus, drawn, on the detail, never on another order; Tab, Enter after it move nothing", async () => {
    const waiting = order({ ...ARRIVING, id: "QORN-7f3d03", orderNumber: "TV-104503", status: "PENDING", ageMinutes: 3 });
    const cancelled = { ...waiting, status: "CANCELLED", statusReason: "Mijoz fikridan qaytdi", updatedAt: new Date().toISOString() };
    const rest = evening();
    const live = [waiting, ...rest];
    const p = await harness().open({ ...deskScenario(live), get_order: orderAnswers(live) }, size);
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-NEW").click();
    await p.locator(`[data-testid=order-card][data-order-id="${waiting.id}"]`).click();
    await p.locator("[data-testid=actions][data-ready=true]").waitFor();
    await focusByHand(byTestId(p, "reject"));
    await p.keyboard.press("Enter");
    await byTestId(p, "reject-dialog").waitFor();
    await p.locator("[data-testid=reject-dialog-backdrop]:not([aria-disabled=true])").waitFor();
    await p.keyboard.press("ArrowDown");
    // Every control the focus touches on the way from now on.
    await p.evaluate(() => {
      const touched: string[] = [];
      (window as unknown as { __touched: string[] }).__touched = touched;
      document.addEventListener("focusin", (e) =>
        touched.push((e.target as Element).getAttribute("data-testid") ?? (e.target as Element).tagName),
      );
    });
    await holdClock(p);
    await script(p, "get_order", orderAnswers([cancelled, ...rest]));
    await script(p, "list_orders", { ok: page([cancelled, ...rest]) });
    const readsBefore = (await calls(p, "get_order")).length;
    await emit(p, "orders:page", page([cancelled, ...rest]));
    // The detail reads the order again once it has drawn the board's copy; the answer comes a
    // moment later on the held clock, so the clock moves only once the read has been asked.
    await expect.poll(async () => (await calls(p, "get_order")).length).toBeGreaterThan(readsBefore);
    await p.clock.runFor(100);
    await byTestId(p, "reject-dialog").waitFor({ state: "detached" });
    expect(await focusedId(p)).toBe("order-detail");
    expect(await focused(p)).toEqual({ name: "order-detail", ring: true });
    expect(await p.evaluate(() => (window as unknown as { __touched: string[] }).__touched)).toEqual(["order-detail"]);
    await shot(p, "reason-dialog-order-left-landing");
    await p.clock.runFor(500);
    await p.keyboard.press("Tab");
    await p.clock.runFor(100);
    await p.keyboard.press("Enter");
    await p.clock.runFor(50);
    expect(await actionsSent(p)).toEqual([]);
    expect(await calls(p, "print_begin")).toEqual([]);
    expect(await p.locator("[role=dialog]").count()).toBe(0);
    // The Tab came within the close's pause: the note says to choose the control first, not to press Enter.
    const note = await byTestId(p, "key-note").textContent();
    expect([note?.includes("hali tanlanmagan"), note?.includes("Enter")]).toEqual([true, false]);
  });
});
