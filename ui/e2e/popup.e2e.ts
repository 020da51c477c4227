import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { dish } from "../src/test/dishes";
import type { ApiError, MenuLoad } from "../src/ipc";
import { HAND_PAUSE_MS } from "../src/lib/handPause";
import { arrive, arriveAndHold, at, box, deskScenario, detailOf, evening, orderAnswers } from "./deskScenario";
import { SIZES, holdClock, shot, startHarness, type Harness } from "./harness";
import { ARRIVING, ARRIVING_PICKUP, PREPARING_PICKUP, arriving, moved, order, page } from "./orders";
import { byTestId, calls, emit, pageTakesPresses, script } from "./steps";

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness();
});

afterAll(async () => {
  await harness?.close();
});

afterEach(async () => {
  await harness.clock.resume();
});

const MENU: MenuLoad = {
  foods: [dish({ id: "d1", name: "To'y oshi" }), dish({ id: "d2", name: "Manti", price: 32_000 })],
  sections: [{ id: "s1", name: "Issiq taomlar", sortOrder: 0, isActive: true, foodCount: 2 }],
  globalCategories: [{ id: "gc_milliy", name: "Milliy taomlar", icon: null, sortOrder: 0, isActive: true }],
};

/** The menu with the new-dish editor open and a name typed into it. */
async function editorWithName(size: (typeof SIZES)[number], name: string) {
  const live = evening();
  const p = await harness.open({ ...deskScenario(live), menu_load: { ok: MENU } }, size);
  await byTestId(p, "nav-menu").click();
  await byTestId(p, "menu-add").click();
  await byTestId(p, "food-editor").waitFor();
  await byTestId(p, "food-name").fill(name);
  return { p, live };
}

/** An order arrives and the pop-up has been on screen long enough to take input. */
async function popupTakesInput(p: Page, live: ReturnType<typeof evening>, fresh = order(ARRIVING)) {
  await arrive(p, live, fresh);
  const popup = byTestId(p, "incoming-popup");
  await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");
  return popup;
}

/** The test id of what a click at the centre of the element would land on. */
const hitAt = (p: Page, testId: string) =>
  p.evaluate((id) => {
    const target = document.querySelector(`[data-testid="${id}"]`);
    if (!target) return "missing";
    const r = target.getBoundingClientRect();
    const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
    return hit?.closest("[data-testid]")?.getAttribute("data-testid") ?? "nothing";
  }, testId);

const overlaps = (a: { x: number; y: number; width: number; height: number }, b: typeof a) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

/** The names of the animations that run for ever on the page. */
const endlessAnimations = (p: Page) =>
  p.evaluate(() =>
    document
      .getAnimations()
      .filter((a) => a.playState === "running" && a.effect?.getComputedTiming().iterations === Infinity)
      .map((a) => (a as CSSAnimation).animationName),
  );

describe("the new-order pop-up over the dashboard", () => {
  it("leaves nothing beneath it moving for ever while the order waits", async () => {
    const live = evening();
    const p = await harness.open(deskScenario(live), SIZES[0]);
    // The desk has its list before the order comes.
    await byTestId(p, "order-row").first().waitFor();
    const fresh = order(ARRIVING);
    await popupTakesInput(p, live, fresh);
    // The waiting order's row is on the dashboard beneath the pop-up, marked new; a mark that
    // pulses there is redrawn under the pop-up's backdrop on every frame.
    await p.locator(`[data-testid=order-row][data-order-id="${fresh.id}"][data-new=true]`).waitFor({ state: "attached" });
    expect(await endlessAnimations(p)).toEqual([]);
  });
});

