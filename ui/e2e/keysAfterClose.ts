// The table of keys after the new-order pop-up has closed, at one window size: every way it
// closes × what had the focus beneath × the keys that follow (an Enter alone, or a Tab and an
// Enter), by real keys and pointer on the page's own clock, stepped by the driver in the page
// (driver.ts), so a row waits out no time. However it closed and whenever the keys came, they
// move no order, print nothing and open no dialog: the focus lands on the part of the page it
// was in, an Enter there says so, and the keys that take the focus on from there act on nothing
// until the focus has rested on the control they reach, in every run after the close, the hand's
// second try among them; a control a key reached within the close's pause takes no Enter until it
// is seen, however long after (its first is held and said). Once the hand has rested with the
// focus drawn on a control, an Enter acts on it, and where it acted keys are ordinary again. A
// second pop-up over the landing lands the focus for the same control again.
//
// Its rows run one page per focus; the focuses are split into groups that run in files side by
// side (keysAfterClose-<group>-<width>), and a focus that no group runs does not compile.

import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { HAND_PAUSE_MS } from "../src/lib/handPause";
import { SHELL_TEXTS } from "../src/shell/texts";
import { detailOf } from "./deskScenario";
import { installDriver, type Seen } from "./driver";
import { SIZES, shot, useHarness } from "./harness";
import { PREPARING_PICKUP, arriving, moved, page, type OrderPlan, type OrderRecord } from "./orders";

const harness = useHarness();

afterEach(async () => {
  await harness().clock.resume();
});

/** A pickup order the kitchen prepares, and one ready to be handed over. */
export const PREPARING = PREPARING_PICKUP;
export const READY: OrderPlan = {
  ...PREPARING,
  id: "QORN-7f3d02",
  orderNumber: "TV-104502",
  status: "READY_FOR_PICKUP",
  readyMinutesAgo: 1,
};
/** An order waiting for an answer since before the desk started (so never offered in the pop-up). */
export const WAITING: OrderPlan = {
  ...PREPARING,
  id: "QORN-7f3d03",
  orderNumber: "TV-104503",
  status: "PENDING",
  timeline: [{ status: "PENDING", actorKind: "CUSTOMER", minutesAgo: 5 }],
};

const card = (plan: OrderPlan) => `[data-testid=order-card][data-order-id="${plan.id}"]`;
const testId = (id: string) => `[data-testid="${id}"]`;

// ---- what had the focus beneath --------------------------------------------------------------

interface Focus {
  plan: OrderPlan;
  /** What has the focus as the order arrives; null: nothing has it. */
  on: string | null;
  /** Where it lands once the pop-up has gone: the part of the page it was in. */
  landing: string;
  /** What an Enter there sends once the hand has rested. */
  enterSends: string[];
  /** Where a Tab from the landing goes on from, when not from `on`. */
  from?: string;
}

const DETAIL = "order-detail";
const LIST = "orders-list";

export const FOCUSES = {
  TAYYOR: { plan: PREPARING, on: testId("ready"), landing: DETAIL, enterSends: [`mark_order_ready ${PREPARING.id}`] },
  "MIJOZGA TOPSHIRILDI": { plan: READY, on: testId("hand-over"), landing: DETAIL, enterSends: [`hand_over_order ${READY.id}`] },
  "the order's card": { plan: PREPARING, on: card(PREPARING), landing: LIST, enterSends: [] },
  "Oshxona cheki": { plan: PREPARING, on: testId("print-kitchen"), landing: DETAIL, enterSends: [`print_begin ${PREPARING.id}`] },
  "Oshxona cheki of a waiting order": {
    plan: WAITING,
    on: testId("print-kitchen"),
    landing: DETAIL,
    enterSends: [`print_begin ${WAITING.id}`],
  },
  "the print box": { plan: PREPARING, on: testId("print-via-dialog"), landing: DETAIL, enterSends: [] },
  "Mijoz PDF": { plan: PREPARING, on: testId("pdf-receipt"), landing: DETAIL, enterSends: [`print_begin ${PREPARING.id}`] },
  "Mijoz PDF of a waiting order": { plan: WAITING, on: testId("pdf-receipt"), landing: DETAIL, enterSends: [`print_begin ${WAITING.id}`] },
  // Near where the work is: the list's card, from which the next Tab goes on.
  nothing: { plan: PREPARING, on: null, landing: LIST, enterSends: [], from: card(PREPARING) },
} as const satisfies Record<string, Focus>;

export type FocusName = keyof typeof FOCUSES;

/** The table's rows in groups by the focus beneath, each group run by files of its own. */
export const GROUPS = {
  steps: ["TAYYOR", "MIJOZGA TOPSHIRILDI"],
  list: ["the order's card", "nothing"],
  print: ["Oshxona cheki", "Oshxona cheki of a waiting order", "the print box"],
  pdf: ["Mijoz PDF", "Mijoz PDF of a waiting order"],
} as const satisfies Record<string, readonly FocusName[]>;

