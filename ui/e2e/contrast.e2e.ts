// The focus ring and the most pressed buttons as they are drawn, measured on the screen: the
// ring against what lies on either side of it on every kind of surface, light and dark (3:1 at
// least), and the text of the green and red buttons against their colour (4.5:1 at least). The
// figures are printed for the record. The surfaces of one window size are measured on one page,
// each reached afresh from the desk.

import { afterEach, describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { arrive, evening } from "./deskScenario";
import { SIZES, holdClock, shot, useHarness } from "./harness";
import { ARRIVING, order, page } from "./orders";
import { sharedDesk } from "./screenStates";
import { byTestId, emit, focusByHand, focusTakesKeys, pageTakesPresses, script } from "./steps";

const harness = useHarness();

afterEach(async () => {
  await harness().clock.resume();
});

type Rgb = [number, number, number];

function luminance([r, g, b]: Rgb): number {
  const lin = (c: number) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

function contrast(a: Rgb, b: Rgb): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (hi + 0.05) / (lo + 0.05);
}

/** The pixels of the page as drawn, read back through a canvas. */
async function pixels(p: Page, clip: { x: number; y: number; width: number; height: number }) {
  const png = (await p.screenshot({ clip })).toString("base64");
  return p.evaluate(
    async ({ data, width, height }) => {
      const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
      const canvas = new OffscreenCanvas(width, height);
      const g = canvas.getContext("2d")!;
      g.drawImage(image, 0, 0);
      return Array.from(g.getImageData(0, 0, width, height).data);
    },
    { data: png, width: clip.width, height: clip.height },
  );
}

interface RingFigures {
  /** The ring against the surface inside it (the gap between ring and control) and outside it, worst side. */
  inside: number;
  outside: number;
}

/**
 * The focus ring around the focused element, at the middle of each of its four sides: the ring's
 * own pixel (2 px off the element plus half its 3 px width), the gap's pixel just off the
 * element, and the surface's pixel just past the ring.
 */
async function ringFigures(p: Page): Promise<RingFigures> {
  const box = await p.evaluate(() => {
    const r = document.activeElement!.getBoundingClientRect();
    return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };
  });
  const pad = 10;
  const clip = { x: box.x - pad, y: box.y - pad, width: box.width + 2 * pad, height: box.height + 2 * pad };
  const data = await pixels(p, clip);
  const at = (x: number, y: number): Rgb => {
    const i = (y * clip.width + x) * 4;
    return [data[i]!, data[i + 1]!, data[i + 2]!];
  };
  const midX = pad + Math.floor(box.width / 2);
  const midY = pad + Math.floor(box.height / 2);
  // Distance out from the element's edge: the gap at 1 px, the ring at 3 px, the surface at 7 px.
  const sides = [
    (d: number) => at(midX, pad - 1 - d),
    (d: number) => at(midX, pad + box.height + d),
    (d: number) => at(pad - 1 - d, midY),
    (d: number) => at(pad + box.width + d, midY),
  ];
  let inside = Infinity;
  let outside = Infinity;
  for (const side of sides) {
    const ring = side(3);
    inside = Math.min(inside, contrast(ring, side(0)));
    outside = Math.min(outside, contrast(ring, side(6)));
  }
  return { inside, outside };
}

/**
 * Text against its own background as drawn: both as computed for the element, faded as one
 * with the element's ancestors' opacity over the white page.
 */
const textContrast = async (control: Locator) => {
  const [fg, bg, alpha] = await control.evaluate((el) => {
    const parts = (c: string) => (c.match(/\d+(\.\d+)?/g) ?? []).map(Number);
    // The background is the nearest one drawn: the element's own, else an ancestor's.
    let background = [255, 255, 255];
    let opacity = 1;
    let found = false;
    for (let node: Element | null = el; node; node = node.parentElement) {
      const style = getComputedStyle(node);
      opacity *= Number(style.opacity);
      const colour = parts(style.backgroundColor);
      if (!found && (colour[3] ?? 1) > 0) {
        background = colour.slice(0, 3);
        found = true;
      }
    }
    return [parts(getComputedStyle(el).color).slice(0, 3), background, opacity] as const;
  });
  const faded = (c: readonly number[]) => c.map((v) => v * alpha + 255 * (1 - alpha)) as Rgb;
  return contrast(faded(fg), faded(bg));
};

