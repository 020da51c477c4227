// Every dialog by keys alone, as a cashier who works from the keyboard meets it: opened with
// Enter (or an arrow) on its opener, it has the focus; twenty Tabs, and as many Shift+Tabs,
// never leave it, whatever lies beneath; Escape or its confirm gives the focus back to the
// opener, or to what took the opener's place.

import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Scenario } from "./bridge";
import { arrive, evening } from "./deskScenario";
import { SIZES, shot, useHarness } from "./harness";
import { ARRIVING, order } from "./orders";
import { MENU, STAFF, everyScreen } from "./screenStates";
import { byTestId, calls, focusTakesKeys } from "./steps";

const harness = useHarness();

/** The focused element as a test id, else its accessible label, else its text. */
const focused = (p: Page) =>
  p.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    if (!el || el === document.body) return "nothing";
    return el.dataset["testid"] ?? el.getAttribute("aria-label") ?? el.textContent?.trim() ?? el.tagName;
  });

/** Whether the focus is inside the element of `testId`. */
const focusIn = (p: Page, testId: string) =>
  p.evaluate((id) => {
    const el = document.activeElement;
    const box = document.querySelector(`[data-testid="${id}"]`);
    return box !== null && el !== null && box.contains(el);
  }, testId);

/** Whether the focus is on the `index`-th element of `testId`. */
const nth = (p: Page, testId: string, index: number) =>
  p.evaluate(([id, i]) => document.querySelectorAll(`[data-testid="${id}"]`)[i] === document.activeElement, [testId, index] as const);

interface Target {
  testId: string;
  /** Which of the elements of that test id: the first unless said. */
  index?: number;
}

interface DialogCase {
  name: string;
  scenario?: () => Scenario;
  /** From the fresh page to where the opener is. */
  reach: (p: Page) => Promise<void>;
  opener: Target;
  /** The key that opens the dialog from the focused opener. */
  key?: string;
  dialog: string;
  /** What has the focus once it is open: its first field when it has one to fill, else its first control. */
  first: string;
  /** How it is left: Escape, or Enter on one of its buttons (after what `before` does). */
  leave: { key: "Escape" } | { press: string; before?: (p: Page) => Promise<void> };
  /** Where the focus is afterwards: the opener, or what took its place. */
  after: Target;
  /** What the dialog's closing sent, when it sends something. */
  sent?: (p: Page) => Promise<void>;
}

const seen = (p: Page, id: string) => byTestId(p, id).first().waitFor();

async function desk(p: Page) {
  await seen(p, "order-row");
}
async function go(p: Page, section: string, ready: string) {
  await desk(p);
  await byTestId(p, `nav-${section}`).click();
  await seen(p, ready);
}
async function settingsTab(p: Page, tab: string, ready: string) {
  await go(p, "settings", "settings-tabs");
  await byTestId(p, `settings-tabs-${tab}`).click();
  await seen(p, ready);
}
async function preparingDetail(p: Page) {
  await go(p, "orders", "orders-list");
  await byTestId(p, "tab-PREPARING").click();
  await byTestId(p, "order-card").first().click();
  await seen(p, "timeline-entry");
}
async function popup(p: Page) {
  await desk(p);
  await arrive(p, evening(), order(ARRIVING));
  await p.locator("[data-testid=incoming-popup][data-ready=true]").waitFor({ timeout: 15_000 });
}

const ESCAPE = { key: "Escape" } as const;
const at = (testId: string, index = 0): Target => ({ testId, index });

// "Tahrirlash" of the second dish, whose card is the second of the grid.
const SECOND_DISH = MENU.foods[1]!;