type Unrun = Exclude<FocusName, (typeof GROUPS)[keyof typeof GROUPS][number]>;
/** Compiles only while every focus is in a group: no row of the table goes unrun. */
export const EVERY_FOCUS_RUNS: [Unrun] extends [never] ? true : { unrun: Unrun } = true;

// ---- how the pop-up closed -------------------------------------------------------------------

interface Closing {
  /**
   * Closes the pop-up over `fresh`, the page's clock held; answers what the pop-up itself sent.
   * `tabsBefore`: a run of Tabs begun before the close, so many ms before it (the pop-up's).
   */
  close(p: Page, live: OrderRecord[], fresh: OrderRecord, tabsBefore?: readonly number[]): Promise<string[]>;
}

/** Answers `cmd` of `fresh` at once, with the list in which it has moved to `status`. */
function answer(p: Page, live: OrderRecord[], fresh: OrderRecord, cmd: "accept_order" | "reject_order", status: string) {
  const answered = moved(fresh, status);
  return p.evaluate(([c, a, list]) => window.__e2e.script(c, { ok: a, afterMs: 0, emit: [["orders:page", list]] }), [
    cmd,
    answered,
    page([answered, ...live]),
  ] as const);
}

/** Presses a Tab at each of `before` ms before the close, the clock stepped between; answers when the close comes. */
async function tabsUntilClose(p: Page, before: readonly number[]): Promise<void> {
  for (const [n, ms] of before.entries()) {
    await p.keyboard.press("Tab");
    await p.evaluate((step) => window.__drive.run(step), ms - (before[n + 1] ?? 0));
  }
}

/** Clicks the middle of the control of this test id, as a hand that looked, then went there. */
async function clickOn(p: Page, id: string) {
  const [x, y] = await p.evaluate((selector) => window.__drive.middle(selector), testId(id));
  await p.mouse.move(x - 40, y - 40);
  await p.mouse.click(x, y);
}

const focused = (p: Page) => p.evaluate(() => window.__drive.seen().focused);

/** The order `fresh` leaves by another hand, moved to `status`; the pop-up says so, and a moment passes. */
async function leaves(p: Page, live: OrderRecord[], fresh: OrderRecord, status: "CANCELLED" | "CONFIRMED") {
  const left = { ...moved(fresh, status), statusReason: status === "CANCELLED" ? "Mijoz fikridan qaytdi" : null };
  await p.evaluate(
    async ([list, ms]) => {
      window.__e2e.script("list_orders", { ok: list });
      window.__e2e.emit("orders:page", list);
      await window.__drive.drawn("[data-testid=incoming-gone]");
      await window.__drive.run(ms);
    },
    [page([left, ...live]), HAND_PAUSE_MS] as const,
  );
}

export const CLOSINGS = {
  "the last accept by a click": {
    async close(p, live, fresh, tabsBefore = []) {
      await answer(p, live, fresh, "accept_order", "CONFIRMED");
      await tabsUntilClose(p, tabsBefore);
      await clickOn(p, "incoming-accept");
      return [`accept_order ${fresh.id}`];
    },
  },
  "the last accept by keys": {
    // Its Tab is the first of a run begun before the close, when there is one.
    async close(p, live, fresh, tabsBefore = []) {
      await answer(p, live, fresh, "accept_order", "CONFIRMED");
      await tabsUntilClose(p, tabsBefore.length > 0 ? tabsBefore.slice(0, 1) : [0]);
      expect(await focused(p)).toBe("incoming-accept");
      await p.keyboard.press("Enter");
      return [`accept_order ${fresh.id}`];
    },
  },
  Escape: {
    async close(p) {
      await p.keyboard.press("Escape");
      return [];
    },
  },
  "Yopish by a click": {
    async close(p) {
      await clickOn(p, "incoming-close");
      return [];
    },
  },
  "a reject with a reason by keys": {
    async close(p, live, fresh) {
      await answer(p, live, fresh, "reject_order", "REJECTED");
      await p.keyboard.press("Tab");
      await p.keyboard.press("Tab");
      expect(await focused(p)).toBe("incoming-reject");
      await p.keyboard.press("Enter");
      await p.evaluate(async (ms) => {
        await window.__drive.drawn("[data-testid=reject-dialog]");
        await window.__drive.run(ms);
      }, HAND_PAUSE_MS);
      await p.keyboard.press("ArrowDown");
      await p.keyboard.press("Tab");
      await p.keyboard.press("Tab");
      expect(await focused(p)).toBe("reject-confirm");
      await p.keyboard.press("Enter");
      return [`reject_order ${fresh.id}`];
    },
  },
  "its order answered elsewhere, then Yopish by a click": {
    async close(p, live, fresh) {
      await leaves(p, live, fresh, "CONFIRMED");
      await clickOn(p, "incoming-close");
      return [];
    },
  },
  "its last order cancelled by the customer, then Escape": {
    async close(p, live, fresh) {
      await leaves(p, live, fresh, "CANCELLED");
      await p.keyboard.press("Escape");
      return [];
    },
  },
  "the shown order cancelled under the reason dialog, then Yopish by a click": {
    async close(p, live, fresh) {
      await clickOn(p, "incoming-reject");
      await p.evaluate(async (ms) => {
        await window.__drive.drawn("[data-testid=reject-dialog]");
        await window.__drive.run(ms);
      }, HAND_PAUSE_MS);
      await clickOn(p, "reject-reason");
      await leaves(p, live, fresh, "CANCELLED");
      // The dialog gave the focus to the pop-up, which says why.
      expect(await focused(p)).toBe("incoming-popup");
      await clickOn(p, "incoming-close");
      return [];
    },
  },
} satisfies Record<string, Closing>;

