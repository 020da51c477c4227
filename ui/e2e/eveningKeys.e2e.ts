// An evening's work by keys alone, counted: accept in the pop-up, reject another with a reason,
// mark an order ready, hand a pickup order over, edit a dish. From wherever the focus is after the
// step before, Tab is pressed until the control is reached (the arrows within a group that is one
// Tab stop), then Enter; each step sends its command once. The counts are printed for the record.

import { describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { arrive, deskScenario, evening, orderAnswers } from "./deskScenario";
import { SIZES, useHarness } from "./harness";
import { ARRIVING, ARRIVING_PICKUP, order, page } from "./orders";
import { MENU, everyScreen } from "./screenStates";
import { byTestId, calls, focusTakesKeys, script } from "./steps";

const harness = useHarness();

const CAP = 120;

/** Presses keys until `target` has the focus: Tab, or the arrows inside a group that is one Tab stop. */
async function reach(p: Page, target: Locator): Promise<number> {
  for (let keys = 0; keys < CAP; keys += 1) {
    const where = await target.evaluate((el) => {
      const active = document.activeElement;
      if (active === el) return "there";
      // A group that is one Tab stop (its other choices out of the Tab order) is walked with the arrows.
      const group = active?.closest("[role=radiogroup], [role=tablist]");
      const oneStop = group?.querySelector("[role=radio][tabindex='-1'], [role=tab][tabindex='-1']") != null;
      return oneStop && group?.contains(el) ? "group" : "away";
    });
    if (where === "there") return keys;
    await p.keyboard.press(where === "group" ? "ArrowRight" : "Tab");
  }
  const [wanted, focused] = await target.evaluate((el) => [el.outerHTML.slice(0, 120), document.activeElement?.outerHTML.slice(0, 120)]);
  throw new Error(`no focus on ${wanted} after ${CAP} keys; it is on ${focused}`);
}

const card = (p: Page, id: string) => p.locator(`[data-testid=order-card][data-order-id="${id}"]`);
const settled = (p: Page) => p.locator("[data-testid=actions][data-ready=true]").waitFor();

describe("an evening's work by keys", () => {
  it.each(SIZES)("counts the keys at $width×$height", async (size) => {
    const live = evening();
    const preparing = live.find((o) => o.status === "COURIER_SEARCHING")!;
    const pickup = live.find((o) => o.status === "READY_FOR_PICKUP")!;
    const p = await harness().open(
      {
        ...everyScreen(),
        ...deskScenario(live),
        menu_load: { ok: MENU },
        accept_order: { ok: order({ ...ARRIVING, status: "CONFIRMED" }) },
        reject_order: { ok: order({ ...ARRIVING_PICKUP, status: "REJECTED" }) },
        mark_order_ready: { ok: { ...preparing, status: "READY_FOR_PICKUP" } },
        hand_over_order: { ok: { ...pickup, status: "PICKED_UP" } },
        menu_update: { ok: { ...MENU.foods[0]!, preparationTimeMinutes: 30 } },
      },
      size,
    );
    await byTestId(p, "order-row").first().waitFor();
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-PREPARING").click();
    await card(p, preparing.id).waitFor();

    const counts: [string, number][] = [];
    const step = async (name: string, keys: () => Promise<number>) => {
      counts.push([name, await keys()]);
      console.log(`${name} at ${size.width}×${size.height}: ${counts.at(-1)![1]} keys`);
    };
    const enter = async () => {
      await focusTakesKeys(p);
      await p.keyboard.press("Enter");
      return 1;
    };

    await step("accept in the pop-up", async () => {
      await arrive(p, live, order(ARRIVING));
      await p.locator("[data-testid=incoming-popup][data-ready=true]").waitFor({ timeout: 15_000 });
      const keys = (await reach(p, byTestId(p, "incoming-accept"))) + (await enter());
      await expect.poll(() => calls(p, "accept_order")).toHaveLength(1);
      await script(p, "list_orders", { ok: page([order({ ...ARRIVING, status: "CONFIRMED" }), ...live]) });
      await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
      await focusTakesKeys(p);
      return keys;
    });

    await step("reject another with a reason", async () => {
      await arrive(p, live, order(ARRIVING_PICKUP));
      await p.locator("[data-testid=incoming-popup][data-ready=true]").waitFor({ timeout: 15_000 });
      let keys = (await reach(p, byTestId(p, "incoming-reject"))) + (await enter());
      await byTestId(p, "reject-dialog").waitFor();
      keys += await reach(p, byTestId(p, "reject-reason").nth(1));
      keys += await reach(p, byTestId(p, "reject-confirm"));
      keys += await enter();
      await expect.poll(() => calls(p, "reject_order")).toHaveLength(1);
      await script(p, "list_orders", { ok: page(live) });
      await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
      // As a person does, the hand waits to see the screen back before it walks on.
      await focusTakesKeys(p);
      return keys;
    });

    await step("mark an order ready", async () => {
      let keys = (await reach(p, card(p, preparing.id))) + (await enter());
      await settled(p);
      keys += (await reach(p, byTestId(p, "ready"))) + (await enter());
      await expect.poll(() => calls(p, "mark_order_ready")).toHaveLength(1);
      return keys;
    });

    await step("hand a pickup order over", async () => {
      await script(p, "get_order", orderAnswers(live));
      let keys = (await reach(p, byTestId(p, "tab-READY"))) + (await enter());
      keys += (await reach(p, card(p, pickup.id))) + (await enter());
      await settled(p);
      keys += (await reach(p, byTestId(p, "hand-over"))) + (await enter());
      await expect.poll(() => calls(p, "hand_over_order")).toHaveLength(1);
      return keys;
    });

    await step("edit a dish", async () => {
      let keys = (await reach(p, byTestId(p, "nav-menu"))) + (await enter());
      await byTestId(p, "food-card").first().waitFor();
      keys += (await reach(p, byTestId(p, "food-edit").first())) + (await enter());
      await byTestId(p, "food-prep").waitFor();
      keys += await reach(p, byTestId(p, "food-prep"));
      await byTestId(p, "food-prep").fill("30");
      keys += (await reach(p, byTestId(p, "food-save"))) + (await enter());
      await expect.poll(() => calls(p, "menu_update")).toHaveLength(1);
      await byTestId(p, "food-editor").waitFor({ state: "detached" });
      return keys;
    });

    const total = counts.reduce((sum, [, n]) => sum + n, 0);
    console.log(
      `keys for an evening's work at ${size.width}×${size.height}: ${counts.map(([name, n]) => `${name} ${n}`).join(", ")}; in all ${total}`,
    );
    expect(await calls(p, "accept_order")).toHaveLength(1);
  });
});
