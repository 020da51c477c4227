// Each screen standing idle: once it has settled nothing on it moves for ever, and as the
// seconds pass the page changes only what shows the time (the dashboard's ticking clock).

import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { MenuLoad, TariffState } from "../src/ipc";
import { dish } from "../src/test/dishes";
import { restaurantProfile, tariffFields } from "../src/test/fixtures";
import { deskScenario, evening } from "./deskScenario";
import { order, page } from "./orders";
import { shot, useHarness } from "./harness";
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
  it.each(SCREENS)("%s: nothing moves for ever, and ten seconds change only the clock", async (screen, ready) => {
    const h = harness();
    const p = await h.open({
      ...deskScenario(evening()),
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

    // Ten seconds of the page's time, run timer by timer: as a desk stands between two refreshes.
    await h.clock.pauseAt(await p.evaluate(() => Math.ceil(Date.now() / 1000) * 1000 + 500));
    await watchChanges(p);
    for (let second = 0; second < 10; second++) await h.clock.runFor(1_000);
    expect(await changesSeen(p)).toEqual(screen === "dashboard" ? { "clock-time": 10, "clock-tavrena": 10 } : {});
    expect(await runningAfterTheEnds(p)).toEqual([]);
  });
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

/** `count` orders waiting for the restaurant, their minutes turning over at different seconds. */
const waitingOrders = (count: number) =>
  Array.from({ length: count }, (_, i) =>
    order({
      id: `QORN-w${i}`,
      orderNumber: `TV-2${String(i).padStart(5, "0")}`,
      status: "PENDING",
      ageMinutes: 1 + i * (61 / 60),
      items: [{ name: "Choyxona palov", quantity: 1, unitPrice: 45_000 }],
      timeline: [{ status: "PENDING", actorKind: "CUSTOMER", minutesAgo: 1 + i * (61 / 60) }],
    }),
  );

describe("the dashboard's work each second", () => {
  /** The commits and the page's changes over ten seconds of the dashboard with `count` open orders. */
  async function tenSeconds(count: number) {
    const h = harness();
    const p = await h.open({ ...deskScenario([]), list_orders: { ok: page(waitingOrders(count)) } }, undefined, countCommits);
    await expect.poll(() => byTestId(p, "order-row").count()).toBe(count);
    expect(await runningAfterTheEnds(p)).toEqual([]);
    await h.clock.pauseAt(await p.evaluate(() => Math.ceil(Date.now() / 1000) * 1000 + 500));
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

  it("commits as often with 50 open orders as with one, though their minutes turn over meanwhile", async () => {
    const one = await tenSeconds(1);
    const fifty = await tenSeconds(50);
    // The count is real: the start's own commits (the sign-in, the first orders page) were seen.
    expect(Math.min(one.before, fifty.before)).toBeGreaterThan(0);
    // The waiting times of the fifty turn over at different seconds: some did within these ten.
    expect(fifty.changes["order-row"] ?? 0).toBeGreaterThan(0);
    expect(fifty.commits).toBe(one.commits);
    expect({ clock: fifty.changes["clock-time"], commitsPerSecond: fifty.commits / 10 }).toEqual({
      clock: 10,
      commitsPerSecond: 0,
    });
  });
});
