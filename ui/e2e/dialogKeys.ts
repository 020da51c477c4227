// Every dialog by keys alone, as a cashier who works from the keyboard meets it: opened with
// Enter (or an arrow) on its opener, it has the focus; twenty Tabs, and as many Shift+Tabs,
// never leave it, whatever lies beneath; Escape or its confirm gives the focus back to the
// opener, or to what took the opener's place.
//
// The dialogs of one window size share a page: each starts on the desk, reached by the sidebar
// from where the one before left it, and reaches its screen afresh from there. A dialog that did
// not get through leaves the next a fresh page.

import { describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import type { CommandName } from "../src/ipc";
import type { Scenario } from "./bridge";
import { arrive, evening } from "./deskScenario";
import { SIZES, shot, useHarness } from "./harness";
import { ARRIVING, order, page } from "./orders";
import { MENU, STAFF, sharedDesk } from "./screenStates";
import { byTestId, emit, focusByHand, focusTakesKeys, pageTakesPresses, script } from "./steps";

const harness = useHarness();

/**
 * The focused element as a test id, else its accessible label, else its text; and whether it lies
 * inside the element of `testId`. Read in one go, as each of the forty Tabs asks both.
 */
const focusNow = (p: Page, testId = "") =>
  p.evaluate((id) => {
    const el = document.activeElement as HTMLElement | null;
    const box = id === "" ? null : document.querySelector(`[data-testid="${id}"]`);
    const name =
      !el || el === document.body
        ? "nothing"
        : (el.dataset["testid"] ?? el.getAttribute("aria-label") ?? el.textContent?.trim() ?? el.tagName);
    return { name, inside: box !== null && el !== null && box.contains(el) };
  }, testId);

/** The focused element as a test id, else its accessible label, else its text. */
const focused = async (p: Page) => (await focusNow(p)).name;

/** Whether the focus is on the `index`-th element of `testId`. */
const nth = (p: Page, testId: string, index: number) =>
  p.evaluate(([id, i]) => document.querySelectorAll(`[data-testid="${id}"]`)[i] === document.activeElement, [testId, index] as const);

interface Target {
  testId: string;
  /** Which of the elements of that test id: the first unless said. */
  index?: number;
  /** The name on the card or the row that holds it: the dish or the person it acts on. */
  of?: string;
}

/** The text of the dish's card or the person's row that holds the element. */
const holderText = (l: Locator) => l.evaluate((el) => el.closest("[data-testid=food-card], [data-testid=staff-row]")?.textContent ?? "");

/** The arguments of every call of `cmd` after the first `from` calls of the page, in order. */
const callsSince = (p: Page, cmd: CommandName, from: number) =>
  p.evaluate(
    ([c, f]) =>
      window.__e2e.calls
        .slice(f)
        .filter((x) => x.cmd === c)
        .map((x) => x.args),
    [cmd, from] as const,
  );

interface DialogCase {
  name: string;
  /** The commands its dialog sends, answered from the case's start on. */
  answers?: Scenario;
  /** From the desk to where the opener is. */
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
  /** What the dialog's closing sent, when it sends something: `sent` reads a command's calls since the case began. */
  sent?: (sent: (cmd: CommandName) => Promise<Record<string, unknown>[]>) => Promise<void>;
  /** What closes what the case leaves open over the page, so the sidebar takes clicks again. */
  tidy?: (p: Page) => Promise<void>;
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

/**
 * The pop-up's order put aside by Escape, and out of the platform's list again: the desk as it
 * was before the order came, once the page's own pause after the pop-up has run out.
 */
async function popupGone(p: Page) {
  await focusTakesKeys(p);
  await p.keyboard.press("Escape");
  await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
  const live = page(evening());
  await script(p, "list_orders", { ok: live });
  await emit(p, "orders:page", live);
  await p.locator(`[data-testid=order-row][data-order-id="${ARRIVING.id}"]`).waitFor({ state: "detached" });
  await pageTakesPresses(p);
}

/** The editor closed by Escape, what was typed into it dropped in its question. */
async function editorDropped(p: Page) {
  await focusTakesKeys(p);
  await p.keyboard.press("Escape");
  await byTestId(p, "food-discard-dialog").waitFor();
  await focusByHand(byTestId(p, "food-discard-dialog-confirm"));
  await focusTakesKeys(p);
  await p.keyboard.press("Enter");
  await byTestId(p, "food-editor").waitFor({ state: "detached" });
}

const ESCAPE = { key: "Escape" } as const;
const at = (testId: string, index = 0, of?: string): Target => ({ testId, index, ...(of !== undefined && { of }) });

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
    tidy: popupGone,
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
    answers: { menu_update: { ok: { ...SECOND_DISH, preparationTimeMinutes: 30 } } },
    reach: (p) => go(p, "menu", "food-card"),
    opener: at("food-edit", 1, SECOND_DISH.name),
    dialog: "food-editor",
    first: "food-name",
    leave: { press: "food-save", before: (p) => byTestId(p, "food-prep").fill("30") },
    after: at("food-edit", 1),
    sent: async (sent) => expect(await sent("menu_update")).toEqual([{ foodId: SECOND_DISH.id, patch: { preparationTimeMinutes: 30 } }]),
  },
  {
    name: "a dish's O'chirish, over its editor",
    answers: { menu_delete: { ok: { mode: "DELETED", message: null } } },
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
    sent: async (sent) => expect(await sent("menu_delete")).toEqual([{ foodId: SECOND_DISH.id }]),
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
    tidy: editorDropped,
  },
  {
    name: "a dish's add-ons",
    reach: (p) => go(p, "menu", "food-card"),
    opener: at("food-addons", 0, MENU.foods[0]!.name),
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
    opener: at("staff-password", 0, STAFF[1]!.fullName),
    dialog: "staff-form",
    first: "staff-form-password",
    leave: ESCAPE,
    after: at("staff-password"),
  },
  {
    name: "a person's O'chirish, confirmed",
    answers: { staff_update: { ok: { ...STAFF[1]!, status: "INACTIVE" } } },
    reach: (p) => go(p, "employees", "staff-row"),
    opener: at("staff-deactivate", 0, STAFF[1]!.fullName),
    dialog: "staff-confirm",
    first: "Yopish",
    leave: { press: "staff-confirm-confirm" },
    // The row's Faollashtirish stands where its O'chirish was.
    after: at("staff-activate"),
    sent: async (sent) => expect(await sent("staff_update")).toHaveLength(1),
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
    const shared = sharedDesk(harness, size);
    it.each(CASES)("$name: open, twenty Tabs each way inside, and back", async (c) => {
      const p = await shared.next();
      for (const [cmd, answer] of Object.entries(c.answers ?? {})) await script(p, cmd as CommandName, answer);
      const from = await p.evaluate(() => window.__e2e.calls.length);
      await c.reach(p);
      const opener = byTestId(p, c.opener.testId).nth(c.opener.index ?? 0);
      // The page's changes in the cases before (a dish gone, a person stopped) must not have moved it onto another's.
      if (c.opener.of !== undefined) expect(await holderText(opener), "what the opener acts on").toContain(c.opener.of);
      await focusByHand(opener);
      await focusTakesKeys(p);
      await p.keyboard.press(c.key ?? "Enter");
      await byTestId(p, c.dialog).waitFor();
      await expect.poll(() => focused(p)).toBe(c.first);
      await shot(p, `keys-${c.dialog}-open`);

      for (const key of ["Tab", "Shift+Tab"]) {
        for (let i = 0; i < 20; i += 1) {
          await p.keyboard.press(key);
          const now = await focusNow(p, c.dialog);
          expect(now.inside, `${key} ${i + 1}: ${now.name}`).toBe(true);
        }
      }

      if ("key" in c.leave) {
        await p.keyboard.press(c.leave.key);
      } else {
        await c.leave.before?.(p);
        await focusByHand(byTestId(p, c.leave.press));
        await focusTakesKeys(p);
        await p.keyboard.press("Enter");
      }
      await byTestId(p, c.dialog).waitFor({ state: "detached" });
      await expect.poll(() => nth(p, c.after.testId, c.after.index ?? 0)).toBe(true);
      await c.sent?.((cmd) => callsSince(p, cmd, from));
      shared.finished(p, c.tidy);
    });
  });
}
