import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Finance } from "../src/ipc";
import type { Scenario } from "./bridge";
import { quietDesk } from "./deskScenario";
import { apiError } from "./fixtures";
import { SHOTS, SIZES, holdClock, shot, startHarness, type Harness } from "./harness";
import { byTestId, calls, script } from "./steps";
import { WEEK_FINANCE, WEEK_REPORT } from "./reportData";

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness();
});

afterAll(async () => {
  await harness?.close();
});

afterEach(async () => {
  await harness.clock.resume();
});

function managerScenario(finance: Finance = WEEK_FINANCE): Scenario {
  return {
    ...quietDesk(),
    report_load: { ok: WEEK_REPORT },
    finance_load: { ok: finance },
    report_export: { ok: { fileName: "tavrena-hisobot_2026-05-09_2026-05-15.xlsx", folder: "/home/kassa/Downloads", bytes: 9120 } },
    report_reveal_export: { ok: null },
  };
}

/** In the page before its scripts: the print dialog, which a headless browser cannot show, does nothing. */
function noPrintDialog() {
  window.print = () => {};
}

async function openReports(p: Page) {
  await byTestId(p, "nav-reports").click();
  await byTestId(p, "reports-card-orders-value").waitFor();
}

describe("the reports", () => {
  for (const size of SIZES) {
    it(`show each tab at ${size.width}x${size.height}`, async () => {
      const p = await harness.open(managerScenario(), size);
      await openReports(p);
      expect(await byTestId(p, "reports-card-orders-value").textContent()).toBe("217");
      expect(await byTestId(p, "reports-card-takings-value").textContent()).toMatch(/^14\D783\D000 so'm$/);
      await shot(p, "reports-overview");
      await byTestId(p, "reports-tabs-methods").click();
      expect(await byTestId(p, "reports-method-status-click").textContent()).toBe("Hali ulanmagan");
      await shot(p, "reports-methods");
      await byTestId(p, "reports-tabs-balance").click();
      expect(await byTestId(p, "reports-balance-value").textContent()).toMatch(/^1\D500\D500 so'm$/);
      await shot(p, "reports-balance");
      await byTestId(p, "reports-tabs-dishes").click();
      await byTestId(p, "reports-dishes-table").waitFor();
      await shot(p, "reports-dishes");
    });
  }

  it("load a custom range and export its spreadsheet, revealing it on request", async () => {
    const p = await harness.open(managerScenario());
    await openReports(p);
    await byTestId(p, "reports-period-custom").click();
    await byTestId(p, "reports-from").fill("2026-01-01");
    await byTestId(p, "reports-to").fill("2026-04-30");
    expect(await byTestId(p, "reports-range-error").textContent()).toBe("Davr 92 kundan oshmasin.");
    expect(await byTestId(p, "reports-show").isDisabled()).toBe(true);
    await byTestId(p, "reports-from").fill("2026-04-01");
    await byTestId(p, "reports-show").click();
    await expect.poll(() => calls(p, "finance_load")).toContainEqual({ query: { from: "2026-04-01", to: "2026-04-30" } });
    // The message with its reveal button stands for some seconds of the page's time: the clock is
    // held from the export on, however long the steps to the button take.
    await holdClock(p);
    await byTestId(p, "reports-export").click();
    await p.clock.runFor(100);
    const toast = byTestId(p, "module-toast");
    await toast.waitFor();
    expect(await toast.textContent()).toContain("Saqlandi: tavrena-hisobot_2026-05-09_2026-05-15.xlsx");
    expect(await calls(p, "report_export")).toEqual([{ query: { from: "2026-04-01", to: "2026-04-30" } }]);
    await shot(p, "reports-exported");
    await byTestId(p, "reports-reveal").click();
    await expect.poll(() => calls(p, "report_reveal_export")).toEqual([{}]);
  });

  it("print only their printable copy", async () => {
    const p = await harness.open(managerScenario(), undefined, noPrintDialog);
    await openReports(p);
    // The copy stays while the clock is held; printing media shows nothing but it.
    await holdClock(p);
    await byTestId(p, "reports-print").click();
    await byTestId(p, "reports-print-area").waitFor({ state: "attached" });
    await p.emulateMedia({ media: "print" });
    expect(await byTestId(p, "reports-print-area").isVisible()).toBe(true);
    expect(await byTestId(p, "reports-tab-body").isVisible()).toBe(false);
    await shot(p, "reports-print");
    await p.emulateMedia({ media: "screen" });
    expect(await byTestId(p, "reports-print-area").isVisible()).toBe(false);
  });

  it("print on A4 across with 12 mm margins, a week in a few pages, figures as text", async () => {
    // A week's ledger as a busy restaurant has it: one commission per delivered order.
    const first = WEEK_FINANCE.ledger[0]!;
    const ledger = Array.from({ length: 173 }, (_, i) => ({
      ...first,
      id: `led_${9000 - i}`,
      orderNumber: `TV-${20000 + i}`,
      amount: -(1000 + i * 10),
      balanceAfter: 1_500_500 + i * 1000,
    }));
    const p = await harness.open(managerScenario({ ...WEEK_FINANCE, ledger }), undefined, noPrintDialog);
    await openReports(p);
    await holdClock(p);
    await byTestId(p, "reports-print").click();
    await byTestId(p, "reports-print-area").waitFor({ state: "attached" });
    await p.emulateMedia({ media: "print" });
    const pdf = join(SHOTS, "reports-printed.pdf");
    await p.pdf({ path: pdf, preferCSSPageSize: true });
    await p.emulateMedia({ media: "screen" });

    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    const [, w, h] = /Page size:\s+([\d.]+) x ([\d.]+)/.exec(info) ?? [];
    expect([Math.round(Number(w)), Math.round(Number(h))]).toEqual([842, 595]);
    const pages = Number(/Pages:\s+(\d+)/.exec(info)?.[1]);
    expect(pages).toBeLessThanOrEqual(7);

    // Every word inside the 12 mm margins of its page.
    const margin = (12 * 72) / 25.4 - 0.5;
    const boxes = execFileSync("pdftotext", ["-bbox", pdf, "-"], { encoding: "utf8" });
    const words = [...boxes.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">/g)].map((m) =>
      m.slice(1).map(Number),
    );
    expect(words.length).toBeGreaterThan(100);
    for (const [x0, y0, x1, y1] of words) {
      expect(x0).toBeGreaterThanOrEqual(margin);
      expect(y0).toBeGreaterThanOrEqual(margin);
      expect(x1).toBeLessThanOrEqual(842 - margin);
      expect(y1).toBeLessThanOrEqual(595 - margin);
    }

    // The figures are text a reader can search and copy, and each ledger row stays on one page.
    const text = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });
    expect(text).toMatch(/14\D783\D000 so'm/u);
    expect(text).toContain("217");
    for (const page of text.split("\f").slice(0, pages)) {
      for (const line of page.split("\n").filter((l) => /TV-2\d{4}/u.test(l))) {
        expect(line).toMatch(/so'm.*so'm/u);
      }
    }
    expect(text.match(/TV-2\d{4}/gu)).toHaveLength(173);
  });

  it("show a failed load with its sentence", async () => {
    const p = await harness.open({ ...managerScenario(), report_load: { error: apiError("network") } });
    await byTestId(p, "nav-reports").click();
    await byTestId(p, "reports-error").waitFor();
    expect(await byTestId(p, "reports-error").textContent()).toContain("Internet aloqasini tekshiring.");
    await script(p, "report_load", { ok: WEEK_REPORT });
    await byTestId(p, "reports-retry").click();
    await byTestId(p, "reports-card-orders-value").waitFor();
  });
});

describe("the balance card", () => {
  for (const size of SIZES) {
    it(`shows the balance on the dashboard at ${size.width}x${size.height}`, async () => {
      const p = await harness.open(managerScenario(), size);
      await byTestId(p, "balance-value").waitFor();
      expect(await byTestId(p, "balance-value").textContent()).toMatch(/^1\D500\D500 so'm$/);
      expect(await byTestId(p, "balance-rate").textContent()).toBe("12,5 %");
      await shot(p, "dashboard-balance");
      await byTestId(p, "balance-details").click();
      await byTestId(p, "reports-balance-value").waitFor();
      expect(await byTestId(p, "reports-tabs-balance").getAttribute("aria-checked")).toBe("true");
    });
  }

  it("flags a negative balance", async () => {
    const restaurant = { ...WEEK_FINANCE.restaurant!, balance: -240_500 };
    const p = await harness.open(managerScenario({ ...WEEK_FINANCE, restaurant }));
    await byTestId(p, "balance-negative").waitFor();
    expect(await byTestId(p, "balance-value").textContent()).toMatch(/^-240\D500 so'm$/);
    await shot(p, "dashboard-balance-negative");
  });
});
