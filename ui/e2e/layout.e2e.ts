// The desk at its two sizes: what a cashier must see without scrolling.

import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Scenario } from "./bridge";
import { deskScenario, orderAnswers } from "./deskScenario";
import { SIZES, shot, useHarness } from "./harness";
import { byTestId, calls, emit, focusByHand, script } from "./steps";
import { eveningOrders, order, page, summary, type OrderPlan, type OrderRecord } from "./orders";

const harness = useHarness();

/** A family dinner: five dishes, one with add-ons, delivered with a note for the courier. */
const FAMILY: OrderPlan = {
  id: "QORN-7f3a30",
  orderNumber: "TV-104221",
  status: "PENDING",
  ageMinutes: 1,
  items: [
    {
      name: "Osh (to'y oshi)",
      quantity: 3,
      unitPrice: 48_000,
      basePrice: 38_000,
      modifiers: [{ group: "Qo'shimcha", name: "Qazi", priceDelta: 10_000 }],
    },
    { name: "Qozon kabob", quantity: 1, unitPrice: 62_000 },
    { name: "Achchiq-chuchuk salat", quantity: 2, unitPrice: 12_000 },
    { name: "Tandir non", quantity: 4, unitPrice: 5_000 },
    { name: "Ko'k choy (choynak)", quantity: 2, unitPrice: 8_000 },
  ],
  customer: { fullName: "Gulnora Abdullayeva", phone: "+998 93 411 52 08" },
  address: { line: "Yakkasaroy, Shota Rustaveli 41", entrance: "1", floor: "4", apartment: "16", comment: "Domofon 16" },
  discount: 15_000,
  promoCode: "OILA15",
};

const ACCEPTED: OrderPlan = {
  ...FAMILY,
  status: "CONFIRMED",
  updatedMinutesAgo: -0.1,
  estimatedReadyInMinutes: 25,
  timeline: [
    { status: "PENDING", actorKind: "CUSTOMER", actorName: "Gulnora Abdullayeva", minutesAgo: 1 },
    { status: "CONFIRMED", actorKind: "RESTAURANT", actorName: "Dilnoza Karimova", minutesAgo: 0 },
  ],
};

const evening = () => eveningOrders().map((plan) => order(plan));

/** The desk of the popup tests, with one order counted new and the list fresh or stored. */
function layoutScenario(orders: OrderRecord[], fromCache = false): Scenario {
  return {
    ...deskScenario(orders),
    get_restaurant_summary: { ok: summary({ newOrders: 1 }) },
    list_orders: { ok: { ...page(orders), fromCache } },
  };
}

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

async function boxOf(p: Page, testId: string, nth = 0): Promise<Box> {
  const found = await byTestId(p, testId).nth(nth).boundingBox();
  if (found === null) throw new Error(`${testId} is not on screen`);
  return found;
}

/** Whether `inner` lies wholly inside `outer` (half a pixel of rounding allowed). */
const within = (inner: Box, outer: Box) =>
  inner.x >= outer.x - 0.5 &&
  inner.y >= outer.y - 0.5 &&
  inner.x + inner.width <= outer.x + outer.width + 0.5 &&
  inner.y + inner.height <= outer.y + outer.height + 0.5;

/** Everything named must be in the pane (a test id, or "main") as it stands, without a scroll. */
async function expectInView(p: Page, pane: string, testIds: readonly string[]) {
  const found = await (pane === "main" ? p.locator("#main") : byTestId(p, pane)).boundingBox();
  if (found === null) throw new Error(`${pane} is not on screen`);
  const viewport = p.viewportSize() ?? SIZES[0];
  // What shows of the pane is what the window shows of it.
  const outer = { ...found, height: Math.min(found.height, viewport.height - found.y) };
  for (const id of testIds) {
    const count = await byTestId(p, id).count();
    expect(count, id).toBeGreaterThan(0);
    for (let i = 0; i < count; i += 1) {
      const inner = await boxOf(p, id, i);
      expect(within(inner, outer), `${id}[${i}] ${JSON.stringify(inner)} in ${pane} ${JSON.stringify(outer)}`).toBe(true);
    }
  }
}