export type ClosingName = keyof typeof CLOSINGS;

// ---- the keys after the close ----------------------------------------------------------------

/** A key and when it is pressed, in ms after the close. */
type Press = readonly [key: string, at: number];

interface KeyRow {
  name: string;
  presses: readonly Press[];
}

/** An Enter alone, so long after the close: it lands on the part of the page the focus landed on. */
const ENTER_ALONE: KeyRow[] = [300, 500, 900, 1_200, 1_700, 2_500].map((ms) => ({ name: `Enter at ${ms} ms`, presses: [["Enter", ms]] }));

/**
 * A Tab so long after the close and an Enter after it: the Tab takes the focus on from the landing,
 * onto a control the cashier chose only when it came after the close's pause.
 */
const TAB_ENTER: KeyRow[] = [500, 950, 1_600, 1_900, 2_050, 2_500, 4_000].flatMap((ms) =>
  [100, 350].map((then) => ({
    name: `Tab at ${ms} ms, Enter ${then} ms later`,
    presses: [
      ["Tab", ms],
      ["Enter", ms + then],
    ] as const,
  })),
);

const KEY_ROWS = [...ENTER_ALONE, ...TAB_ENTER];

/**
 * The hand's second try: a first key moves the focus off the landing (a Tab meant for the pop-up
 * a beat late, or the tail of a run begun before the close), and the hand, seeing nothing happen,
 * presses Tab and Enter again a moment later. Each first key: the Tabs before the close, those
 * after it, and the stops they take the focus on by from the landing.
 */
const FIRST_KEYS = [
  { name: "a Tab at +0.3 s", before: [], after: [300], stops: 1 },
  { name: "a Tab at +0.8 s", before: [], after: [800], stops: 1 },
  { name: "a run of Tabs from -0.5 s to +0.2 s", before: [500, 300, 100], after: [100, 200], stops: 2 },
] as const;

/** The second try's Tab, so long after the close, and its Enter so long after the Tab. */
const SECOND_TRIES = [2_000, 2_500, 4_000].flatMap((tab) => [100, 300].map((enter) => ({ tab, enter })));

/** The closings the second tries follow: the pop-up answered by the pointer and by the keys. */
const SECOND_TRY_CLOSINGS = ["the last accept by a click", "the last accept by keys"] as const satisfies readonly ClosingName[];

/**
 * A Tab a beat late for the pop-up (within the close's pause), then, from a slow or careful hand,
 * only an Enter: the control the Tab reached was not chosen, and takes none, however long after.
 */
const STRAY_TAB_ROWS: KeyRow[] = [300, 800].flatMap((tab) =>
  [1_300, 3_000].map((enter) => ({
    name: `a stray Tab at +${tab / 1_000} s, then only an Enter at +${enter / 1_000} s`,
    presses: [
      ["Tab", tab],
      ["Enter", enter],
    ] as const,
  })),
);

/** What the page is, where the cashier chooses a control only by moving onto it: the focuses the stray Tab's rows run with. */
const CHOSEN_FOCUSES = {
  // Where the Tab reaches TAYYOR, the next print, a card's print, Oshxona cheki, the sound's switch.
  "the print box": FOCUSES["the print box"],
  "the order's card": FOCUSES["the order's card"],
  TAYYOR: FOCUSES.TAYYOR,
  "Oshxona cheki of a waiting order": FOCUSES["Oshxona cheki of a waiting order"],
  // A field takes the typing back at once as the pop-up goes.
  "the orders search": { plan: PREPARING, on: testId("orders-search"), landing: "orders-search", enterSends: [] },
} as const satisfies Record<string, Focus>;

/** What the status bar says of an Enter where the focus landed. */
const ON_LANDING = SHELL_TEXTS["keys.onLanding"]!;

// ---- the rows' run ---------------------------------------------------------------------------

/**
 * Once the hand has rested, puts the focus on `on` and an order newly waits; answers where the
 * focus is a pause later. Without `on`, the order comes over the page as it is, at once.
 */
const arriveOver = (p: Page, live: OrderRecord[], fresh: OrderRecord, on?: string | null) =>
  p.evaluate(
    async ([ms, selector, list, withNew]) => {
      const d = window.__drive;
      if (selector !== undefined) {
        await d.run(ms);
        d.focus(selector);
      }
      window.__e2e.script("list_orders", { ok: list });
      window.__e2e.emit("orders:page", withNew);
      await d.drawn("[data-testid=incoming-popup]");
      await d.run(ms);
      return d.seen().focused;
    },
    [HAND_PAUSE_MS, on, page([fresh, ...live]), page([fresh, ...live], [fresh.id])] as const,
  );

