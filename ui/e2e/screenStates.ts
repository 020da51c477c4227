// Every screen a user meets, each in a state worth looking at: the way there from a fresh
// page and what shows that it has come. The accessibility engine's run and the contrast
// measurements walk this one list.

import type { Page } from "playwright-core";
import type { AddOnEditor, AddOnGroup, AuditPage, MenuLoad, PrintersResult, TariffState, UpdateOffer, UpdateStatus } from "../src/ipc";
import { dish } from "../src/test/dishes";
import { restaurantProfile, staffAccount, tariffFields } from "../src/test/fixtures";
import type { Scenario } from "./bridge";
import { arrive, deskScenario, evening } from "./deskScenario";
import { SHELL_ANSWERS } from "./fixtures";
import { ARRIVING, order } from "./orders";
import { WEEK_FINANCE, WEEK_REPORT } from "./reportData";
import type { Harness, SIZES } from "./harness";
import { byTestId } from "./steps";

/** A menu with a dish of each kind: on sale, sold out, waiting for moderation, refused. */
export const MENU: MenuLoad = {
  foods: [
    dish({ id: "d1", name: "To'y oshi", price: 45_000, categoryId: "s1", description: "Qazi va bedana tuxumi bilan" }),
    dish({ id: "d2", name: "Manti (5 dona)", price: 32_000, categoryId: "s2", isAvailable: false }),
    dish({ id: "d3", name: "Ko'k choy, choynak", price: 8_000, categoryId: null, approvalStatus: "PENDING" }),
    dish({
      id: "d4",
      name: "Qozon kabob",
      price: 62_000,
      categoryId: "s1",
      isAvailable: false,
      approvalStatus: "REJECTED",
      rejectionReason: "Rasm taomga mos emas",
    }),
    dish({ id: "d5", name: "Lag'mon", price: 34_000, categoryId: "s2" }),
  ],
  sections: [
    { id: "s1", name: "Milliy taomlar", sortOrder: 0, isActive: true, foodCount: 2 },
    { id: "s2", name: "Sho'rvalar", sortOrder: 1, isActive: true, foodCount: 2 },
    { id: "s3", name: "Ichimliklar", sortOrder: 2, isActive: false, foodCount: 0 },
  ],
  globalCategories: [{ id: "gc_milliy", name: "Milliy taomlar", icon: null, sortOrder: 0, isActive: true }],
};

const GROUP: AddOnGroup = {
  id: "g1",
  title: "Go'sht",
  titleUzCyrl: null,
  titleRu: null,
  description: null,
  descriptionUzCyrl: null,
  descriptionRu: null,
  selectionMode: "SINGLE",
  isRequired: true,
  minSelections: 1,
  maxSelections: 1,
  options: [option("o1", "Qo'y go'shti", 4_000, true), option("o2", "Mol go'shti", 0, false)],
};

function option(id: string, title: string, priceDelta: number, isAvailable: boolean) {
  return {
    id,
    title,
    titleUzCyrl: null,
    titleRu: null,
    description: null,
    descriptionUzCyrl: null,
    descriptionRu: null,
    priceDelta,
    image: null,
    isDefault: false,
    isAvailable,
  };
}

export const ADDONS: AddOnEditor = {
  food: { id: "d1", name: "To'y oshi", price: 45_000, image: null, approvalStatus: "APPROVED" },
  version: 3,
  published: [GROUP],
  proposal: null,
  lastApprovedAt: "2026-12-01T09:00:00Z",
  lastApprovedByName: "Markaziy Admin",
};

export const STAFF = [
  staffAccount({
    id: "m1",
    fullName: "Dilnoza Karimova",
    login: "menejer",
    phone: "+998 90 123 45 67",
    restaurantRole: "MANAGER",
    isSelf: true,
    activeSessions: 1,
  }),
  staffAccount({ id: "s1", fullName: "Sardor Aliyev", login: "kassir", phone: null, restaurantRole: "STAFF" }),
  staffAccount({
    id: "s2",
    fullName: "Jasur Toshmatov",
    login: "jasur",
    phone: "+998 91 765 43 21",
    restaurantRole: "STAFF",
    status: "INACTIVE",
  }),
];

const TARIFF: TariffState = {
  source: "ZONE",
  current: tariffFields({ fixedFee: 15_000 }),
  proposals: [],
  zoneActive: true,
};