/** Puts the focus on the element by keys: focused, then Tab away and Shift+Tab back, so it draws the keyboard's ring. */
async function keyFocus(p: Page, testId: string) {
  await focusByHand(byTestId(p, testId).first());
  await p.keyboard.press("Tab");
  await p.keyboard.press("Shift+Tab");
  await expect.poll(() => p.evaluate(() => document.activeElement?.getAttribute("data-testid"))).toBe(testId);
  // The ring is measured as it stands, once a colour fading in with it (transition-colors) is done.
  await p.waitForFunction(() => (document.activeElement?.getAnimations() ?? []).every((a) => a.playState !== "running"));
}

const seen = (p: Page, id: string) => byTestId(p, id).first().waitFor();
const go = async (p: Page, section: string, ready: string) => {
  await seen(p, "order-row");
  await byTestId(p, `nav-${section}`).click();
  await seen(p, ready);
};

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

interface RingCase {
  surface: string;
  reach: (p: Page) => Promise<void>;
  control: string;
  /** What closes what it leaves open over the page, so the sidebar takes clicks again. */
  tidy?: (p: Page) => Promise<void>;
}

const RINGS: readonly RingCase[] = [
  { surface: "the light page (a ghost button)", reach: (p) => go(p, "orders", "orders-list"), control: "orders-refresh" },
  { surface: "the light page (a search field)", reach: (p) => go(p, "orders", "orders-list"), control: "orders-search" },
  { surface: "the light page (a chosen tab)", reach: (p) => go(p, "settings", "settings-tabs"), control: "settings-tabs-restaurant" },
  {
    surface: "an order's actions (the green Tayyor)",
    reach: async (p) => {
      await go(p, "orders", "orders-list");
      await byTestId(p, "tab-PREPARING").click();
      await byTestId(p, "order-card").first().click();
      await seen(p, "ready");
    },
    control: "ready",
  },
  {
    surface: "the pop-up (beside the yellow accept)",
    reach: async (p) => {
      await seen(p, "order-row");
      await arrive(p, evening(), order(ARRIVING));
      await p.locator("[data-testid=incoming-popup][data-ready=true]").waitFor({ timeout: 15_000 });
    },
    control: "incoming-accept",
    tidy: popupGone,
  },
  { surface: "a card (a dish's Tahrirlash)", reach: (p) => go(p, "menu", "food-card"), control: "food-edit" },
  { surface: "the dark sidebar", reach: (p) => seen(p, "order-row"), control: "nav-menu" },
  // Once its figures are in: the refresh button is off while it loads.
  { surface: "the purple balance card", reach: (p) => seen(p, "balance-value"), control: "balance-refresh" },
  {
    surface: "the purple bar of a selection",
    reach: async (p) => {
      await go(p, "menu", "food-card");
      await p.getByRole("checkbox").nth(1).check();
      await seen(p, "bulk-onsale");
    },
    control: "bulk-onsale",
  },
];

/** The green buttons pressed most, each in the detail of an order of its stage. */
const BUTTONS = [
  ["Tayyor", "ready", "PREPARING"],
  ["Mijozga topshirildi", "hand-over", "READY"],
] as const;

