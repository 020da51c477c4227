// The hand's pause is seen: each paused part of the page looks unlike itself once it takes
// presses, measured on screenshots taken on the page's own clock (the pop-up's accept, a card of
// the orders list, a dashboard row, a dialog's button, the page once the pop-up has gone). The
// pictures are saved beside the other screenshots, to be looked at.

import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { HAND_PAUSE_MS } from "../src/lib/handPause";
import { arrive, at, box, deskScenario, evening } from "./deskScenario";
import { SHOTS, SIZES, holdClock, useHarness } from "./harness";
import { ARRIVING, order, page } from "./orders";
import { byTestId, emit, focusByHand, pageTakesPresses, script } from "./steps";

const harness = useHarness();

afterEach(async () => {
  await harness().clock.resume();
});

type Box = { x: number; y: number; width: number; height: number };

/** The share of pixels that differ clearly between two pictures of one size, measured in the page. */
const differing = (p: Page, a: Buffer, b: Buffer) =>
  p.evaluate(
    async ([one, two]) => {
      const load = async (data: string) => {
        const image = new Image();
        image.src = `data:image/png;base64,${data}`;
        await image.decode();
        const canvas = document.createElement("canvas");
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext("2d")!;
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height).data;
      };
      const [x, y] = [await load(one), await load(two)];
      let differ = 0;
      for (let i = 0; i < x.length; i += 4) {
        const d = Math.abs(x[i]! - y[i]!) + Math.abs(x[i + 1]! - y[i + 1]!) + Math.abs(x[i + 2]! - y[i + 2]!);
        if (d > 48) differ += 1;
      }
      return differ / (x.length / 4);
    },
    [a.toString("base64"), b.toString("base64")] as const,
  );

/** Pictures of `clip` now (paused) and once the pause of `ms` has run out (ready); answers the share that differs. */
async function pausedAndReady(p: Page, clip: Box, name: string, ms = HAND_PAUSE_MS) {
  const paused = await p.screenshot({ clip, animations: "disabled" });
  await p.clock.runFor(ms + 50);
  const ready = await p.screenshot({ clip, animations: "disabled" });
  const { width, height } = p.viewportSize()!;
  writeFileSync(join(SHOTS, `pause-seen-${name}-paused-${width}x${height}.png`), paused);
  writeFileSync(join(SHOTS, `pause-seen-${name}-ready-${width}x${height}.png`), ready);
  return differing(p, paused, ready);
}

/** A little room around an element's box, so its ring shows. */
const around = (b: Box, room = 6): Box => ({
  x: Math.max(0, b.x - room),
  y: Math.max(0, b.y - room),
  width: b.width + 2 * room,
  height: b.height + 2 * room,
});

/** An order of the evening moved on, as a list that changed under the pointer shows it. */
const another = () => order({ ...ARRIVING, id: "QORN-7f3f01", orderNumber: "TV-104701", status: "CONFIRMED", ageMinutes: 1 });

/** The orders screen with the kitchen's first order open in the detail. */
async function kitchenDetail(size: (typeof SIZES)[number]) {
  const live = evening();
  const p = await harness().open(deskScenario(live), size);
  await byTestId(p, "nav-orders").click();
  await byTestId(p, "tab-PREPARING").click();
  await byTestId(p, "order-card").first().click();
  return { p, live };
}

describe.each(SIZES)("the hand's pause seen, at $width×$height", (size) => {
  it("on the pop-up's accept under the hand", async () => {
    const live = evening();
    const p = await harness().open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    // Where accept comes: measured on an order then put aside.
    const fresh = order(ARRIVING);
    await arrive(p, live, fresh);
    await p.locator("[data-testid=incoming-popup][data-ready=true]").waitFor();
    const spot = await box(p, "incoming-accept");
    await p.keyboard.press("Escape");
    await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
    await pageTakesPresses(p);
    // The hand rests there as the next order comes.
    await p.mouse.move(...at(spot));
    await holdClock(p);
    const again = order({ ...ARRIVING, id: "QORN-7f3f02", orderNumber: "TV-104702" });
    await arrive(p, [fresh, ...live], again);
    await p.locator(`[data-testid=incoming-popup][data-order-id="${again.id}"]`).waitFor();
    expect(await pausedAndReady(p, around(spot), "popup-accept")).toBeGreaterThan(0.05);
  });

  it.each([
    { what: "a card of the orders list", testId: "order-card", slug: "list-card" },
    { what: "a dashboard row", testId: "order-row", slug: "dashboard-row" },
  ])("on $what that changed under the hand", async ({ testId, slug }) => {
    const live = evening();
    const p = await harness().open(deskScenario(live), size);
    if (testId === "order-card") {
      await byTestId(p, "nav-orders").click();
      await byTestId(p, "tab-PREPARING").click();
    }
    const first = byTestId(p, testId).first();
    await first.scrollIntoViewIfNeeded();
    const spot = (await first.boundingBox())!;
    await p.mouse.move(...at(spot));
    await holdClock(p);
    const moved = another();
    await script(p, "list_orders", { ok: page([moved, ...live]) });
    await emit(p, "orders:page", page([moved, ...live]));
    await p.locator(`[data-testid=${testId}][data-order-id="${moved.id}"]`).waitFor();
    expect(await pausedAndReady(p, around(spot), slug)).toBeGreaterThan(0.05);
  });

  it("on a dialog's button, the dialog opened by keys", async () => {
    const { p } = await kitchenDetail(size);
    await focusByHand(byTestId(p, "cancel"));
    await p.keyboard.press("Tab");
    await p.keyboard.press("Shift+Tab");
    await holdClock(p);
    await p.keyboard.press("Enter");
    const back = p.getByRole("button", { name: "Orqaga" });
    await back.waitFor();
    const spot = (await back.boundingBox())!;
    expect(await pausedAndReady(p, around(spot), "dialog-button")).toBeGreaterThan(0.05);
  });

  it("on the page once the pop-up has gone", async () => {
    const live = evening();
    const p = await harness().open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    await arrive(p, live, order(ARRIVING));
    await p.locator("[data-testid=incoming-popup][data-ready=true]").waitFor();
    const close = at(await box(p, "incoming-close"));
    await holdClock(p);
    await p.mouse.click(...close);
    await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
    // The window's top edge, where the page's bar runs.
    const { width } = p.viewportSize()!;
    expect(await pausedAndReady(p, { x: 0, y: 0, width, height: 24 }, "page-after-close")).toBeGreaterThan(0.05);
  });

  it("on the control the keys reached from where the focus landed, until they rest", async () => {
    const { p, live } = await kitchenDetail(size);
    await focusByHand(byTestId(p, "ready"));
    await arrive(p, live, order(ARRIVING));
    await p.locator("[data-testid=incoming-popup][data-ready=true]").waitFor();
    await holdClock(p);
    await p.keyboard.press("Escape");
    await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
    await p.clock.runFor(2_000);
    // Back onto TAYYOR: it takes an Enter once the keys have rested, and shows it.
    await p.keyboard.press("ArrowUp");
    expect(await p.evaluate(() => document.activeElement?.getAttribute("data-testid"))).toBe("ready");
    expect(await pausedAndReady(p, around(await box(p, "ready")), "keys-rest")).toBeGreaterThan(0.05);
  });
});