describe("the new-order pop-up over a dialog", () => {
  it.each(SIZES)("lies over the dish editor, and one Escape closes only the pop-up at $width×$height", async (size) => {
    const { p, live } = await editorWithName(size, "Lag'mon");
    await popupTakesInput(p, live);
    for (const id of ["incoming-total", "incoming-accept", "incoming-reject", "incoming-details", "incoming-close"]) {
      expect(await hitAt(p, id), id).toBe(id);
    }
    await shot(p, "popup-over-editor");

    await p.keyboard.press("Escape");
    await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
    expect(await byTestId(p, "food-editor").isVisible()).toBe(true);
    expect(await byTestId(p, "food-name").inputValue()).toBe("Lag'mon");
    // The name field has its focus back: typing goes on where it stopped.
    await p.keyboard.type(" shurva");
    expect(await byTestId(p, "food-name").inputValue()).toBe("Lag'mon shurva");
    await shot(p, "popup-closed-editor-kept");

    // The next Escape is the editor's, which asks before it drops the name.
    await p.keyboard.press("Escape");
    await byTestId(p, "food-discard-dialog-confirm").click();
    await byTestId(p, "food-editor").waitFor({ state: "detached" });
  });

  it.each(SIZES)("keeps up with typing in the dish editor it came over at $width×$height", async (size) => {
    const { p, live } = await editorWithName(size, "");
    const field = byTestId(p, "food-name");
    const text = "Uy lag'moni: qo'lda tortilgan xamir, mol go'shti va sabzavot";
    expect(text).toHaveLength(60);
    // The cook types a key every 40 ms of the page's own time, however long the machine takes to
    // pass each one on (a loaded one let a second go by between two of them, which is a pause of
    // the hand), and the order comes after the sixth: the keys stay in the field, and the pop-up
    // waits for them.
    await field.click();
    await holdClock(p);
    const typeOn = async (keys: string) => {
      for (const key of keys) {
        await p.keyboard.type(key);
        await p.clock.runFor(40);
      }
    };
    await typeOn(text.slice(0, 6));
    expect(await field.inputValue()).toBe("Uy lag");
    await arrive(p, live, order(ARRIVING));
    await byTestId(p, "incoming-popup").waitFor();
    // Nothing on it moves for ever: an endless effect is redrawn on every frame.
    expect(await endlessAnimations(p)).toEqual([]);

    // Every change the pop-up's page makes while the keys go in.
    await p.evaluate(() => {
      const popup = document.querySelector("[data-testid=incoming-popup]");
      const seen = window as unknown as { popupChanges: number };
      seen.popupChanges = 0;
      if (popup)
        new MutationObserver((records) => (seen.popupChanges += records.length)).observe(popup, {
          subtree: true,
          childList: true,
          attributes: true,
          characterData: true,
        });
    });
    await typeOn(text.slice(6));
    expect(await field.inputValue()).toBe(text);
    expect(await p.evaluate(() => (window as unknown as { popupChanges: number }).popupChanges)).toBe(0);
    expect(await byTestId(p, "incoming-popup").isVisible()).toBe(true);
    await shot(p, "popup-typing-under");
  });
});

