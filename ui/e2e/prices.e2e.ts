import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { AddOnEditor, MenuLoad } from "../src/ipc";
import type { Scenario } from "./bridge";
import { dish } from "../src/test/dishes";
import { quietDesk } from "./deskScenario";
import { SIZES, shot, useHarness } from "./harness";
import { byTestId, calls, focusByHand } from "./steps";

const harness = useHarness();

const DISH = dish({ id: "d1", name: "Lavash", price: 32_000, categoryId: null });
const MENU: MenuLoad = {
  foods: [DISH],
  sections: [],
  globalCategories: [{ id: "gc_milliy", name: "Milliy taomlar", icon: null, sortOrder: 0, isActive: true }],
};

const ADDONS: AddOnEditor = {
  food: { id: "d1", name: "Lavash", price: 32_000, image: null, approvalStatus: "APPROVED" },
  version: 1,
  published: [],
  proposal: null,
  lastApprovedAt: null,
  lastApprovedByName: null,
};

function scenario(): Scenario {
  return {
    ...quietDesk(),
    menu_load: { ok: MENU },
    addons_load: { ok: ADDONS },
    addons_save: { ok: ADDONS },
    menu_create: { ok: DISH },
  };
}

async function openMenu(size: (typeof SIZES)[number]): Promise<Page> {
  const p = await harness().open(scenario(), size);
  await byTestId(p, "nav-menu").click();
  await byTestId(p, "food-card").first().waitFor();
  return p;
}

describe("a price typed with a decimal comma", () => {
  it.each(SIZES)("stays in the dish editor as typed and is refused, at $width×$height", async (size) => {
    const p = await openMenu(size);
    await byTestId(p, "menu-add").click();
    await byTestId(p, "food-editor").waitFor();
    await byTestId(p, "food-name").fill("Chuchvara");
    await byTestId(p, "food-category").selectOption("gc_milliy");
    const price = byTestId(p, "food-price");
    await price.pressSequentially("12,5");
    expect(await price.inputValue()).toBe("12,5");
    await byTestId(p, "food-save").click();
    const error = p.getByText("Narx 1 dan 100 000 000 so'mgacha butun son bo'lsin.");
    await error.waitFor();
    expect(await price.getAttribute("aria-invalid")).toBe("true");
    expect(await price.inputValue()).toBe("12,5");
    expect(await calls(p, "menu_create")).toEqual([]);
    await shot(p, "price-dish-refused");
  });

  it.each(SIZES)("stays in an add-on's price as typed and is refused, at $width×$height", async (size) => {
    const p = await openMenu(size);
    await byTestId(p, "food-addons").first().click();
    await byTestId(p, "addons-edit").click();
    await byTestId(p, "addons-add-group").click();
    await byTestId(p, "addons-group-title").fill("Sous");
    await byTestId(p, "addons-option-title").fill("Pishloq");
    // A new option's price field is empty: what is typed is not joined to a 0 already there.
    const price = byTestId(p, "addons-option-price");
    expect(await price.inputValue()).toBe("");
    await price.pressSequentially("12,5");
    await focusByHand(byTestId(p, "addons-option-title"));
    expect(await price.inputValue()).toBe("12,5");
    await byTestId(p, "addons-save-draft").click();
    await expect.poll(() => byTestId(p, "addons-notice").textContent()).toBe("«Pishloq»: narx butun so'm va manfiy bo'lmasligi kerak.");
    expect(await price.inputValue()).toBe("12,5");
    expect(await calls(p, "addons_save")).toEqual([]);
    await shot(p, "price-addon-refused");

    // Mended to a whole sum, it is sent as typed.
    await price.fill("");
    await price.pressSequentially("1 500");
    await byTestId(p, "addons-save-draft").click();
    await expect.poll(async () => (await calls(p, "addons_save")).length).toBe(1);
    const [saved] = await calls(p, "addons_save");
    const config = saved?.["config"] as { groups: { options: { priceDelta: number }[] }[] };
    expect(config.groups[0]?.options[0]?.priceDelta).toBe(1500);
  });
});
