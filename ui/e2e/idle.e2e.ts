// Each screen standing idle: once it has settled nothing on it moves for ever, and as the
// seconds pass the page changes only what shows the time (the dashboard's ticking clock).

import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { pollInterval } from "../src/board/boardRules";
import type { MenuLoad, TariffState } from "../src/ipc";
import { dish } from "../src/test/dishes";
import { restaurantProfile, tariffFields } from "../src/test/fixtures";
import { deskScenario, evening } from "./deskScenario";
import { order, page } from "./orders";
import { holdAt, holdClock, shot, useHarness } from "./harness";
import { WEEK_FINANCE, WEEK_REPORT } from "./reportData";
import { byTestId } from "./steps";

const harness = useHarness();

afterEach(async () => {
  await harness().clock.resume();
});

const MENU: MenuLoad = {
  foods: [dish({ id: "d1", name: "To'y oshi" }), dish({ id: "d2", name: "Manti", price: 32_000 })],
  sections: [{ id: "s1", name: "Issiq taomlar", sortOrder: 0, isActive: true, foodCount: 2 }],
  globalCategories: [{ id: "gc_milliy", name: "Milliy taomlar", icon: null, sortOrder: 0, isActive: true }],
};

const TARIFF: TariffState = {
  source: "ZONE",
  current: tariffFields({ fixedFee: 15000 }),
  proposals: [],
  zoneActive: true,
};

/** Each screen, and what shows that its content has come. */
const SCREENS = [
  ["dashboard", "order-row"],
  ["orders", "orders-list"],
  ["menu", "food-card"],
  ["reports", "reports-card-orders-value"],
  ["settings", "settings-tariff"],
] as const;

/**
 * Where the page's clock stands from the moment its scenario was made when the test comes to hold
 * it: as the machine brought it there, or minutes behind or ahead (as a file's held clocks leave
 * it on a slow machine), a few seconds before the countdown's minute turns.
 */
const CLOCKS = [
  { clock: "as it comes", minutes: null },
  { clock: "3 minutes behind, 5 s before a turn", minutes: -3 },
  { clock: "3 minutes ahead, 5 s before a turn", minutes: 3 },
] as const;

/** Every screen as its clock comes; the dashboard (every time it shows) and the settings with their clock far off too. */
const ROWS = SCREENS.flatMap(([screen, ready]) =>
  CLOCKS.filter(({ minutes }) => minutes === null || screen === "dashboard" || screen === "settings").map(
    ({ clock, minutes }) => [screen, clock, ready, minutes] as const,
  ),
);

const MINUTE = 60_000;
const wholeMinute = (t: number) => Math.floor(t / MINUTE) * MINUTE;

/** The first moment a second or more ahead of `now` that is 5 s before a minute turns. */
const beforeATurn = (now: number) => wholeMinute(now + 1_000 + 5_000 + MINUTE - 1) - 5_000;

/** Lets the page finish the work its last timers gave it (React's renders), its clock held. */
const settled = (p: Page) =>
  p.evaluate(
    () =>
      new Promise<void>((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(null);
      }),
  );

/**
 * Holds the page's clock where `seconds` of its time pass with nothing on the page turning but
 * the seconds, placed from the page's own clock, so that the same seconds are watched however
 * long the machine took: away from the turn of a minute (the scenarios here are made at a whole
 * minute, so every minute the page shows, the countdown's, the waiting times' and the day's,
 * turns at a whole minute of the page's clock), away from the board's refreshes (one period of
 * them is run first, so that the last list the page asked for is one, and the next follow it by
 * whole periods), and half a second into a second, so that each second draws its tick once.
 */
