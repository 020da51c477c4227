import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { MenuLoad } from "../src/ipc";
import { dish as food } from "../src/test/dishes";
import { staffAccount } from "../src/test/fixtures";
import type { Scenario } from "./bridge";
import { quietDesk } from "./deskScenario";
import { SIZES, shot, useHarness } from "./harness";
import { byTestId, focusByHand } from "./steps";

const harness = useHarness();

// Names as long as the fields take: a section's 60 characters, a person's full name.
const LONG_SECTION = "Milliy taomlar va bayram dasturxoni uchun maxsus buyurtmalar";

const dish = (id: string, name: string, price: number, categoryId: string | null) => food({ id, name, price, categoryId });

const MENU: MenuLoad = {
  foods: [dish("d1", "To'y oshi", 45_000, "s1"), dish("d2", "Manti (5 dona)", 32_000, "s2"), dish("d3", "Ko'k choy, choynak", 8_000, null)],
  sections: [
    { id: "s1", name: LONG_SECTION, sortOrder: 0, isActive: true, foodCount: 1 },
    { id: "s2", name: "Sho'rvalar", sortOrder: 1, isActive: true, foodCount: 1 },
    { id: "s3", name: "Ichimliklar", sortOrder: 2, isActive: false, foodCount: 0 },
  ],
  globalCategories: [{ id: "gc_milliy", name: "Milliy taomlar", icon: null, sortOrder: 0, isActive: true }],
};

const staff = (id: string, fullName: string, login: string | null, phone: string | null, role: "MANAGER" | "STAFF", isSelf = false) =>
  staffAccount({
    id,
    fullName,
    login,
    phone,
    restaurantRole: role,
    lastActiveAt: "2026-12-13T09:05:00Z",
    activeSessions: isSelf ? 1 : 0,
    isSelf,
  });

const STAFF = [
  staff("m1", "Dilnoza Karimova", "menejer", "+998 90 123 45 67", "MANAGER", true),
  staff("s1", "Abdurahmonov Jasurbek Shavkatovich", "jasurbek.abdurahmonov", "+998 91 765 43 21", "STAFF"),
  staff("s2", "Sardor Aliyev", "kassir", null, "STAFF"),
];

function scenario(): Scenario {
  return {
    ...quietDesk(),
    menu_load: { ok: MENU },
    staff_list: { ok: STAFF },
  };
}

async function openMenu(p: Page) {
  await byTestId(p, "nav-menu").click();
  await byTestId(p, "menu-filter-section").waitFor();
}

const widthOf = (p: Page, testId: string) => byTestId(p, testId).evaluate((e) => e.getBoundingClientRect().width);

describe("the menu's long names", () => {
  for (const size of SIZES) {
    it(`keep the search field wide and give section names room at ${size.width}x${size.height}`, async () => {
      const p = await harness().open(scenario(), size);
      await openMenu(p);
      await byTestId(p, "menu-filter-section").selectOption("s1");
      expect(await widthOf(p, "menu-search")).toBeGreaterThanOrEqual(220);
      expect(await byTestId(p, "menu-filter-section").getAttribute("title")).toBe(LONG_SECTION);
      await shot(p, "menu-long-section");

      await byTestId(p, "menu-sections").click();
      const row = byTestId(p, "section-row").first();
      await row.waitFor();
      // The name has most of the row: 60 characters take two lines at most.
      const name = row.getByText(LONG_SECTION);
      const lineHeight = await name.evaluate((e) => parseFloat(getComputedStyle(e).lineHeight));
      expect(await name.evaluate((e) => e.getBoundingClientRect().height)).toBeLessThanOrEqual(lineHeight * 2 + 1);
      await shot(p, "menu-sections-dialog");
      await p.close();
    });

    it(`say at the dish name's field that it is cut at 120 characters at ${size.width}x${size.height}`, async () => {
      const p = await harness().open(scenario(), size);
      await openMenu(p);
      await byTestId(p, "menu-add").click();
      const name = byTestId(p, "food-name");
      await name.waitFor();
      await name.fill("Osh");
      expect(await byTestId(p, "food-name-limit").count()).toBe(0);
      await name.fill("Qozonkabob ".repeat(12) + "va boshqa");
      expect(((await name.inputValue()) ?? "").length).toBe(120);
      expect(await byTestId(p, "food-name-limit").textContent()).toBe("Nomi 120 belgidan oshmasin.");
      await shot(p, "menu-dish-name-limit");
      await p.close();
    });
  }
});

// A menu of 300 dishes with photos: the grid draws the rows near the view only.
const PHOTO = `data:image/jpeg;base64,${readFileSync(new URL("../../assets/dishes/med_osh.thumb.jpg", import.meta.url)).toString("base64")}`;
const LONG_MENU: MenuLoad = {
  ...MENU,
  foods: Array.from({ length: 300 }, (_, i) => ({
    ...dish(`m${i}`, `Taom ${i + 1}`, 20_000 + i * 100, i % 2 ? "s1" : "s2"),
    description: i % 3 ? "Qozonda damlangan, ko'katlar va qatiq bilan." : "",
    image: `/api/media/m${i}`,
    approvalStatus: i % 7 === 3 ? "PENDING" : "APPROVED",
    isAvailable: i % 5 !== 4,
  })),
};

