import { afterAll, beforeAll } from "vitest";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type BrowserContext, type Clock, type Page } from "playwright-core";
import { installScriptedBridge, type Scenario } from "./bridge";
import { serveDist, type StaticServer } from "./server";

export const DIST = fileURLToPath(new URL("../dist", import.meta.url));
export const SHOTS = fileURLToPath(new URL("../../build/screenshots/ui", import.meta.url));

const CHROMIUM_ARGS = [
  "--headless",
  // Text at the fractional widths the whole browser (and WebView2) gives it: the headless shell's
  // default hints each glyph to whole pixels, and a long name took a line more.
  "--font-render-hinting=none",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/** A usual desk screen, and the window's smallest size. */
export const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 660 },
] as const;

export interface Harness {
  server: StaticServer;
  /** Opens the page at a size with the scenario's bridge, after `before` (a script run first in the page); the page opened before is closed. */
  open(scenario: Scenario, size?: { width: number; height: number }, before?: () => void): Promise<Page>;
  /**
   * The pages' clock. It runs as time does until a test holds it (pauseAt);
   * a test that holds it lets it run again before it ends.
   */
  clock: Clock;
  close(): Promise<void>;
}

/** How the browser draws the page: with its scroll bars, for a hand that presses them (headless hides them). */
export interface HarnessOptions {
  scrollBars?: boolean;
}

export async function startHarness({ scrollBars = false }: HarnessOptions = {}): Promise<Harness> {
  mkdirSync(SHOTS, { recursive: true });
  const server = await serveDist(DIST);
  const profile = mkdtempSync(join(tmpdir(), "tavrena-e2e-"));
  // A persistent context is how the browser gets a profile folder of our own
  // (Playwright passes it as --user-data-dir); each run makes a fresh one.
  // Debian's Chromium without a browser's shell (chromium-headless-shell): only the page, its
  // renderer and its compositor, where the whole browser also ran its own window's pages and
  // drew its frames; on two cores the scenarios took about a seventh longer so.
  const context: BrowserContext = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium-headless-shell",
    headless: true,
    args: CHROMIUM_ARGS,
    ...(scrollBars ? { ignoreDefaultArgs: ["--hide-scrollbars"] } : {}),
    viewport: { ...SIZES[0] },
  });
  await context.clock.install();
  const pages: Page[] = [];
  return {
    server,
    clock: context.clock,
    async open(scenario, size = SIZES[0], before) {
      // One page at a time: a page left open goes on running its clock, its timers and its
      // drawing, and a file's worth of them took the cores the scenarios beside it wait for.
      await Promise.all(pages.splice(0).map((p) => p.close()));
      const page = await context.newPage();
      pages.push(page);
      await page.setViewportSize(size);
      if (before) await page.addInitScript(before);
      await page.addInitScript(installScriptedBridge, scenario);
      await page.goto(server.url);
      return page;
    },
    async close() {
      await Promise.all(pages.map((p) => p.close()));
      await context.close();
      await server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** A harness started before a file's scenarios and closed after them: the getter gives it. */
export function useHarness(options: HarnessOptions = {}): () => Harness {
  let harness: Harness | undefined;
  beforeAll(async () => {
    harness = await startHarness(options);
  });
  afterAll(async () => {
    await harness?.close();
  });
  return () => {
    if (!harness) throw new Error("the harness is not started");
    return harness;
  };
}

export { byTestId, emit as emitTo } from "./steps";

/**
 * Holds the page's clock still at the moment `pick` chooses ahead of the page's time `now`,
 * whatever the time a loaded machine took to get there: a moment that has passed meanwhile is
 * chosen afresh.
 */
export async function holdAt(page: Page, pick: (now: number) => number): Promise<void> {
  for (;;) {
    const at = pick(await page.evaluate(() => Date.now()));
    try {
      await page.clock.pauseAt(at);
      return;
    } catch (failure) {
      if (!String(failure).includes("to the past")) throw failure;
    }
  }
}

/** Holds the page's clock still a moment ahead of its time. */
export const holdClock = (page: Page) => holdAt(page, (now) => now + 1_000);

export async function shot(page: Page, name: string): Promise<void> {
  const { width, height } = page.viewportSize() ?? SIZES[0];
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  // Entrance animations end first; the endless ones (pulses, glows) are left running, and those
  // held on the page's clock by the driver (driver.ts) are drawn where that clock has them.
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => a.playState === "running" && a.effect?.getComputedTiming().iterations !== Infinity)
        .map((a) => a.finished.catch(() => undefined)),
    ).then(() => undefined),
  );
  await page.screenshot({ path: join(SHOTS, `${name}-${width}x${height}.png`) });
}