/**
 * Once the pop-up has gone (an answer it waited for comes a moment after the close, and the keys
 * are timed from then), answers where the focus landed, and presses `presses`, each at its time
 * after the close; then a moment later, what is seen.
 */
async function pressAfterClose(p: Page, presses: readonly Press[]): Promise<{ landed: string; seen: Seen }> {
  let now = 1;
  let landed = "";
  // What each key said and did, as the next one's step reads it (what the close itself did is not the keys').
  const said: string[] = [];
  const acted: string[] = [];
  for (const [n, [key, at]] of presses.entries()) {
    const before = await p.evaluate(
      async ([first, ms]) => {
        const d = window.__drive;
        if (first) {
          await d.run(1);
          await d.drawn("[data-testid=incoming-popup]", false);
        }
        const seen = d.seen();
        await d.run(ms);
        return seen;
      },
      [n === 0, at - now] as const,
    );
    if (n === 0) landed = before.focused;
    else {
      said.push(...before.said);
      acted.push(...before.acted);
    }
    now = at;
    await p.keyboard.press(key);
  }
  const seen = await p.evaluate(async () => {
    await window.__drive.run(50);
    return window.__drive.seen();
  });
  return { landed, seen: { ...seen, said: [...said, ...seen.said], acted: [...acted, ...seen.acted] } };
}

/** Presses `keys` one after another without a rest; then a moment later, what is seen. */
async function pressQuickly(p: Page, keys: readonly string[]): Promise<Seen> {
  for (const key of keys) {
    await p.keyboard.press(key);
    await p.evaluate(() => window.__drive.run(100));
  }
  return p.evaluate(async () => {
    await window.__drive.run(50);
    return window.__drive.seen();
  });
}

/** The test id a selector of the table names its focus by (a card names its order too). */
const testIdOfSelector = (selector: string | null) => /data-testid="?([\w-]+)/.exec(selector ?? "")?.[1] ?? "nothing";

/** Presses `key` once the hand has rested with the focus where it is; then a moment later, what is seen. */
async function pressRested(p: Page, key: string): Promise<Seen> {
  await p.evaluate((ms) => window.__drive.run(ms), HAND_PAUSE_MS);
  await p.keyboard.press(key);
  return p.evaluate(async () => {
    await window.__drive.run(50);
    return window.__drive.seen();
  });
}

/**
 * What the status bar says of an Enter kept from the control with the accessible name `name`: one
 * the cashier chose, before the hand rested on it; or one a key meant for the pop-up reached.
 */
const noteOn = (kind: "restFirst" | "chooseFirst", name: string) =>
  name === "" ? SHELL_TEXTS[`keys.${kind}Unnamed`]! : SHELL_TEXTS[`keys.${kind}`]!.replace("{control}", name);

/** Whether a key pressed so long after the close came within its pause (a Tab then reaches a control the cashier did not choose). */
const withinPause = (at: number) => at < HAND_PAUSE_MS;

/** A control Tab stops at: its test id, its name, and whether it takes Enter. */
interface Stop {
  id: string;
  name: string;
  takesEnter: boolean;
}

/** The page with the order's detail and `focus` on it: where it is, and the first three stops Tab reaches from it with the hand at rest. */
async function pageWith(size: (typeof SIZES)[number], focus: Focus, debug = false) {
  // The order alone on the screen: the evening's others would only be drawn again at each row.
  const { p, live } = await detailOf(harness(), size, focus.plan, { before: installDriver, others: [], debug });
  await p.evaluate((selector) => window.__drive.focus(selector), focus.from ?? focus.on);
  const stop = async (): Promise<Stop> => {
    const takesEnter = await p.evaluate(() => {
      const a = document.activeElement;
      return !(a instanceof HTMLInputElement && a.type === "checkbox") && a?.getAttribute("role") !== "switch";
    });
    return { id: await focused(p), name: await focusedName(p), takesEnter };
  };
  const began = await stop();
  const stops: Stop[] = [];
  for (let n = 0; n < 3; n += 1) {
    await p.keyboard.press("Tab");
    stops.push(await stop());
  }
  await p.evaluate((ms) => window.__drive.run(ms), HAND_PAUSE_MS);
  return { p, live, began, stops };
}

/**
 * What the note calls the focused control: its accessible name, as the browser gives it to a
 * screen reader, or for a control that reads as a whole record the part marked as its name (an
 * order card's number).
 */
async function focusedName(p: Page): Promise<string> {
  const marked = p.locator("*:focus [data-note-name]");
  if ((await marked.count()) > 0) return ((await marked.first().textContent()) ?? "").trim();
  const line = (await p.locator("*:focus").ariaSnapshot()).split("\n")[0] ?? "";
  // A line the snapshot had to quote (a name with a colon) comes in single quotes, a quote in it doubled.
  const entry = /^- '(.*)':?$/.exec(line)?.[1]?.replace(/''/g, "'") ?? line.slice(2);
  return /^[\w-]+ "((?:[^"\\]|\\.)*)"/.exec(entry)?.[1]?.replace(/\\(.)/g, "$1") ?? "";
}