const CASES: readonly DialogCase[] = [
  {
    name: "the top bar's Chiqish",
    reach: desk,
    opener: at("logout"),
    dialog: "logout-question",
    first: "logout-question-cancel",
    leave: ESCAPE,
    after: at("logout"),
  },
  {
    name: "the profile tab's Chiqish",
    reach: (p) => settingsTab(p, "profile", "settings-logout"),
    opener: at("settings-logout"),
    dialog: "logout-question",
    first: "logout-question-cancel",
    leave: { press: "logout-question-cancel" },
    after: at("settings-logout"),
  },
  {
    name: "the detail's Bekor qilish",
    reach: preparingDetail,
    opener: at("cancel"),
    dialog: "cancel-dialog",
    first: "cancel-reason",
    leave: ESCAPE,
    after: at("cancel"),
  },
  {
    name: "the pop-up's Rad etish",
    reach: popup,
    opener: at("incoming-reject"),
    dialog: "reject-dialog",
    first: "reject-reason",
    leave: ESCAPE,
    after: at("incoming-reject"),
  },
  {
    name: "the menu's Yangi taom",
    reach: (p) => go(p, "menu", "food-card"),
    opener: at("menu-add"),
    dialog: "food-editor",
    first: "food-name",
    leave: ESCAPE,
    after: at("menu-add"),
  },
  {
    name: "a dish's Tahrirlash, saved",
    scenario: () => ({ ...everyScreen(), menu_update: { ok: { ...SECOND_DISH, preparationTimeMinutes: 30 } } }),
    reach: (p) => go(p, "menu", "food-card"),
    opener: at("food-edit", 1),
    dialog: "food-editor",
    first: "food-name",
    leave: { press: "food-save", before: (p) => byTestId(p, "food-prep").fill("30") },
    after: at("food-edit", 1),
    sent: async (p) => expect(await calls(p, "menu_update")).toEqual([{ foodId: SECOND_DISH.id, patch: { preparationTimeMinutes: 30 } }]),
  },
  {
    name: "a dish's O'chirish, over its editor",
    scenario: () => ({ ...everyScreen(), menu_delete: { ok: { mode: "DELETED", message: null } } }),
    reach: async (p) => {
      await go(p, "menu", "food-card");
      await byTestId(p, "food-edit").nth(1).click();
      await seen(p, "food-delete");
    },
    opener: at("food-delete"),
    dialog: "food-delete-dialog",
    first: "Yopish",
    leave: { press: "food-delete-dialog-confirm" },
    // The dish is gone with its card and its editor: the next dish's Tahrirlash has its place.
    after: at("food-edit", 1),
    sent: async (p) => expect(await calls(p, "menu_delete")).toEqual([{ foodId: SECOND_DISH.id }]),
  },
  {
    name: "the editor's question before dropping what was typed",
    reach: async (p) => {
      await go(p, "menu", "food-card");
      await byTestId(p, "food-edit").first().click();
      await byTestId(p, "food-name").fill("To'y oshi (katta)");
    },
    opener: at("food-name"),
    key: "Escape",
    dialog: "food-discard-dialog",
    first: "Yopish",
    leave: ESCAPE,
    after: at("food-name"),
  },
  {
    name: "a dish's add-ons",
    reach: (p) => go(p, "menu", "food-card"),
    opener: at("food-addons"),
    dialog: "addons-dialog",
    first: "Yopish",
    leave: ESCAPE,
    after: at("food-addons"),
  },
  {
    name: "the menu's sections",
    reach: (p) => go(p, "menu", "food-card"),
    opener: at("menu-sections"),
    dialog: "sections-dialog",
    first: "Yopish",
    leave: ESCAPE,
    after: at("menu-sections"),
  },
  {
    name: "a new staff account",
    reach: (p) => go(p, "employees", "staff-row"),
    opener: at("staff-add"),
    dialog: "staff-form",
    first: "staff-form-name",
    leave: ESCAPE,
    after: at("staff-add"),
  },
  {
    name: "a person's Yangi parol",
    reach: (p) => go(p, "employees", "staff-row"),
    opener: at("staff-password"),
    dialog: "staff-form",
    first: "staff-form-password",
    leave: ESCAPE,
    after: at("staff-password"),
  },
  {
    name: "a person's O'chirish, confirmed",
    scenario: () => ({ ...everyScreen(), staff_update: { ok: { ...STAFF[1]!, status: "INACTIVE" } } }),
    reach: (p) => go(p, "employees", "staff-row"),
    opener: at("staff-deactivate"),
    dialog: "staff-confirm",
    first: "Yopish",
    leave: { press: "staff-confirm-confirm" },
    // The row's Faollashtirish stands where its O'chirish was.
    after: at("staff-activate"),
    sent: async (p) => expect(await calls(p, "staff_update")).toHaveLength(1),
  },
  {
    name: "the open state's Offline, chosen by an arrow",
    reach: (p) => settingsTab(p, "restaurant", "settings-open-state"),
    opener: at("settings-open-state-OPEN"),
    key: "ArrowLeft",
    dialog: "settings-close-confirm",
    first: "Yopish",
    leave: ESCAPE,
    after: at("settings-open-state-CLOSED"),
  },
  {
    name: "the update's install",
    reach: (p) => settingsTab(p, "app", "update-install"),
    opener: at("update-install"),
    dialog: "update-confirm",
    first: "Yopish",
    leave: ESCAPE,
    after: at("update-install"),
  },
];

/** The scenarios at one window size: each size's run in a file of its own, the files side by side. */
export function dialogKeyScenarios(size: (typeof SIZES)[number]): void {
  describe(`dialogs by keys at ${size.width}×${size.height}`, () => {
    it.each(CASES)("$name: open, twenty Tabs each way inside, and back", async (c) => {
      const p = await harness().open((c.scenario ?? everyScreen)(), size);
      await c.reach(p);
      const opener = byTestId(p, c.opener.testId).nth(c.opener.index ?? 0);
      await opener.focus();
      await focusTakesKeys(p);
      await p.keyboard.press(c.key ?? "Enter");
      await byTestId(p, c.dialog).waitFor();
      await expect.poll(() => focused(p)).toBe(c.first);
      await shot(p, `keys-${c.dialog}-open`);

      for (const key of ["Tab", "Shift+Tab"]) {
        for (let i = 0; i < 20; i += 1) {
          await p.keyboard.press(key);
          expect(await focusIn(p, c.dialog), `${key} ${i + 1}: ${await focused(p)}`).toBe(true);
        }
      }

      if ("key" in c.leave) {
        await p.keyboard.press(c.leave.key);
      } else {
        await c.leave.before?.(p);
        await byTestId(p, c.leave.press).focus();
        await focusTakesKeys(p);
        await p.keyboard.press("Enter");
      }
      await byTestId(p, c.dialog).waitFor({ state: "detached" });
      await expect.poll(() => nth(p, c.after.testId, c.after.index ?? 0)).toBe(true);
      await c.sent?.(p);
    });
  });
}