describe("the new-order pop-up's answers", () => {
  it.each(SIZES)("accepts nothing at 0.3 s or 0.9 s, and names each order answered from it at $width×$height", async (size) => {
    const live = evening();
    const p = await harness.open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    const first = order(ARRIVING);
    const { popup, looked } = await arriveAndHold(p, live, first);
    const accept = at(await box(p, "incoming-accept"));
    for (const ms of [300, 600]) {
      await harness.clock.runFor(ms);
      await p.mouse.click(...accept);
      expect(await popup.getAttribute("data-ready")).toBe("false");
    }
    expect(await calls(p, "accept_order")).toEqual([]);
    await looked();

    // A second order waits behind the first.
    const second = order(ARRIVING_PICKUP);
    await arrive(p, [first, ...live], second);
    await expect.poll(() => byTestId(p, "incoming-position").textContent()).toBe("1 / 2");
    const accepted = order({ ...ARRIVING, status: "CONFIRMED", updatedMinutesAgo: -0.1 });
    // The platform moves the order when it is accepted, not before.
    await script(p, "accept_order", { ok: accepted, emit: [["orders:page", page([second, accepted, ...live])]] });
    // The message stands for some seconds of the page's time: the clock is held from the accept
    // until it has been measured, however long that takes.
    await holdClock(p);
    await byTestId(p, "incoming-accept").click();
    await script(p, "list_orders", { ok: page([second, accepted, ...live]) });
    await p.clock.runFor(100);
    const message = byTestId(p, "module-toast");
    await expect.poll(() => message.textContent()).toBe("TV-104215 qabul qilindi");
    await expect.poll(() => popup.getAttribute("data-order-id")).toBe(ARRIVING_PICKUP.id);
    // The word lies over the pop-up without hiding what it offers.
    for (const id of ["incoming-accept", "incoming-reject", "incoming-details", "incoming-close"]) {
      expect(overlaps(await box(p, "module-toast"), await box(p, id)), id).toBe(false);
    }
    await shot(p, "popup-accepted-message");
    await harness.clock.resume();

    await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");
    await byTestId(p, "incoming-reject").click();
    await p.getByRole("radio", { name: "Taom tugagan" }).click();
    const rejected = order({ ...ARRIVING_PICKUP, status: "REJECTED", statusReason: "Taom tugagan", updatedMinutesAgo: -0.1 });
    await script(p, "reject_order", { ok: rejected, emit: [["orders:page", page([rejected, accepted, ...live])]] });
    await byTestId(p, "reject-confirm").click();
    await script(p, "list_orders", { ok: page([rejected, accepted, ...live]) });
    await popup.waitFor({ state: "detached" });
    await expect.poll(() => message.textContent()).toBe("TV-104216 rad etildi");
    await shot(p, "popup-rejected-message");
  });
});

describe("the new-order pop-up's queue", () => {
  it.each(SIZES)("keeps the order being read in front when the next one arrives at $width×$height", async (size) => {
    const live = evening();
    const p = await harness.open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    // Four orders wait, the newest first as the native side lists them.
    const waiting = [4, 3, 2, 1].map((n) => order({ ...ARRIVING, id: `QORN-7f3b0${n}`, orderNumber: `TV-10430${n}`, ageMinutes: 5 - n }));
    const ids = waiting.map((o) => o.id);
    await script(p, "list_orders", { ok: page([...waiting, ...live]) });
    await emit(p, "orders:new", { orderIds: ids, soundPlayed: true });
    await emit(p, "orders:page", page([...waiting, ...live], ids));
    const popup = byTestId(p, "incoming-popup");
    const position = byTestId(p, "incoming-position");
    await expect.poll(() => position.textContent()).toBe("1 / 4");
    for (const n of [2, 3, 4]) {
      await byTestId(p, "incoming-next").click();
      await expect.poll(() => position.textContent()).toBe(`${n} / 4`);
    }

    // The fourth is accepted: the third comes in front, alone at the end.
    const accepted = order({ ...ARRIVING, id: "QORN-7f3b04", orderNumber: "TV-104304", status: "CONFIRMED", updatedMinutesAgo: -0.1 });
    const rest = waiting.slice(1);
    await script(p, "accept_order", { ok: accepted, emit: [["orders:page", page([accepted, ...rest, ...live])]] });
    await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");
    await byTestId(p, "incoming-accept").click();
    await script(p, "list_orders", { ok: page([accepted, ...rest, ...live]) });
    await expect.poll(() => position.textContent()).toBe("3 / 3");
    expect(await popup.getAttribute("data-order-id")).toBe("QORN-7f3b03");
    await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");

    // The next order arrives while the third is read: only the count and the position change.
    const fifth = order({ ...ARRIVING, id: "QORN-7f3b05", orderNumber: "TV-104305" });
    await arrive(p, [accepted, ...rest, ...live], fifth);
    await expect.poll(() => position.textContent()).toBe("3 / 4");
    expect(await popup.getAttribute("data-order-id")).toBe("QORN-7f3b03");
    expect(await byTestId(p, "incoming-waiting").textContent()).toBe("Kutayotgan: 4");
    expect(await popup.getAttribute("data-ready")).toBe("true");
    await shot(p, "popup-queue-kept");

    // An Escape meant for the third puts the third aside, not the one that arrived.
    await p.keyboard.press("Escape");
    await expect.poll(() => popup.getAttribute("data-order-id")).toBe("QORN-7f3b05");
    expect(await position.textContent()).toBe("3 / 3");
  });
});

