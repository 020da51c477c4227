// Working from the keyboard after the mouse was used: every control the
// keyboard moves the focus to shows the ring, and an order's actions are a few
// keys away from its card.

import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { arrive, deskScenario, evening } from "./deskScenario";
import { SIZES, shot, useHarness } from "./harness";
import { ARRIVING, eveningOrders, order, page } from "./orders";
import { byTestId } from "./steps";

const harness = useHarness();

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

    // A button pressed with the mouse and the reason dialog it opens: the arrows move among the reasons.
    await byTestId(p, "incoming-reject").click();
    await byTestId(p, "reject-dialog").waitFor();
    expect(await pressAndSee(p, "Tab")).toBe("Taom tugagan");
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
    await card("QORN-prep00").focus();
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