const JOURNAL: AuditPage = {
  entries: [
    {
      id: "a1",
      at: "2026-12-13T09:05:00Z",
      actor: "Dilnoza Karimova",
      actorRole: "MANAGER",
      action: "OPEN_STATE",
      targetType: "RESTAURANT",
      summary: "Restoran ochildi",
      reason: null,
    },
    {
      id: "a2",
      at: "2026-12-13T08:40:00Z",
      actor: "Sardor Aliyev",
      actorRole: "STAFF",
      action: "FOOD_AVAILABILITY",
      targetType: "FOOD",
      summary: "Manti tugadi deb belgilandi",
      reason: "Xamir tugadi",
    },
  ],
  nextCursor: null,
};

const LISTING: PrintersResult = {
  printers: ["Bar58", "Kitchen"],
  defaultPrinter: "Kitchen",
  statuses: [
    { name: "Bar58", state: "ready", filePrinter: false },
    { name: "Kitchen", state: "ready", filePrinter: false },
  ],
};

const OFFER: UpdateOffer = {
  version: "0.2.8",
  currentVersion: "0.2.7",
  notes: "Hisobotlar tezroq ochiladi.",
  date: "2026-12-10T09:00:00Z",
};
const UPDATES: UpdateStatus = { enabled: true, channel: "stable", currentVersion: "0.2.7" };

/** The desk of a manager signed in on an evening, with every screen's answers. */
export function everyScreen(): Scenario {
  return {
    ...deskScenario(evening()),
    menu_load: { ok: MENU },
    addons_load: { ok: ADDONS },
    staff_list: { ok: STAFF },
    report_load: { ok: WEEK_REPORT },
    finance_load: { ok: WEEK_FINANCE },
    settings_profile: { ok: restaurantProfile({ phone: "+998 71 200 40 40", address: "Toshkent, Chilonzor 1-mavze, 7" }) },
    settings_tariff: { ok: TARIFF },
    settings_audit: { ok: JOURNAL },
    print_prefs: { ok: { printerName: null, paper: "80", autoPrint: true, autoKitchen: true, autoReceipt: false } },
    print_printers: { ok: LISTING },
    print_paper_support: { ok: { known: true, a4: true, mm80: true, mm58: true } },
    update_status: { ok: UPDATES },
    update_check: { ok: OFFER },
  };
}

export interface ScreenState {
  name: string;
  scenario?: () => Scenario;
  /** From the page just opened to the state, waiting for what shows it has come. */
  reach: (p: Page) => Promise<void>;
}

const click = (p: Page, id: string) => byTestId(p, id).click();
const seen = (p: Page, id: string) => byTestId(p, id).first().waitFor();
const desk = async (p: Page) => seen(p, "order-row");

async function orders(p: Page, stage: string) {
  await desk(p);
  await click(p, "nav-orders");
  await click(p, `tab-${stage}`);
  await seen(p, "orders-list");
  await p.locator(`[data-testid=tab-${stage}][aria-selected=true]`).waitFor();
}

async function menu(p: Page) {
  await desk(p);
  await click(p, "nav-menu");
  await seen(p, "food-card");
}

async function settings(p: Page, tab: string, ready: string) {
  await desk(p);
  await click(p, "nav-settings");
  await click(p, `settings-tabs-${tab}`);
  await seen(p, ready);
}

async function reports(p: Page, tab: string | null, ready: string) {
  await desk(p);
  await click(p, "nav-reports");
  await seen(p, "reports-card-orders-value");
  if (tab !== null) await click(p, `reports-tabs-${tab}`);
  await seen(p, ready);
}

/** The pop-up of a new order, once it takes input. */
async function popup(p: Page) {
  await desk(p);
  const live = evening();
  await arrive(p, live, order(ARRIVING));
  await p.locator("[data-testid=incoming-popup][data-ready=true]").waitFor({ timeout: 15_000 });
}