describe("a long menu", () => {
  const drawn = (p: Page) => byTestId(p, "food-card").evaluateAll((cards) => cards.map((c) => (c as HTMLElement).dataset["foodId"]));

  for (const size of SIZES) {
    it(`draws the cards near the view only, in the grid's own columns, at ${size.width}x${size.height}`, async () => {
      const p = await harness().open({ ...scenario(), menu_load: { ok: LONG_MENU }, menu_image: { ok: PHOTO } }, size);
      await openMenu(p);
      await byTestId(p, "food-image").first().waitFor();
      const first = await drawn(p);
      expect(first[0]).toBe("m0");
      expect(first.length).toBeLessThan(40);
      // As many 260 px columns as fit, sharing the width, 16 px apart: what auto-fill lays out.
      const layout = await byTestId(p, "menu-grid").evaluate((grid) => {
        const cards = Array.from(grid.querySelectorAll<HTMLElement>("[data-testid=food-card]"));
        const top = cards[0]!.getBoundingClientRect().top;
        const row = cards.filter((c) => c.getBoundingClientRect().top === top);
        return { width: grid.clientWidth, columns: row.length, cardWidth: row[0]!.getBoundingClientRect().width };
      });
      const columns = Math.floor((layout.width + 16) / 276);
      expect(layout.columns).toBe(columns);
      expect(layout.cardWidth).toBeCloseTo((layout.width - 16 * (columns - 1)) / columns, 0);
      await shot(p, "menu-long");

      // To the end and back: the last dishes come, the first ones go.
      await p.locator("main").evaluate((m) => m.scrollTo(0, m.scrollHeight));
      await p.locator('[data-food-id="m299"]').waitFor();
      // The rows drawn now have their true heights: the end is where they put it.
      await p.locator("main").evaluate((m) => m.scrollTo(0, m.scrollHeight));
      expect(await drawn(p)).not.toContain("m0");
      await shot(p, "menu-long-end");
      await p.locator("main").evaluate((m) => m.scrollTo(0, 0));
      await p.locator('[data-food-id="m0"]').waitFor();
      await p.close();
    });
  }

  // A busy machine's frames, and with them the scroll events, can come only after several keys:
  // the second case hears of no scroll at all.
  for (const { when, heard } of [
    { when: "", heard: true },
    { when: " before the page has heard of the scroll", heard: false },
  ]) {
    it(`reaches the cards beyond the first screen with Tab, scrolling them into view${when}`, async () => {
      const p = await harness().open({ ...scenario(), menu_load: { ok: LONG_MENU }, menu_image: { ok: PHOTO } }, SIZES[0]);
      await openMenu(p);
      await byTestId(p, "food-card").first().waitFor();
      if (!heard) await p.evaluate(() => window.addEventListener("scroll", (e) => e.stopImmediatePropagation(), true));
      const first = await drawn(p);
      await focusByHand(byTestId(p, "menu-select-all"));
      // Five stops a card: its tick box, name, switch, editor and add-ons.
      for (let i = 0; i < (first.length + 4) * 5; i += 1) await p.keyboard.press("Tab");
      const focused = await p.evaluate(() => {
        const card = document.activeElement?.closest<HTMLElement>("[data-testid=food-card]");
        const r = document.activeElement!.getBoundingClientRect();
        return { id: card?.dataset["foodId"] ?? null, inView: r.top >= 0 && r.bottom <= window.innerHeight };
      });
      expect(focused.id).not.toBeNull();
      expect(Number(focused.id!.slice(1))).toBeGreaterThanOrEqual(first.length);
      expect(focused.inView).toBe(true);
      await p.close();
    });
  }

  it("finds a dish far down the menu by its name", async () => {
    const p = await harness().open({ ...scenario(), menu_load: { ok: LONG_MENU }, menu_image: { ok: PHOTO } }, SIZES[0]);
    await openMenu(p);
    expect(await drawn(p)).not.toContain("m249");
    await byTestId(p, "menu-search").fill("Taom 250");
    await p.locator('[data-food-id="m249"]').waitFor();
    expect(await drawn(p)).toEqual(["m249"]);
    await p.close();
  });
});

describe("the staff list", () => {
  for (const size of SIZES) {
    it(`keeps a login and a phone whole, each on its line, at ${size.width}x${size.height}`, async () => {
      const p = await harness().open(scenario(), size);
      await byTestId(p, "nav-employees").click();
      await byTestId(p, "staff-table").waitFor();
      const lines = await byTestId(p, "staff-row").evaluateAll((rows) =>
        rows.map((row) =>
          Array.from(row.querySelectorAll<HTMLElement>("[data-staff-line]")).map((line) => {
            const range = document.createRange();
            range.selectNodeContents(line);
            // One text line each: every box of the text sits on the same line.
            const tops = new Set(Array.from(range.getClientRects()).map((r) => Math.round(r.top)));
            return { text: line.textContent, lines: tops.size };
          }),
        ),
      );
      expect(lines[0]).toEqual([
        { text: "menejer", lines: 1 },
        { text: "+998 90 123 45 67", lines: 1 },
      ]);
      expect(lines[1]).toEqual([
        { text: "jasurbek.abdurahmonov", lines: 1 },
        { text: "+998 91 765 43 21", lines: 1 },
      ]);
      expect(lines[2]).toEqual([{ text: "kassir", lines: 1 }]);
      await shot(p, "staff-list");
      await p.close();
    });
  }
});