async function holdQuiet(p: Page, seconds: number) {
  await holdClock(p);
  const period = pollInterval("connected");
  await p.clock.runFor(period);
  const { now, refreshed } = await p.evaluate(() => ({
    now: Date.now(),
    refreshed: window.__e2e.calls.filter((c) => c.cmd === "list_orders").at(-1)?.at ?? NaN,
  }));
  const watched = seconds * 1_000;
  const room = 1_500;
  const clear = (into: number, span: number) => into >= room && into <= span - watched - room;
  const quiet = (t: number) => clear(t % MINUTE, MINUTE) && clear((t - refreshed) % period, period);
  let at = Math.ceil(now / 1_000) * 1_000 + 500;
  // Within a minute there is room: the minute's turn and two refreshes leave a longer stretch than the watch needs.
  for (let n = 0; !quiet(at); n += 1, at += 1_000)
    if (n > 60) throw new Error(`no quiet ${seconds} s after ${now} (refreshed at ${refreshed})`);
  await p.clock.runFor(at - now);
  await settled(p);
}

/** Waits for every animation that ends (an entrance, a transition) to end, and names those left running. */
const runningAfterTheEnds = (p: Page) =>
  p.evaluate(async () => {
    const ending = document.getAnimations().filter((a) => a.effect?.getComputedTiming().iterations !== Infinity);
    await Promise.all(ending.map((a) => a.finished.catch(() => undefined)));
    return document
      .getAnimations()
      .filter((a) => a.playState === "running")
      .map((a) => {
        const target = (a.effect as KeyframeEffect | null)?.target;
        const name = (a as CSSAnimation).animationName ?? (a as CSSTransition).transitionProperty;
        return `${name} on ${target?.closest("[data-testid]")?.getAttribute("data-testid") ?? target?.tagName}`;
      });
  });

/** Starts counting the page's changes, by the test id nearest to each. */
const watchChanges = (p: Page) =>
  p.evaluate(() => {
    const seen = window as unknown as { idleChanges: string[] };
    seen.idleChanges = [];
    new MutationObserver((records) => {
      for (const r of records) {
        const at = r.target.nodeType === Node.TEXT_NODE ? r.target.parentElement : (r.target as Element);
        seen.idleChanges.push(at?.closest("[data-testid]")?.getAttribute("data-testid") ?? at?.tagName ?? "?");
      }
    }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });

const changesSeen = (p: Page) =>
  p.evaluate(() => {
    const counts: Record<string, number> = {};
    for (const id of (window as unknown as { idleChanges: string[] }).idleChanges) counts[id] = (counts[id] ?? 0) + 1;
    return counts;
  });

describe("a screen standing idle", () => {
  it.each(ROWS)(
    "%s, the page's clock %s: nothing moves for ever, and ten seconds change only the clock",
    async (screen, _, ready, minutes) => {
      const h = harness();
      // Made at a whole minute, and as far from the page's clock as the row asks.
      const made = wholeMinute(Date.now()) - (minutes ?? 0) * MINUTE;
      const p = await h.open({
        ...deskScenario(evening(made), made),
        menu_load: { ok: MENU },
        report_load: { ok: WEEK_REPORT },
        finance_load: { ok: WEEK_FINANCE },
        settings_profile: { ok: restaurantProfile() },
        settings_tariff: { ok: TARIFF },
      });
      await byTestId(p, "order-row").first().waitFor();
      if (screen !== "dashboard") await byTestId(p, `nav-${screen}`).click();
      await byTestId(p, ready).first().waitFor();
      expect(await runningAfterTheEnds(p)).toEqual([]);
      await shot(p, `idle-${screen}`);

      if (minutes !== null) await holdAt(p, beforeATurn);
      // Ten seconds of the page's time, run timer by timer: as a desk stands between two refreshes.
      await holdQuiet(p, 10);
      await watchChanges(p);
      for (let second = 0; second < 10; second++) await h.clock.runFor(1_000);
      expect(await changesSeen(p)).toEqual(screen === "dashboard" ? { "clock-time": 10, "clock-tavrena": 10 } : {});
      expect(await runningAfterTheEnds(p)).toEqual([]);
    },
  );
});

/**
 * Counts React's commits from the page's start, through the hook React's developer tools attach
 * to (the page's own build calls it after each commit). Runs in the page before its scripts.
 */
function countCommits() {
  const seen = window as unknown as { reactCommits: number; __REACT_DEVTOOLS_GLOBAL_HOOK__: unknown };
  seen.reactCommits = 0;
  const nothing = () => {};
  seen.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    isDisabled: false,
    renderers: new Map(),
    inject: () => 1,
    checkDCE: nothing,
    onScheduleFiberRoot: nothing,
    onCommitFiberRoot: () => {
      seen.reactCommits += 1;
    },
    onCommitFiberUnmount: nothing,
    onPostCommitFiberRoot: nothing,
  };
}