/** How far an element's scrolling area is scrolled. */
const scrollTop = (p: Page, testId: string) => p.getByTestId(testId).evaluate((el) => el.scrollTop);

describe("the order detail", () => {
  it.each(SIZES)(
    "shows a five-dish order's items and total without scrolling, before and after accepting, at $width×$height",
    async (size) => {
      const live = [order(FAMILY), ...evening()];
      const p = await harness().open(layoutScenario(live), size);
      await byTestId(p, "nav-orders").click();
      await p.locator(`[data-testid=order-card][data-order-id="${FAMILY.id}"]`).click();
      await byTestId(p, "accept").waitFor();

      await shot(p, "layout-detail-new");
      expect(await byTestId(p, "detail-item").count()).toBe(5);
      await expectInView(p, "order-detail", ["detail-item", "detail-grand-total", "accept"]);
      await expectInView(p, "order-detail-scroll", ["detail-item", "detail-grand-total"]);

      const accepted = order(ACCEPTED);
      const after = [accepted, ...evening()];
      await script(p, "accept_order", { ok: accepted });
      await script(p, "list_orders", { ok: page(after) });
      await script(p, "get_order", orderAnswers(after));
      await byTestId(p, "accept").click();
      await byTestId(p, "ready").waitFor();
      await byTestId(p, "timeline-entry").first().waitFor();
      expect(await calls(p, "accept_order")).toEqual([{ orderId: FAMILY.id }]);
      expect(await byTestId(p, "status-banner").getAttribute("data-stage")).toBe("PREPARING");
      await shot(p, "layout-detail-accepted");

      // Accepted, it still shows what to cook and what to take, with the news of the accept.
      await expectInView(p, "order-detail-scroll", ["detail-item", "detail-grand-total"]);
      await expectInView(p, "order-detail", ["action-feedback", "ready"]);
      // Where there is room, what to take and who it goes to as well.
      if (size.height >= 800) await expectInView(p, "order-detail-scroll", ["detail-collect", "customer-name", "customer-phone"]);
      expect(await scrollTop(p, "order-detail-scroll")).toBe(0);

      // The print bar, further down, keeps its buttons whole in one row.
      await byTestId(p, "print-bar").scrollIntoViewIfNeeded();
      const bar = await boxOf(p, "print-bar");
      for (const id of ["print-kitchen", "print-receipt", "pdf-kitchen", "pdf-receipt", "print-via-dialog"]) {
        const b = await boxOf(p, id);
        expect(within(b, bar), id).toBe(true);
        if (id !== "print-via-dialog") expect(b.y - bar.y, id).toBeLessThan(4);
      }
      await shot(p, "layout-detail-print-bar");
      // The preparing time reads as one piece.
      const prep = await boxOf(p, "detail-prep-time");
      expect(prep.height).toBeLessThan(24);
    },
  );
});

describe("the dashboard", () => {
  it.each(SIZES)("shows the day's order counts without scrolling at $width×$height", async (size) => {
    const p = await harness().open(layoutScenario(evening()), size);
    await byTestId(p, "orders-table").waitFor();
    await expect.poll(() => byTestId(p, "stat-new-value").textContent()).toBe("1");
    await shot(p, "layout-dashboard");
    const counts = ["stat-today-orders", "stat-new", "stat-preparing", "stat-ready", "stat-awaiting-courier"];
    await expectInView(p, "main", size.width >= 1280 ? [...counts, "open-orders-count"] : counts);
  });
});

describe("the list read from the cache", () => {
  it.each(SIZES)("says so once it lasts, at $width×$height", async (size) => {
    const p = await harness().open(layoutScenario(evening(), true), size);
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-PREPARING").click();
    await byTestId(p, "cached-note").waitFor();
    await shot(p, "layout-orders-cached");
    await emit(p, "orders:page", page(evening()));
    await byTestId(p, "cached-note").waitFor({ state: "detached" });
  });
});