/** The table's rows with each of `group`'s focuses beneath, at one window size: a page per focus. */
export function keysAfterClose(size: (typeof SIZES)[number], group: keyof typeof GROUPS): void {
  describe(`keys meant for the pop-up once it has closed, at ${size.width}×${size.height}`, () => {
    it.each(GROUPS[group])(
      "with %s focused beneath, however it closed: no move, no print, no dialog; an Enter after a rest is the drawn control's",
      async (focusName) => {
        const focus: Focus = FOCUSES[focusName];
        const { p, live, began, stops } = await pageWith(size, focus);
        const { id: tabGoesTo, name: tabGoesToName, takesEnter } = stops[0]!;
        const restFirst = noteOn("restFirst", tabGoesToName);
        let sent: string[] = [];
        let arrived = 0;
        /** Closes the pop-up `how` over the focus (a run of Tabs `tabsBefore` it); then presses the keys after it. */
        const closeAndPress = async (how: ClosingName, presses: readonly Press[], tabsBefore?: readonly number[]) => {
          const fresh = arriving(arrived++);
          expect(await arriveOver(p, live, fresh, focus.on), `the pop-up has the keyboard before ${how}`).toBe("incoming-popup");
          sent.push(...(await CLOSINGS[how].close(p, live, fresh, tabsBefore)));
          const { landed, seen } = await pressAfterClose(p, presses);
          expect(landed, `where the focus lands after ${how}`).toBe(focus.landing);
          return seen;
        };
        for (const how of Object.keys(CLOSINGS) as ClosingName[]) {
          for (const row of KEY_ROWS) {
            const seen = await closeAndPress(how, row.presses);
            const when = `closed by ${how}, ${row.name}`;
            expect(seen.moves, when).toEqual(sent);
            expect(seen.dialogs, `${when}: no dialog`).toBe(0);
            expect(seen.acted, `${when}: no key acted`).toEqual([]);
            // Where the focus is, and the page says what to do.
            const tab = row.presses.find(([key]) => key === "Tab");
            expect(seen.focused, `${when}: the focus`).toBe(tab ? tabGoesTo : focus.landing);
            const note = tab && noteOn(withinPause(tab[1]) ? "chooseFirst" : "restFirst", tabGoesToName);
            expect(seen.said, `${when}: said`).toEqual([note ?? ON_LANDING]);
            if (arrived === 22) await shot(p, `keys-after-close-${focusName.replace(/\W+/g, "-")}`);
          }
          // The hand's second try, however long after the first key: kept, and said, until the
          // focus has rested on the control it reached.
          if ((SECOND_TRY_CLOSINGS as readonly ClosingName[]).includes(how)) {
            for (const first of FIRST_KEYS) {
              for (const { tab, enter } of SECOND_TRIES) {
                const presses: Press[] = [...first.after.map((at) => ["Tab", at] as const), ["Tab", tab], ["Enter", tab + enter]];
                const seen = await closeAndPress(how, presses, first.before);
                const when = `closed by ${how}, ${first.name}, then Tab at +${tab / 1_000} s and Enter ${enter} ms later`;
                const reached = stops[first.stops]!;
                expect(seen.moves, when).toEqual(sent);
                expect([seen.dialogs, seen.acted], `${when}: no dialog, no key acted`).toEqual([0, []]);
                const said = [noteOn("restFirst", reached.name)];
                expect([seen.focused, seen.said], `${when}: the focus, and what is said`).toEqual([reached.id, said]);
              }
            }
          }
          // After a rest with the focus drawn on the control a Tab took it to, an Enter is its own.
          const held = await closeAndPress(how, [
            ["Tab", 2_050],
            ["Enter", 2_400],
          ]);
          expect([held.focused, held.acted, held.said], `a rested Tab after ${how}, then an Enter`).toEqual([tabGoesTo, [], [restFirst]]);
          const rested = await pressRested(p, "Enter");
          expect(rested.acted, `a rested Enter after ${how}`).toEqual([`Enter ${tabGoesTo}`]);
          // What it did is left behind: a dialog it opened is closed once it takes keys.
          if (rested.dialogs > 0) await pressRested(p, "Escape");
          // Where that Enter acted, it was the cashier's first act since the close: keys are ordinary
          // again, and a quick Shift+Tab and Enter back on the control the focus began on act at once
          // (a checkbox takes none, and says which key it takes). Where it did not (a checkbox), the
          // quick Enter is held and said.
          const quick = await pressQuickly(p, ["Shift+Tab", "Enter"]);
          const afterActs = [[`Enter ${began.id}`], began.takesEnter ? 0 : 1];
          expect([quick.focused, quick.acted, quick.said.length], `a quick Shift+Tab, Enter after the rested Enter after ${how}`).toEqual([
            began.id,
            ...(takesEnter ? afterActs : [[], 1]),
          ]);
          if (quick.dialogs > 0) await pressRested(p, "Escape");
          sent = quick.moves;
        }
        // And the key is the focused control's once the cashier has put the focus there and rested.
        await p.evaluate((selector) => window.__drive.focus(selector), focus.from ?? focus.on);
        expect((await pressRested(p, "Enter")).moves).toEqual([...sent, ...focus.enterSends]);
      },
      // Some two hundred and forty closings on one page.
      600_000,
    );
  });
}