describe("the new-order pop-up's body", () => {
  const scrollTop = (p: Page) => byTestId(p, "incoming-scroll").evaluate((e) => e.scrollTop);

  it.each(SIZES)("shows each order from its top, whatever was scrolled before, at $width×$height", async (size) => {
    const live = evening();
    const p = await harness.open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    // Two long orders wait.
    const long = (n: number) =>
      order({
        ...ARRIVING,
        id: `QORN-7f3b1${n}`,
        orderNumber: `TV-10431${n}`,
        ageMinutes: 3 - n,
        items: Array.from({ length: 12 }, (_, i) => ({ name: `Taom ${n}-${i + 1}`, quantity: 1, unitPrice: 10_000 })),
      });
    const waiting = [long(2), long(1)];
    const ids = waiting.map((o) => o.id);
    await script(p, "list_orders", { ok: page([...waiting, ...live]) });
    await emit(p, "orders:new", { orderIds: ids, soundPlayed: true });
    await emit(p, "orders:page", page([...waiting, ...live], ids));
    const popup = byTestId(p, "incoming-popup");
    await expect.poll(() => popup.getAttribute("data-order-id")).toBe("QORN-7f3b11");

    // The first is read down to its totals, then the next is looked at.
    await byTestId(p, "incoming-collect").scrollIntoViewIfNeeded();
    expect(await scrollTop(p)).toBeGreaterThan(0);
    await byTestId(p, "incoming-next").click();
    await expect.poll(() => popup.getAttribute("data-order-id")).toBe("QORN-7f3b12");
    expect(await scrollTop(p)).toBe(0);
    expect(await byTestId(p, "incoming-item-name").first().textContent()).toBe("Taom 2-1");
    await shot(p, "popup-next-from-top");

    // Back to the first, and on once it is put aside: each from its top again.
    await byTestId(p, "incoming-collect").scrollIntoViewIfNeeded();
    await byTestId(p, "incoming-prev").click();
    await expect.poll(() => popup.getAttribute("data-order-id")).toBe("QORN-7f3b11");
    expect(await scrollTop(p)).toBe(0);
    await byTestId(p, "incoming-collect").scrollIntoViewIfNeeded();
    await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");
    await byTestId(p, "incoming-close").click();
    await expect.poll(() => popup.getAttribute("data-order-id")).toBe("QORN-7f3b12");
    expect(await scrollTop(p)).toBe(0);
  });
});