describe("a long orders list", () => {
  // 120 waiting orders of one, two and five dishes, so the cards differ in height.
  const long = () => {
    const plans = eveningOrders();
    return Array.from({ length: 120 }, (_, i) =>
      order({
        ...plans[i % plans.length]!,
        id: `QORN-long${String(i).padStart(3, "0")}`,
        orderNumber: `TV-3${String(i).padStart(5, "0")}`,
        status: "PENDING",
        ageMinutes: 1 + i,
        items: i % 3 === 0 ? FAMILY.items : plans[i % plans.length]!.items,
      }),
    );
  };
  const cardIds = (p: Page) => p.locator("[data-testid=order-card]").evaluateAll((cards) => cards.map((c) => c.dataset["orderId"]!));

  it.each(SIZES)(
    "draws the cards near the view, spaced as a whole column, and the arrow keys walk past the view, at $width×$height",
    async (size) => {
      const orders = long();
      const p = await harness().open(layoutScenario(orders), size);
      await byTestId(p, "nav-orders").click();
      await byTestId(p, "order-card").first().waitFor();
      await shot(p, "layout-orders-long");
      expect(await byTestId(p, "tab-NEW-count").textContent()).toBe("120");
      const drawn = await cardIds(p);
      expect(drawn.length).toBeLessThan(20);
      expect(drawn[0]).toBe("QORN-long000");

      // The cards stand one under another with the list's gap, as the whole column had them.
      const boxes = await p.locator("[data-testid=order-card]").evaluateAll((cards) =>
        cards.map((c) => {
          const r = c.getBoundingClientRect();
          return { top: r.top, bottom: r.bottom };
        }),
      );
      for (let i = 1; i < boxes.length; i += 1) expect(boxes[i]!.top - boxes[i - 1]!.bottom).toBeCloseTo(8, 0);

      // The arrow key from the first card walks card by card down the list, far past the first view.
      await focusByHand(byTestId(p, "order-card").first());
      for (let i = 1; i <= 25; i += 1) {
        // As a user does, each key once the card it goes to has come into the page.
        await p.locator(`[data-testid=order-card][data-order-id="QORN-long${String(i).padStart(3, "0")}"]`).waitFor();
        await p.keyboard.press("ArrowDown");
      }
      const focused = await p.evaluate(() => document.activeElement?.getAttribute("data-order-id"));
      expect(focused).toBe("QORN-long025");
      const inView = async () => {
        const list = await boxOf(p, "orders-list");
        const card = await p.locator('[data-testid=order-card][data-order-id="QORN-long025"]').boundingBox();
        return card !== null && within(card, list);
      };
      await expect.poll(inView).toBe(true);
      expect(await cardIds(p)).not.toContain("QORN-long000");

      // A refresh of the same orders leaves the list where it was.
      const before = await scrollTop(p, "orders-list");
      expect(before).toBeGreaterThan(0);
      await emit(p, "orders:page", page(structuredClone(orders)));
      await p.locator('[data-testid=order-card][data-order-id="QORN-long025"]').waitFor();
      expect(await scrollTop(p, "orders-list")).toBe(before);
      await p.keyboard.press("Enter");
      await expect.poll(() => byTestId(p, "order-detail").getAttribute("data-order-id")).toBe("QORN-long025");
      await shot(p, "layout-orders-long-scrolled");
    },
  );
});

describe("the compact sidebar", () => {
  it("names the section beside its icon, over the screen and clear of the next icon", async () => {
    const size = SIZES[1];
    const p = await harness().open(layoutScenario(evening()), size);
    await byTestId(p, "orders-table").waitFor();
    expect(await byTestId(p, "sidebar").getAttribute("data-compact")).toBe("true");
    await byTestId(p, "nav-orders").hover();
    const tip = byTestId(p, "sidebar-tip");
    await tip.waitFor();
    expect(await tip.textContent()).toBe("Buyurtmalar");
    const icon = await boxOf(p, "nav-orders");
    const next = await boxOf(p, "nav-menu");
    const label = await boxOf(p, "sidebar-tip");
    expect(label.x).toBeGreaterThanOrEqual(icon.x + icon.width);
    expect(label.x + label.width).toBeLessThanOrEqual(size.width);
    expect(label.y + label.height).toBeLessThanOrEqual(next.y);
    expect(label.y).toBeGreaterThanOrEqual(0);
    await shot(p, "layout-sidebar-tip");

    // A pointer that leaves takes the name along.
    await p.mouse.move(size.width / 2, size.height / 2);
    await tip.waitFor({ state: "detached" });
  });
});