/**
 * A control that a key meant for the pop-up reached takes no Enter or Space, however often and
 * however long after, until the cashier chooses it by moving onto it; at one window size, a page
 * per focus beneath. After a closing by a click and one by keys: a stray Tab within the close's
 * pause, then one Enter (Space on a switch or a box) from a slow hand, or three 1.3 s apart from a
 * flustered one: nothing moves, prints, opens or switches, and each press is said; and a second
 * pop-up after the stray Tab, then the arrow back to where the cashier was and a rested key: held
 * and said. Each time, Shift+Tab, Tab and a rested key then act: nothing aimed is lost.
 */
export function untilChosen(size: (typeof SIZES)[number]): void {
  describe(`a control a key meant for the pop-up reached, until the cashier chooses it, at ${size.width}×${size.height}`, () => {
    it.each(Object.keys(CHOSEN_FOCUSES) as (keyof typeof CHOSEN_FOCUSES)[])(
      "with %s focused beneath: no key acts on it, however often pressed; moved onto, a rested key does",
      async (focusName) => {
        const focus: Focus = CHOSEN_FOCUSES[focusName];
        // A debug build's status bar, the narrowest room for the note beside a message.
        const { p, live, stops } = await pageWith(size, focus, true);
        const barHeight = await p.evaluate(() => document.querySelector("[data-testid=statusbar]")!.getBoundingClientRect().height);
        const reached = stops[0]!;
        const key = reached.takesEnter ? "Enter" : " ";
        let sent: string[] = [];
        let arrived = 0;
        /** A pop-up over the focus, closed `how`. */
        const popupClosed = async (how: ClosingName) => {
          const fresh = arriving(arrived++);
          expect(await arriveOver(p, live, fresh, focus.on), `the pop-up has the keyboard before ${how}`).toBe("incoming-popup");
          sent.push(...(await CLOSINGS[how].close(p, live, fresh)));
        };
        /** Nothing acted on the control the stray Tab reached, and the page said so `times` times. */
        const heldAndSaid = async (seen: Seen, when: string, times: number) => {
          expect(seen.moves, `${when}: no move, no print`).toEqual(sent);
          expect([seen.dialogs, seen.acted], `${when}: no dialog, no key acted`).toEqual([0, []]);
          // Named as it reads now (the sound's switch by its state).
          const said = Array(times).fill(noteOn("chooseFirst", await focusedName(p)));
          expect([seen.focused, seen.said], `${when}: the focus, and what is said`).toEqual([reached.id, said]);
        };
        /** The cashier chooses it: away and back onto it; then, once the hand has rested, the key acts. */
        const choose = async (when: string) => {
          expect((await pressQuickly(p, ["Shift+Tab", "Tab"])).focused, `${when}: Shift+Tab, Tab`).toBe(reached.id);
          const rested = await pressRested(p, key);
          expect(rested.acted, `${when}: Shift+Tab, Tab and a rested key act`).toEqual([`${key} ${reached.id}`]);
          if (rested.dialogs > 0) await pressRested(p, "Escape");
          sent = rested.moves;
        };
        for (const how of SECOND_TRY_CLOSINGS) {
          for (const [n, row] of STRAY_TAB_ROWS.entries()) {
            await popupClosed(how);
            const presses = row.presses.map(([k, at]) => [k === "Enter" ? key : k, at] as const);
            await heldAndSaid((await pressAfterClose(p, presses)).seen, `closed by ${how}, ${row.name}`, 1);
            if (n > 0) continue;
            // Beside the message the close left, the note is read whole: within the bar, which keeps its height.
            const fit = await p.evaluate(() => {
              const [line, footer] = ["[data-testid=key-note]", "[data-testid=statusbar]"].map((s) =>
                document.querySelector(s)?.closest("p, footer"),
              );
              const [note, bar] = [line?.getBoundingClientRect(), footer?.getBoundingClientRect()];
              const toast = document.querySelector("[data-testid=module-toast]") !== null;
              // Whole: nothing of it cut off at its own edge.
              const whole = line != null && line.scrollWidth <= line.clientWidth && line.scrollHeight <= line.clientHeight;
              return note && bar ? { toast, whole, within: note.top >= bar.top && note.bottom <= bar.bottom, height: bar.height } : null;
            });
            expect(fit, `closed by ${how}: the note beside the message, within the bar`).toEqual({
              toast: true,
              whole: true,
              within: true,
              height: barHeight,
            });
          }
          await choose(`after the stray Tab's rows, closed by ${how}`);
          await popupClosed(how);
          const hammered = `closed by ${how}, a stray Tab at +0.3 s, then ${key === " " ? "Space" : "Enter"} at +1.3, +2.6 and +3.9 s`;
          const { seen } = await pressAfterClose(p, [
            ["Tab", 300],
            [key, 1_300],
            [key, 2_600],
            [key, 3_900],
          ]);
          await heldAndSaid(seen, hammered, 3);
          if (how === SECOND_TRY_CLOSINGS[0]) await shot(p, `until-chosen-${focusName.replace(/\W+/g, "-")}`);
          await choose(hammered);
          // A second pop-up a second after the stray Tab, closed by a click: the control is no more
          // where the cashier was than before it, and the arrow back finds it unchosen.
          await popupClosed(how);
          await pressAfterClose(p, [["Tab", 300]]);
          const fresh = arriving(arrived++);
          expect(await arriveOver(p, live, fresh), "the second pop-up has the keyboard").toBe("incoming-popup");
          sent.push(...(await CLOSINGS["the last accept by a click"].close(p, live, fresh)));
          const twice = `closed by ${how}, a stray Tab, a second pop-up closed by a click, the arrow back at +2 s`;
          expect((await pressAfterClose(p, [["ArrowDown", 2_000]])).seen.focused, `${twice}: the focus`).toBe(reached.id);
          await heldAndSaid(await pressRested(p, key), `${twice}, then a rested key`, 1);
          await choose(twice);
        }
      },
      // Some thirty closings on one page.
      300_000,
    );
  });
}