describe("the new-order pop-up's height", () => {
  it.each(SIZES)(
    "keeps its foot in one place whatever the order's length, and shows a long order's items in view at $width×$height",
    async (size) => {
      const live = evening();
      const p = await harness.open(deskScenario(live), size);
      await byTestId(p, "orders-table").waitFor();
      const sixty = order({
        ...ARRIVING,
        id: "QORN-7f3b61",
        orderNumber: "TV-104361",
        ageMinutes: 2,
        items: Array.from({ length: 60 }, (_, i) => ({ name: `Taom ${i + 1}`, quantity: 1 + (i % 3), unitPrice: 9_000 + i * 500 })),
      });
      const oneLine = order({
        ...ARRIVING_PICKUP,
        id: "QORN-7f3b60",
        orderNumber: "TV-104360",
        ageMinutes: 1,
        items: [{ name: "Choy", quantity: 1, unitPrice: 5_000 }],
      });
      const waiting = [oneLine, sixty];
      await script(p, "list_orders", { ok: page([...waiting, ...live]) });
      await emit(p, "orders:new", { orderIds: waiting.map((o) => o.id), soundPlayed: true });
      await emit(
        p,
        "orders:page",
        page(
          [...waiting, ...live],
          waiting.map((o) => o.id),
        ),
      );
      const popup = byTestId(p, "incoming-popup");
      await expect.poll(() => popup.getAttribute("data-order-id")).toBe(sixty.id);
      await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");
      const long = { accept: await box(p, "incoming-accept"), panel: await box(p, "incoming-popup") };
      // The items a cashier sees at once, without scrolling.
      const inView = await p.evaluate(() => {
        const view = document.querySelector("[data-testid=incoming-scroll]")!.getBoundingClientRect();
        return Array.from(document.querySelectorAll("[data-testid=incoming-item]")).filter((e) => {
          const r = e.getBoundingClientRect();
          return r.top >= view.top && r.bottom <= view.bottom;
        }).length;
      });
      expect(inView).toBeGreaterThanOrEqual(4);
      await shot(p, "popup-sixty-items");

      await byTestId(p, "incoming-next").click();
      await expect.poll(() => popup.getAttribute("data-order-id")).toBe(oneLine.id);
      await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");
      expect({ accept: await box(p, "incoming-accept"), panel: await box(p, "incoming-popup") }).toEqual(long);
      await shot(p, "popup-one-line");
    },
  );
});

describe("the new-order pop-up while an accept waits on the platform", () => {
  const UNCONFIRMED = "Hali tasdiqlanmadi — server amalni kechikib bajarishi mumkin. Buyurtma holati kuzatilmoqda…";
  // No answer within the native side's 30 s: the order is read again until it shows the accept made.
  const NO_ANSWER: ApiError = { kind: "timeout", message: null, status: null, retryAfterSeconds: null };

  it.each(SIZES)("offers the orders that came meanwhile in turn once the accept is made, at $width×$height", async (size) => {
    const live = evening();
    const p = await harness.open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    const [first, second, third] = [arriving(1), arriving(2), arriving(3)];
    const made = (o: typeof first) => moved(o, "PREPARING");
    await script(p, "accept_order", {
      byArg: "orderId",
      cases: {
        [first.id]: { error: NO_ANSWER, afterMs: 30_000 },
        [second.id]: { ok: made(second), emit: [["orders:page", page([third, made(second), made(first), ...live])]] },
        [third.id]: { ok: made(third), emit: [["orders:page", page([made(third), made(second), made(first), ...live])]] },
      },
    });
    // Read again, the order still waits until the platform makes the accept.
    await script(p, "get_order", orderAnswers([first, second, third, ...live]));
    // Each moment from here on is the page's own: its clock is held and moved on by the scenario.
    await holdClock(p);
    await arrive(p, live, first);
    const popup = byTestId(p, "incoming-popup");
    const position = byTestId(p, "incoming-position");
    await popup.waitFor();
    await p.clock.runFor(HAND_PAUSE_MS);
    await expect.poll(() => popup.getAttribute("data-ready")).toBe("true");
    await byTestId(p, "incoming-accept").click();
    await p.clock.runFor(1);
    expect(await byTestId(p, "incoming-accept").textContent()).toBe("Yuborilmoqda…");

    // Two orders arrive 3 and 10 s after the click; the one being accepted stays in front.
    await p.clock.runFor(3_000);
    await arrive(p, [first, ...live], second);
    await expect.poll(() => position.textContent()).toBe("1 / 2");
    await p.clock.runFor(7_000);
    await arrive(p, [second, first, ...live], third);
    await expect.poll(() => position.textContent()).toBe("1 / 3");
    expect(await popup.getAttribute("data-order-id")).toBe(first.id);

    // Past the time limit the accept is not confirmed yet, and the order is read again.
    await p.clock.runFor(20_500);
    await expect.poll(() => byTestId(p, "incoming-feedback").textContent()).toBe(UNCONFIRMED);
    expect(await byTestId(p, "incoming-waiting").textContent()).toBe("Kutayotgan: 3");
    await shot(p, "popup-accept-unconfirmed-orders-queued");

    // The platform makes the accept 40 s after the click; the next read finds it made.
    await p.clock.runFor(9_500);
    await script(p, "get_order", orderAnswers([made(first), second, third, ...live]));
    await script(p, "list_orders", { ok: page([third, second, made(first), ...live]) });
    for (const [shown, queued] of [
      [second, "1 / 2"],
      [third, null],
    ] as const) {
      // The order is read every 2 s; each read is answered within the next half second.
      await p.clock.runFor(2_500);
      await expect.poll(() => popup.getAttribute("data-order-id")).toBe(shown.id);
      expect(await position.count()).toBe(queued === null ? 0 : 1);
      if (queued !== null) expect(await position.textContent()).toBe(queued);
      await p.clock.runFor(HAND_PAUSE_MS);
      await expect.poll(() => popup.getAttribute("data-ready")).toBe("true");
      await byTestId(p, "incoming-accept").click();
      await p.clock.runFor(100);
    }
    await popup.waitFor({ state: "detached" });
    expect((await calls(p, "accept_order")).map((a) => a.orderId)).toEqual([first.id, second.id, third.id]);
  });
});

