// The pages the accessibility engine's walk goes through the screens on: one page per scripted
// scenario and window size, each state reached from a known point on it, as a person comes back
// to the desk between two errands. A step that did not end cleanly leaves its page behind: the
// next one starts on a fresh page.

import type { Page } from "playwright-core";
import type { Scenario } from "./bridge";
import { evening } from "./deskScenario";
import type { Harness, SIZES } from "./harness";
import { page as ordersPage } from "./orders";
import { everyScreen, type ScreenState } from "./screenStates";
import { byTestId, emit, focusTakesKeys, pageTakesPresses, script } from "./steps";

/** What Escape closes, the top one first: the dialogs and the new-order pop-up. */
const LAYERS = "[role=dialog], [role=alertdialog]";

/** How long the way back may take before the walk gives up on the page and opens a fresh one. */
const WAY_BACK_MS = 15_000;

/**
 * Back on the dashboard of the desk everyScreen opens, as a fresh page shows it: the evening's
 * orders and none newly waiting, nothing open over the screen, the page taking presses.
 */
export async function backToDesk(p: Page): Promise<void> {
  // The platform lists the evening's orders again: an order that arrived since leaves, the
  // pop-up says so where it was, and a reason dialog opened for it closes.
  const list = ordersPage(evening());
  await script(p, "list_orders", { ok: list });
  await emit(p, "orders:page", list);
  await p.waitForFunction(() => document.querySelector("[data-testid=incoming-popup][data-order-id]") === null);
  // Each layer closes with Escape once it has the keyboard and its pause has run out.
  for (let open = await p.locator(LAYERS).count(); open > 0; open = await p.locator(LAYERS).count()) {
    await focusTakesKeys(p);
    await p.keyboard.press("Escape");
    await p.waitForFunction(([layers, before]) => document.querySelectorAll(layers).length < before, [LAYERS, open] as const);
  }
  await pageTakesPresses(p);
  await byTestId(p, "nav-dashboard").click();
  await byTestId(p, "order-row").first().waitFor();
}

/** One step of a walk: its page, and what the step calls once it has ended cleanly. */
export interface Step {
  page: Page;
  finished: () => void;
}

export interface Walk {
  /** The page at the walk's known point: the last step's brought back there, or a fresh one. */
  step(): Promise<Step>;
}

/**
 * A walk over the scenario's pages at a size. Without a way back (`back`) each step opens a
 * fresh page; with one, a step goes on from the last step's page when that step ended cleanly
 * and the way back got there.
 */
export function walk(
  harness: () => Harness,
  size: (typeof SIZES)[number],
  scenario: () => Scenario,
  back?: (p: Page) => Promise<void>,
): Walk {
  let last: Page | null = null;
  let cleanly = false;
  // A step that outlived its test's time may still end while a later step runs: only the
  // latest step's ending counts.
  let steps = 0;
  return {
    async step() {
      const reused = last !== null && cleanly && back !== undefined && !last.isClosed() && (await within(back(last), WAY_BACK_MS));
      const p = reused && last !== null ? last : await harness().open(scenario(), size);
      last = p;
      cleanly = false;
      const n = ++steps;
      return {
        page: p,
        finished: () => {
          if (n === steps) cleanly = true;
        },
      };
    },
  };
}

/** Whether the way back got there in time; it is told when not, and why. */
async function within(way: Promise<void>, ms: number): Promise<boolean> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<string>((resolve) => {
    timer = setTimeout(() => resolve(`it took longer than ${ms} ms`), ms);
  });
  const failed = await Promise.race([
    way.then(
      () => null,
      (failure: unknown) => String(failure),
    ),
    late,
  ]);
  clearTimeout(timer);
  if (failed !== null) console.log(`the way back to the walk's known point failed (${failed}): a fresh page`);
  return failed === null;
}

/**
 * The walks of one window size, one per scenario the states need: the states on everyScreen's
 * desk come back to its dashboard between them, the others open a page each.
 */
export function walksAt(harness: () => Harness, size: (typeof SIZES)[number]): (state: ScreenState) => Walk {
  const walks = new Map<() => Scenario, Walk>();
  return (state) => {
    const scenario = state.scenario ?? everyScreen;
    let found = walks.get(scenario);
    if (found === undefined) {
      found = walk(harness, size, scenario, scenario === everyScreen ? backToDesk : undefined);
      walks.set(scenario, found);
    }
    return found;
  };
}