export const SCREEN_STATES: readonly ScreenState[] = [
  {
    name: "login",
    scenario: () => ({ ...SHELL_ANSWERS, restore_session: { ok: null } }),
    reach: (p) => seen(p, "login-screen"),
  },
  { name: "dashboard", reach: desk },
  ...["NEW", "PREPARING", "READY", "HANDED_OVER", "DONE", "CLOSED"].map((stage) => ({
    name: `orders-${stage}`,
    reach: (p: Page) => orders(p, stage),
  })),
  {
    name: "order-detail",
    reach: async (p) => {
      await orders(p, "PREPARING");
      await byTestId(p, "order-card").first().click();
      await seen(p, "timeline-entry");
    },
  },
  {
    name: "order-detail-ready",
    reach: async (p) => {
      await orders(p, "READY");
      await byTestId(p, "order-card").first().click();
      await seen(p, "hand-over");
    },
  },
  {
    name: "cancel-reasons",
    reach: async (p) => {
      await orders(p, "PREPARING");
      await byTestId(p, "order-card").first().click();
      await click(p, "cancel");
      await seen(p, "cancel-dialog");
    },
  },
  { name: "popup", reach: popup },
  {
    name: "popup-reasons",
    reach: async (p) => {
      await popup(p);
      await click(p, "incoming-reject");
      await seen(p, "reject-dialog");
    },
  },
  { name: "menu", reach: menu },
  {
    name: "dish-editor",
    reach: async (p) => {
      await menu(p);
      await byTestId(p, "food-edit").first().click();
      await seen(p, "food-name");
    },
  },
  {
    name: "add-ons",
    reach: async (p) => {
      await menu(p);
      await byTestId(p, "food-addons").first().click();
      await seen(p, "addons-option");
    },
  },
  {
    name: "sections",
    reach: async (p) => {
      await menu(p);
      await click(p, "menu-sections");
      await seen(p, "section-row");
    },
  },
  { name: "reports-overview", reach: (p) => reports(p, null, "reports-overview") },
  { name: "reports-methods", reach: (p) => reports(p, "methods", "reports-methods") },
  { name: "reports-balance", reach: (p) => reports(p, "balance", "reports-balance-value") },
  { name: "reports-dishes", reach: (p) => reports(p, "dishes", "reports-dishes-table") },
  {
    name: "staff",
    reach: async (p) => {
      await desk(p);
      await click(p, "nav-employees");
      await seen(p, "staff-row");
    },
  },
  {
    name: "staff-form",
    reach: async (p) => {
      await desk(p);
      await click(p, "nav-employees");
      await click(p, "staff-add");
      await seen(p, "staff-form-name");
    },
  },
  { name: "settings-restaurant", reach: (p) => settings(p, "restaurant", "settings-tariff") },
  { name: "settings-printing", reach: (p) => settings(p, "printing", "print-printer") },
  { name: "settings-app", reach: (p) => settings(p, "app", "update-available") },
  { name: "settings-profile", reach: (p) => settings(p, "profile", "settings-profile") },
  { name: "settings-journal", reach: (p) => settings(p, "journal", "settings-journal-entry") },
  {
    name: "sign-out",
    reach: async (p) => {
      await desk(p);
      await click(p, "logout");
      await seen(p, "logout-question");
    },
  },
];

/**
 * The page that the rows at one window size share, and how each row gets it: the page the row before
 * finished on, back on the desk by the sidebar, else a fresh one showing every screen.
 */
export function sharedDesk(harness: () => Harness, size: (typeof SIZES)[number]) {
  // The page the last row finished on, with what closes what it left open; none after a row that
  // did not finish, for the page may be anywhere then.
  let left: { p: Page; tidy: ((p: Page) => Promise<void>) | undefined } | null = null;
  let handed: Page | null = null;
  return {
    /** The desk for the next row. */
    async next(): Promise<Page> {
      const last = left;
      left = null;
      handed = null;
      if (last !== null) {
        try {
          await last.tidy?.(last.p);
          await byTestId(last.p, "nav-dashboard").click();
          await byTestId(last.p, "order-row").first().waitFor();
          handed = last.p;
          return last.p;
        } catch (failure) {
          console.log(`the page did not get back to the desk, a fresh one instead: ${String(failure)}`);
        }
      }
      handed = await harness().open(everyScreen(), size);
      return handed;
    },
    /** The row on `p` got through: the next takes the page on, after `tidy`. */
    finished(p: Page, tidy?: (p: Page) => Promise<void>) {
      // One that ran out of time and went on meanwhile has a page no longer handed out.
      if (p === handed) left = { p, tidy };
    },
  };
}