/**
 * `count` orders waiting for the restaurant since `made`, their minutes turning over at different
 * seconds: the n-th n seconds before a whole minute of `made`'s.
 */
const waitingOrders = (count: number, made: number) =>
  Array.from({ length: count }, (_, i) =>
    order(
      {
        id: `QORN-w${i}`,
        orderNumber: `TV-2${String(i).padStart(5, "0")}`,
        status: "PENDING",
        ageMinutes: 1 + i * (61 / 60),
        items: [{ name: "Choyxona palov", quantity: 1, unitPrice: 45_000 }],
        timeline: [{ status: "PENDING", actorKind: "CUSTOMER", minutesAgo: 1 + i * (61 / 60) }],
      },
      made,
    ),
  );

/** The first moment a second or more ahead of `now` that is 5 s before the board's next refresh. */
const beforeARefresh = async (p: Page) => {
  const refreshed = await p.evaluate(() => window.__e2e.calls.filter((c) => c.cmd === "list_orders").at(-1)?.at ?? NaN);
  const period = pollInterval("connected");
  return (now: number) => refreshed + Math.ceil((now + 1_000 + 5_000 - refreshed) / period) * period - 5_000;
};

describe("the dashboard's work each second", () => {
  /**
   * The commits and the page's changes over ten seconds of the dashboard with `count` open orders,
   * the page's clock as it comes or first put a few seconds before the board refreshes.
   */
  async function tenSeconds(count: number, clock: "as it comes" | "5 s before a refresh") {
    const h = harness();
    const made = wholeMinute(Date.now());
    const p = await h.open({ ...deskScenario([], made), list_orders: { ok: page(waitingOrders(count, made)) } }, undefined, countCommits);
    await expect.poll(() => byTestId(p, "order-row").count()).toBe(count);
    expect(await runningAfterTheEnds(p)).toEqual([]);
    if (clock !== "as it comes") await holdAt(p, await beforeARefresh(p));
    await holdQuiet(p, 10);
    await watchChanges(p);
    const before = await p.evaluate(() => (window as unknown as { reactCommits: number }).reactCommits);
    // A tenth of a second at a time, so that what falls due at different moments is drawn apart.
    for (let tenth = 0; tenth < 100; tenth++) await h.clock.runFor(100);
    const commits = (await p.evaluate(() => (window as unknown as { reactCommits: number }).reactCommits)) - before;
    const changes = await changesSeen(p);
    await h.clock.resume();
    await p.close();
    return { commits, changes, before };
  }

  it.each(["as it comes", "5 s before a refresh"] as const)(
    "commits as often with 50 open orders as with one, though their minutes turn over meanwhile, the page's clock %s",
    async (clock) => {
      const one = await tenSeconds(1, clock);
      const fifty = await tenSeconds(50, clock);
      // The count is real: the start's own commits (the sign-in, the first orders page) were seen.
      expect(Math.min(one.before, fifty.before)).toBeGreaterThan(0);
      // The waiting times of the fifty turn over at different seconds: some did within these ten.
      expect(fifty.changes["order-row"] ?? 0).toBeGreaterThan(0);
      expect(fifty.commits).toBe(one.commits);
      expect({ clock: fifty.changes["clock-time"], commitsPerSecond: fifty.commits / 10 }).toEqual({
        clock: 10,
        commitsPerSecond: 0,
      });
    },
  );
});