describe("the new-order pop-up when its order leaves by another hand", () => {
  it.each(SIZES)("says so where the order was, and a click at accept's place does nothing, at $width×$height", async (size) => {
    const live = evening();
    const p = await harness.open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    const fresh = order(ARRIVING);
    const popup = await popupTakesInput(p, live, fresh);
    const accept = at(await box(p, "incoming-accept"));
    const cancelled = order({ ...ARRIVING, status: "CANCELLED", statusReason: "Mijoz fikridan qaytdi", updatedMinutesAgo: -0.1 });
    await script(p, "list_orders", { ok: page([cancelled, ...live]) });
    await emit(p, "orders:page", page([cancelled, ...live]));
    await expect.poll(() => byTestId(p, "incoming-gone").textContent()).toBe("TV-104215 bekor qilindi: Mijoz fikridan qaytdi.");
    // The hand that meant to accept clicks on: it meets the word, and nothing beneath.
    await p.mouse.click(...accept);
    await p.mouse.click(...accept);
    expect(await calls(p, "accept_order")).toEqual([]);
    expect(await popup.isVisible()).toBe(true);
    await shot(p, "popup-order-cancelled");
    await byTestId(p, "incoming-close").click();
    await popup.waitFor({ state: "detached" });
  });
});

describe("the new-order pop-up and a slow read", () => {
  it.each(SIZES)("keeps offering an order that arrived while an older read of the list was under way, at $width×$height", async (size) => {
    const live = evening();
    const p = await harness.open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    // A read of the list asked for now answers late, with news of its own and without the order about to arrive.
    const preparing = live.find((o) => o.status === "COURIER_SEARCHING")!;
    const readied = { ...preparing, status: "READY_FOR_PICKUP", updatedAt: new Date().toISOString() };
    const asked = (await calls(p, "list_orders")).length;
    await script(p, "list_orders", { ok: page(live.map((o) => (o.id === preparing.id ? readied : o))), afterMs: 4_000 });
    await emit(p, "live:refresh", { type: "refresh", reason: "order", offer: null, at: "" });
    await expect.poll(async () => (await calls(p, "list_orders")).length, { timeout: 15_000 }).toBeGreaterThan(asked);

    const fresh = order(ARRIVING);
    const popup = await popupTakesInput(p, live, fresh);
    // The late answer lands: its news is shown, and the order that arrived meanwhile is still offered.
    const row = p.locator(`[data-testid=order-row][data-order-id="${preparing.id}"]`);
    await expect.poll(() => row.textContent(), { timeout: 15_000 }).toContain("Tayyor");
    expect(await popup.getAttribute("data-order-id")).toBe(fresh.id);
    expect(await byTestId(p, "incoming-gone").count()).toBe(0);
    expect(await byTestId(p, "incoming-waiting").textContent()).toBe("Kutayotgan: 1");
    await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");
    await byTestId(p, "incoming-accept").click();
    await expect.poll(() => calls(p, "accept_order")).toHaveLength(1);
  });
});