/**
 * A second pop-up that comes while the first one's landing has the focus, at one window size: it
 * takes the keyboard from the landing, and as it goes the focus lands again for the control the
 * first landing stood for, from which a Tab, an arrow and Shift+Tab go on as they would have.
 */
export function popupOverLanding(size: (typeof SIZES)[number]): void {
  describe(`a pop-up over where the focus landed, at ${size.width}×${size.height}`, () => {
    it.each(["TAYYOR", "the order's card"] as const)(
      "with %s focused beneath: after a second pop-up, Tab, an arrow and Shift+Tab go on from it",
      async (focusName) => {
        const focus: Focus = FOCUSES[focusName];
        const { p, live } = await detailOf(harness(), size, focus.plan, { before: installDriver, others: [] });
        const original = testIdOfSelector(focus.on);
        // Where each key goes from the control, with the hand at rest.
        const from = async (key: string) => {
          await p.evaluate((selector) => window.__drive.focus(selector), focus.on);
          await p.keyboard.press(key);
          return focused(p);
        };
        const goesTo: Record<string, string> = { Tab: await from("Tab"), ArrowDown: original, "Shift+Tab": await from("Shift+Tab") };
        await p.evaluate((ms) => window.__drive.run(ms), HAND_PAUSE_MS);
        let arrived = 0;
        const popupOver = async (how: ClosingName) => {
          const fresh = arriving(arrived++);
          await p.evaluate(
            async ([list, withNew]) => {
              window.__e2e.script("list_orders", { ok: list });
              window.__e2e.emit("orders:page", withNew);
              await window.__drive.drawn("[data-testid=incoming-popup]");
            },
            [page([fresh, ...live]), page([fresh, ...live], [fresh.id])] as const,
          );
          // It takes the keyboard once it has been seen.
          await p.evaluate((ms) => window.__drive.run(ms), HAND_PAUSE_MS);
          expect(await focused(p), `the pop-up has the keyboard before ${how}`).toBe("incoming-popup");
          await CLOSINGS[how].close(p, live, fresh);
          await p.evaluate(async () => {
            await window.__drive.run(1);
            await window.__drive.drawn("[data-testid=incoming-popup]", false);
          });
        };
        for (const how of ["the last accept by a click", "the last accept by keys"] as const) {
          for (const key of ["Tab", "ArrowDown", "Shift+Tab"]) {
            const when = `a second pop-up closed by ${how}, then ${key} at +2 s`;
            await p.evaluate((selector) => window.__drive.focus(selector), focus.on);
            await p.evaluate((ms) => window.__drive.run(ms), HAND_PAUSE_MS);
            await popupOver("the last accept by a click");
            expect(await focused(p), `${when}: the first landing`).toBe(focus.landing);
            await popupOver(how);
            expect(await focused(p), `${when}: the second landing`).toBe(focus.landing);
            await p.evaluate((ms) => window.__drive.run(ms), 2_000);
            await p.keyboard.press(key);
            expect(await focused(p), when).toBe(goesTo[key]);
          }
        }
      },
      300_000,
    );
  });
}

/** A step after the close: a key, a click on the detail where it has no control, or the focus put on nothing. */
type GuardStep = readonly [what: string, at: number];

/**
 * What ends the guard after a close, at one window size, with the print box focused beneath and
 * the pop-up answered by a click: each row's steps, then a Tab and an Enter at once (past the
 * close's pause, where a key no longer leaves its control unseen). Only an act the page took ends
 * it: a click the page's pause held does not, nor a click beside every control (it moves no focus),
 * nor an Enter on a checkbox (which takes none), nor one on nothing; there the quick Enter is held
 * and said. A click the page took on a control does, and so does an Enter that acted: there the
 * quick Enter acts.
 */