describe.each(SIZES)("contrast at $width×$height", (size) => {
  const shared = sharedDesk(harness, size);
  it.each(RINGS)("the focus ring stands out on $surface", async ({ surface, reach, control, tidy }) => {
    const p = await shared.next();
    await reach(p);
    await keyFocus(p, control);
    const { inside, outside } = await ringFigures(p);
    console.log(
      `focus ring on ${surface} (${control}) at ${size.width}×${size.height}: ${inside.toFixed(2)}:1 inside, ${outside.toFixed(2)}:1 outside`,
    );
    expect(inside, "against the gap").toBeGreaterThanOrEqual(3);
    expect(outside, "against the surface").toBeGreaterThanOrEqual(3);
    shared.finished(p, tidy);
  });

  // Where an order's detail changes under a hand resting on TAYYOR (the keys took the list to the
  // next order), TAYYOR takes a press only after the hand's pause, and its bar fills meanwhile: its
  // two tones, the ink and the white around it, against the green and against the page beside it.
  it("draws the bar of TAYYOR's pause at 3:1 at least against TAYYOR and around it", async () => {
    const p = await shared.next();
    await go(p, "orders", "orders-list");
    await byTestId(p, "tab-PREPARING").click();
    await byTestId(p, "order-card").first().click();
    await seen(p, "ready");
    const ready = await byTestId(p, "ready").boundingBox();
    await p.mouse.move(ready!.x + ready!.width / 2, ready!.y + ready!.height / 2);
    await focusByHand(byTestId(p, "order-card").first());
    // The pause is held from the change on, however long the bar takes to be measured.
    await holdClock(p);
    await p.keyboard.press("ArrowDown");
    await p.locator(".hand-meter .hand-meter-fill").waitFor();
    // The bar held half full, as it is half a pause after the change.
    await p.evaluate(() => {
      for (const a of document.querySelector(".hand-meter-fill")!.getAnimations()) {
        a.pause();
        a.currentTime = Number(a.effect?.getComputedTiming().duration ?? 0) / 2;
      }
    });
    await shot(p, "pause-bar-on-tayyor");
    const box = await p.evaluate(() => {
      const r = document.querySelector(".hand-meter")!.getBoundingClientRect();
      return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };
    });
    const pad = 6;
    const clip = { x: box.x, y: box.y - pad, width: box.width, height: box.height + 2 * pad };
    const data = await pixels(p, clip);
    const at = (x: number, y: number): Rgb => {
      const i = (y * clip.width + x) * 4;
      return [data[i]!, data[i + 1]!, data[i + 2]!];
    };
    // A quarter along (clear of the label), up from the foot: the bar's ink (4 to 10 px up), its
    // white (10 to 12), the green above them, and the page just below the button.
    const x = Math.floor(box.width / 4);
    const foot = pad + box.height;
    const [ink, white, green, page] = [at(x, foot - 7), at(x, foot - 11), at(x, foot - 16), at(x, foot + 3)];
    const against = (surface: Rgb) => Math.max(contrast(ink, surface), contrast(white, surface));
    const figures = { tayyor: against(green), around: against(page), tones: contrast(ink, white) };
    console.log(
      `the bar of TAYYOR's pause at ${size.width}×${size.height}: ${figures.tayyor.toFixed(2)}:1 against TAYYOR, ${figures.around.toFixed(2)}:1 around it (its tones ${figures.tones.toFixed(2)}:1)`,
    );
    expect(figures.tayyor, "against TAYYOR").toBeGreaterThanOrEqual(3);
    expect(figures.around, "against the page around it").toBeGreaterThanOrEqual(3);
    await p.evaluate(() => document.getAnimations().forEach((a) => a.finish()));
    shared.finished(p);
  });

  it("draws the most pressed buttons' and a sold-out dish's text at 4.5:1 at least", async () => {
    const p = await shared.next();
    await go(p, "orders", "orders-list");
    const figures: [string, number][] = [];
    for (const [name, id, stage] of BUTTONS) {
      await byTestId(p, `tab-${stage}`).click();
      await byTestId(p, "order-card").first().click();
      await seen(p, id);
      figures.push([name, await textContrast(byTestId(p, id))]);
    }
    await byTestId(p, "nav-menu").click();
    const soldOut = p.locator("[data-testid=food-card][data-available=false] [data-testid=availability-toggle]").first();
    await soldOut.waitFor();
    figures.push(["a sold-out dish's Sotuvga qaytarish", await textContrast(soldOut)]);
    const addOns = p.locator("[data-testid=food-card][data-available=false] [data-testid=food-addons]").first();
    figures.push(["a sold-out dish's add-ons link", await textContrast(addOns)]);
    for (const [name, ratio] of figures) {
      console.log(`${name} at ${size.width}×${size.height}: ${ratio.toFixed(2)}:1`);
      expect(ratio, name).toBeGreaterThanOrEqual(4.5);
    }
    shared.finished(p);
  });
});