describe("the new-order pop-up and a ring nobody hears", () => {
  it.each(SIZES)("says the ring cannot be heard at $width×$height", async (size) => {
    const live = evening();
    const p = await harness.open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    await popupTakesInput(p, live);
    expect(await byTestId(p, "incoming-unheard").count()).toBe(0);
    await emit(p, "alert:sound", { audible: false, reason: "noDevice" });
    await expect.poll(() => byTestId(p, "incoming-unheard").textContent()).toBe("Signal eshitilmaydi (ovoz qurilmasi topilmadi)");
    // Its buttons stay in view above the fold of a small window.
    const panel = await box(p, "incoming-popup");
    expect(panel.y + panel.height).toBeLessThanOrEqual(size.height);
    await shot(p, "popup-unheard");
  });
});

describe("the message of an order answered from the pop-up", () => {
  // It stands in the status bar, over no control: a click on TAYYOR is TAYYOR's, and a click on the
  // message is the message's (the order card beneath where it once lay keeps its order).
  it.each(SIZES)("lies over no control, and a click on it is its own, at $width×$height", async (size) => {
    const { p, live } = await detailOf(harness, size, PREPARING_PICKUP);
    await harness.clock.resume();
    const fresh = arriving(0);
    await script(p, "list_orders", { ok: page([fresh, ...live]) });
    await emit(p, "orders:page", page([fresh, ...live], [fresh.id]));
    await p.locator("[data-testid=incoming-popup][data-ready=true]").waitFor();
    const answered = moved(fresh, "CONFIRMED");
    await script(p, "accept_order", { ok: answered, emit: [["orders:page", page([answered, ...live])]] });
    // The message stands for some seconds of the page's time: from the accept on the clock moves
    // only as far as the page's pause after the pop-up, however long the clicks on it take.
    await holdClock(p);
    await byTestId(p, "incoming-accept").click();
    await p.clock.runFor(100);
    await byTestId(p, "module-toast").waitFor();
    await p.clock.runFor(HAND_PAUSE_MS);
    await pageTakesPresses(p);
    const toast = await box(p, "module-toast");
    // What a click would find beneath it, on a grid over the whole of it, were it not there.
    const under = await p.evaluate(
      ([x, y, w, h]) => {
        const message = document.querySelector<HTMLElement>("[data-testid=module-toast]")!;
        message.style.visibility = "hidden";
        const found = new Set<string>();
        for (let i = 0; i <= 10; i += 1)
          for (let j = 0; j <= 4; j += 1) {
            const hit = document.elementFromPoint(x + 1 + ((w - 2) * i) / 10, y + 1 + ((h - 2) * j) / 4);
            const control = hit?.closest("button, a[href], select, input, [role=button], [role=link], [role=tab], [tabindex]");
            if (control) found.add(control.getAttribute("data-testid") ?? control.tagName);
          }
        message.style.visibility = "";
        return [...found];
      },
      [toast.x, toast.y, toast.width, toast.height] as const,
    );
    expect(under, "the controls the message lies over").toEqual([]);
    await shot(p, "toast-in-status-bar");
    // A click on its words: nothing beneath takes it.
    const selected = () => byTestId(p, "order-detail").getAttribute("data-order-id");
    await p.mouse.move(toast.x + 10, toast.y - 40);
    await p.mouse.click(toast.x + 12, toast.y + toast.height / 2);
    expect(await selected()).toBe(PREPARING_PICKUP.id);
    const [x, y] = at(await box(p, "ready"));
    await p.mouse.move(x - 40, y - 40);
    await p.mouse.click(x, y);
    await expect.poll(() => calls(p, "mark_order_ready")).toEqual([{ orderId: PREPARING_PICKUP.id }]);
  });
});