export function whatEndsTheGuard(size: (typeof SIZES)[number]): void {
  // `boxSays`: an Enter of the steps on the box is said (it takes Space), before the quick Enter's note.
  const ROWS: { name: string; steps: GuardStep[]; ends: boolean; boxSays?: boolean }[] = [
    { name: "a click the page's pause held at +0.25 s", steps: [["click", 250]], ends: false },
    { name: "a click beside the controls at +2.5 s", steps: [["click", 2_500]], ends: false },
    { name: "a click the page took on the order's card at +2.5 s", steps: [["click card", 2_500]], ends: true },
    {
      name: "a rested Enter on the checkbox",
      steps: [
        ["ArrowDown", 500],
        ["Enter", 2_000],
      ],
      ends: false,
      // The box takes Space, not Enter, and says so.
      boxSays: true,
    },
    {
      name: "an Enter with nothing focused",
      steps: [
        ["nothing", 1_500],
        ["Enter", 2_000],
      ],
      ends: false,
    },
    {
      name: "a rested Enter that acted",
      steps: [
        ["Tab", 1_500],
        ["Enter", 2_600],
      ],
      ends: true,
    },
  ];
  describe(`what ends the guard of the keys after a close, at ${size.width}×${size.height}`, () => {
    it("only an act the page took: a click it took, or an Enter that acted; then Tab, Enter at once act", async () => {
      const focus: Focus = FOCUSES["the print box"];
      const { p, live } = await detailOf(harness(), size, focus.plan, { before: installDriver, others: [] });
      await p.evaluate((selector) => window.__drive.focus(selector), focus.on);
      const otherKeyOnBox = SHELL_TEXTS["keys.otherKey"]!.replace("{control}", await focusedName(p))
        .replace("{pressed}", SHELL_TEXTS["keys.name.Enter"]!)
        .replace("{takes}", SHELL_TEXTS["keys.name. "]!);
      await p.evaluate((ms) => window.__drive.run(ms), HAND_PAUSE_MS);
      let arrived = 0;
      for (const row of ROWS) {
        const fresh = arriving(arrived++);
        expect(await arriveOver(p, live, fresh, focus.on), `the pop-up has the keyboard before ${row.name}`).toBe("incoming-popup");
        await CLOSINGS["the last accept by a click"].close(p, live, fresh);
        await p.evaluate(async () => {
          await window.__drive.run(1);
          await window.__drive.drawn("[data-testid=incoming-popup]", false);
        });
        let now = 1;
        let aimed = "";
        // What the steps said, read as each next one begins.
        const said: string[] = [];
        // The quick Tab past the close's pause, where a key no longer leaves its control unseen.
        const quickAt = Math.max(row.steps.at(-1)![1] + 100, 2_000);
        for (const [what, at] of [...row.steps, ["Tab", quickAt], ["Enter", quickAt + 100]] as GuardStep[]) {
          await p.evaluate((ms) => window.__drive.run(ms), at - now);
          now = at;
          const before = await p.evaluate(() => window.__drive.seen());
          aimed = before.focused;
          said.push(...before.said);
          if (what === "click" || what === "click card") {
            // Inside the detail, clear of its controls (its top edge, beside the order's number), or on the order's card.
            const [x, y] = await p.evaluate(
              (card) => {
                if (card !== null) return window.__drive.middle(card);
                const r = document.querySelector("[data-testid=order-detail]")!.getBoundingClientRect();
                return [r.left + r.width / 2, r.top + 4];
              },
              what === "click card" ? `[data-testid=order-card][data-order-id="${focus.plan.id}"]` : null,
            );
            await p.mouse.move(x - 30, y + 30);
            await p.mouse.click(x, y);
          } else if (what === "nothing") await p.evaluate(() => window.__drive.focus(null));
          else await p.keyboard.press(what);
        }
        const seen = await p.evaluate(async () => {
          await window.__drive.run(50);
          return window.__drive.seen();
        });
        const quick = seen.acted.filter((a) => a !== "Enter print-via-dialog" && a !== "Enter nothing");
        if (row.ends) expect(quick.at(-1), `${row.name}, then Tab, Enter: the Enter acts`).toBe(`Enter ${aimed}`);
        else {
          expect(quick, `${row.name}, then Tab, Enter: held`).toEqual([]);
          const steps = row.boxSays ? [otherKeyOnBox] : [];
          expect([...said, ...seen.said], `${row.name}, then Tab, Enter: said`).toEqual([
            ...steps,
            noteOn("restFirst", await focusedName(p)),
          ]);
        }
        await shot(p, `guard-ends-${row.name.replace(/\W+/g, "-")}`);
        // What the quick Enter opened is closed, the move it sent answered, and the hand rests.
        if (seen.dialogs > 0) await pressRested(p, "Escape");
        await p.evaluate((ms) => window.__drive.run(ms), HAND_PAUSE_MS);
      }
    }, 120_000);
  });
}
