// Small slips at a busy desk: a key that drops a form, a sign-out that forgets
// the waiting orders, a message over what it should leave in view, a name over
// the tab it opened, an order left in the detail of another tab.

import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { MenuLoad } from "../src/ipc";
import { HAND_PAUSE_MS } from "../src/lib/handPause";
import { dish } from "../src/test/dishes";
import { arrive, box, deskScenario, evening, orderAnswers } from "./deskScenario";
import { SIZES, holdClock, shot, useHarness } from "./harness";
import { ARRIVING, ARRIVING_PICKUP, order, page } from "./orders";
import { byTestId, script } from "./steps";

const harness = useHarness();

afterEach(async () => {
  await harness().clock.resume();
});

type Box = { x: number; y: number; width: number; height: number };
const overlaps = (a: Box, b: Box) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

const MENU: MenuLoad = {
  foods: [dish({ id: "d1", name: "To'y oshi" })],
  sections: [{ id: "s1", name: "Issiq taomlar", sortOrder: 0, isActive: true, foodCount: 1 }],
  globalCategories: [{ id: "gc_milliy", name: "Milliy taomlar", icon: null, sortOrder: 0, isActive: true }],
};

describe.each(SIZES)("at $width×$height", (size) => {
  it("asks before Escape or a press beside it drops what was typed in the dish editor", async () => {
    const p = await harness().open({ ...deskScenario(evening()), menu_load: { ok: MENU } }, size);
    await byTestId(p, "nav-menu").click();
    const editor = byTestId(p, "food-editor");
    const question = byTestId(p, "food-discard-dialog");

    // Nothing typed: Escape closes at once.
    await byTestId(p, "menu-add").click();
    await editor.waitFor();
    await p.keyboard.press("Escape");
    await editor.waitFor({ state: "detached" });

    await byTestId(p, "menu-add").click();
    await byTestId(p, "food-name").fill("Lag'mon");
    await p.keyboard.press("Escape");
    await question.waitFor();
    expect(await editor.isVisible()).toBe(true);
    await shot(p, "slips-editor-discard-question");
    // Back to the form, with what was typed.
    await p.getByRole("button", { name: "Bekor qilish" }).last().click();
    await question.waitFor({ state: "detached" });
    expect(await byTestId(p, "food-name").inputValue()).toBe("Lag'mon");

    // A press on the screen beside the panel asks too; then the form goes only when told.
    await p.mouse.click(20, size.height / 2);
    await question.waitFor();
    await byTestId(p, "food-discard-dialog-confirm").click();
    await editor.waitFor({ state: "detached" });
  });

  it("says in the sign-out question that orders wait and the ring stops", async () => {
    const waiting = order(ARRIVING_PICKUP);
    const p = await harness().open(deskScenario([waiting, ...evening()]), size);
    await byTestId(p, "orders-table").waitFor();
    await byTestId(p, "logout").click();
    expect(await byTestId(p, "logout-waiting").textContent()).toBe("1 ta yangi buyurtma kutmoqda — chiqsangiz, signal to'xtaydi.");
    expect(await p.getByRole("dialog", { name: "Tizimdan chiqasizmi?" }).isVisible()).toBe(true);
    // The question stays within the window, its buttons at hand.
    const question = await box(p, "logout-question");
    expect(question.x).toBeGreaterThanOrEqual(0);
    expect(question.y).toBeGreaterThanOrEqual(0);
    for (const id of ["logout-question-cancel", "logout-question-confirm"]) expect(overlaps(await box(p, id), question), id).toBe(true);
    await shot(p, "slips-sign-out-waiting");
  });

  it("sets a message clear of the status bar, and over the pop-up clear of its buttons and its hint", async () => {
    const live = evening();
    const p = await harness().open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    const first = order(ARRIVING);
    await arrive(p, live, first);
    const second = order(ARRIVING_PICKUP);
    await arrive(p, [first, ...live], second);
    const popup = byTestId(p, "incoming-popup");
    await expect.poll(() => byTestId(p, "incoming-position").textContent()).toBe("1 / 2");
    await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");

    const accepted = order({ ...ARRIVING, status: "CONFIRMED", updatedMinutesAgo: -0.1 });
    await script(p, "accept_order", { ok: accepted });
    await script(p, "list_orders", { ok: page([second, accepted, ...live]) });
    // The message stands for some seconds of the page's time: the clock is held from the accept
    // on, and moves only as far as the steps below need, however long the measuring takes.
    await holdClock(p);
    await byTestId(p, "incoming-accept").click();
    await p.clock.runFor(100);
    const message = byTestId(p, "module-toast");
    await message.waitFor();
    await expect.poll(() => popup.getAttribute("data-order-id")).toBe(ARRIVING_PICKUP.id);
    const over = await box(p, "module-toast");
    for (const id of ["incoming-accept", "incoming-reject", "incoming-details", "incoming-close", "incoming-hint"]) {
      expect(overlaps(over, await box(p, id)), id).toBe(false);
    }
    expect(over.y + over.height).toBeLessThanOrEqual(size.height);
    await shot(p, "slips-message-over-popup");

    // The pop-up put aside, the same message stands in the status bar.
    await p.clock.runFor(HAND_PAUSE_MS);
    await expect.poll(() => popup.getAttribute("data-ready")).toBe("true");
    await p.keyboard.press("Escape");
    await popup.waitFor({ state: "detached" });
    expect(await message.isVisible()).toBe(true);
    const [toast, bar] = [await box(p, "module-toast"), await box(p, "statusbar")];
    expect([toast.y >= bar.y, toast.y + toast.height <= bar.y + bar.height], "within the status bar").toEqual([true, true]);
    await shot(p, "slips-message-in-status-bar");
  });

  it("empties the order detail when a tab that does not hold its order is chosen", async () => {
    const live = evening();
    const p = await harness().open(deskScenario(live), size);
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-PREPARING").click();
    const detail = byTestId(p, "order-detail");
    await p.locator('[data-testid=order-card][data-order-id="QORN-7f3a21"]').click();
    await expect.poll(() => detail.getAttribute("data-order-id")).toBe("QORN-7f3a21");

    // The order's own tab chosen again keeps it.
    await byTestId(p, "tab-PREPARING").click();
    expect(await detail.getAttribute("data-order-id")).toBe("QORN-7f3a21");

    await byTestId(p, "tab-READY").click();
    await byTestId(p, "detail-empty").waitFor();
    expect(await detail.count()).toBe(0);
    await shot(p, "slips-tab-without-the-order");
    // Back on its tab, nothing is chosen until a card is.
    await byTestId(p, "tab-PREPARING").click();
    expect(await byTestId(p, "detail-empty").isVisible()).toBe(true);
  });
});

describe("the compact sidebar", () => {
  const size = SIZES[1];
  const tipOver = async (p: Page, testId: string) => {
    if ((await byTestId(p, "sidebar-tip").count()) === 0) return false;
    return overlaps(await box(p, "sidebar-tip"), await box(p, testId));
  };

  it("takes the section's name away once it is clicked, off the tabs it opened", async () => {
    const live = [order(ARRIVING_PICKUP), ...evening()];
    const p = await harness().open({ ...deskScenario(live), get_order: orderAnswers(live) }, size);
    await byTestId(p, "orders-table").waitFor();
    expect(await byTestId(p, "sidebar").getAttribute("data-compact")).toBe("true");
    await byTestId(p, "nav-orders").hover();
    await byTestId(p, "sidebar-tip").waitFor();

    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-NEW").waitFor();
    expect(await tipOver(p, "tab-NEW")).toBe(false);
    expect(await byTestId(p, "sidebar-tip").count()).toBe(0);
    await shot(p, "slips-sidebar-after-click");

    // Once the pointer has left, the name comes back on the next hover.
    await p.mouse.move(size.width / 2, size.height / 2);
    await byTestId(p, "nav-orders").hover();
    await byTestId(p, "sidebar-tip").waitFor();
  });
});
