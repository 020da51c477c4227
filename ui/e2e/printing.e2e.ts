import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Scenario } from "./bridge";
import type { PrintersResult } from "../src/ipc";
import { restaurantProfile } from "../src/test/fixtures";
import { NOTIFYING, SHELL_ANSWERS, sessionFor } from "./fixtures";
import { SHOTS, SIZES, shot, startHarness, type Harness } from "./harness";
import { order, page, summary, weather, type OrderRecord } from "./orders";

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness();
});

afterAll(async () => {
  await harness?.close();
});

const byTestId = (p: Page, id: string) => p.getByTestId(id);

/** An order the kitchen is cooking, with add-ons, a note and cash to collect. */
const COOKING: OrderRecord = order({
  id: "QORN-8b1c02",
  orderNumber: "TV-104257",
  status: "PREPARING",
  ageMinutes: 9,
  estimatedReadyInMinutes: 14,
  items: [
    {
      name: "Osh (to'y oshi)",
      quantity: 2,
      unitPrice: 42_000,
      basePrice: 38_000,
      modifiers: [
        { group: "Go'sht", name: "Qo'y go'shti", priceDelta: 4_000 },
        { group: "", name: "Bedana tuxum", priceDelta: 0 },
      ],
    },
    { name: "Achchiq-chuchuk salat", quantity: 1, unitPrice: 14_000 },
    { name: "Non (tandir)", quantity: 3, unitPrice: 4_000 },
    { name: "Ko'k choy, choynak", quantity: 1, unitPrice: 8_000 },
  ],
  address: { line: "Chilonzor 9-kvartal, 14-uy", entrance: "2", floor: "5", apartment: "41", comment: "Piyozsiz, sabzini ko'proq" },
  discount: 6_000,
  promoCode: "BAHOR",
});

const LISTING: PrintersResult = {
  printers: ["Bar58", "Kitchen", "Office-PDF"],
  defaultPrinter: "Kitchen",
  statuses: [
    { name: "Bar58", state: "ready", filePrinter: false },
    { name: "Kitchen", state: "ready", filePrinter: false },
    { name: "Office-PDF", state: "ready", filePrinter: true },
  ],
};

function printingScenario(): Scenario {
  return {
    ...SHELL_ANSWERS,
    restore_session: { ok: sessionFor("STAFF") },
    get_restaurant_summary: { ok: summary() },
    list_orders: { ok: page([COOKING]) },
    start_live_events: { ok: true },
    get_settings: { ok: { soundEnabled: true } },
    weather_current: { ok: weather() },
    diag_order_shown: { ok: null },
    notifications_status: { ok: NOTIFYING },
    get_order: { ok: COOKING },
    settings_profile: { ok: restaurantProfile({ phone: "+998 71 200 40 40", address: "Toshkent, Chilonzor 1-mavze, 7" }) },
    print_prefs: {
      ok: { printerName: "Kitchen", paper: "80", autoPrint: true, autoKitchen: true, autoReceipt: false },
    },
    print_set_prefs: { ok: { printerName: "Kitchen", paper: "80", autoPrint: true, autoKitchen: true, autoReceipt: true } },
    print_printers: { ok: LISTING },
    print_paper_support: { ok: { known: true, a4: true, mm80: true, mm58: false } },
    print_begin: { ok: { outcome: "ready", jobId: "job1", reprint: true, printedBefore: 1 } },
    print_run: { pending: true },
    print_cancel: { ok: null },
  };
}

describe("printing", () => {
  it("shows the printing tab with the printer, its paper and automatic printing", async () => {
    for (const size of SIZES) {
      const p = await harness.open(printingScenario(), size);
      await byTestId(p, "nav-settings").click();
      await byTestId(p, "settings-tabs-printing").click();
      await expect.poll(() => byTestId(p, "print-printer-status").getAttribute("data-state")).toBe("ready");
      expect(await byTestId(p, "print-auto-toggle-on").getAttribute("aria-checked")).toBe("true");
      expect(await byTestId(p, "print-auto-kitchen").isChecked()).toBe(true);
      // It says plainly which orders print by themselves: those taken on while the desk is open.
      const hint = byTestId(p, "print-auto-hint");
      expect(await hint.textContent()).toContain(
        "Dastur yopiq yoki hech kim kirmagan paytda qabul qilingan buyurtma o'zi chop etilmaydi — uni buyurtma oynasidan qo'lda chop eting.",
      );
      expect(await hint.isVisible()).toBe(true);
      await byTestId(p, "print-auto-receipt").click();
      await expect.poll(() => byTestId(p, "print-settings-status").textContent()).toBe("Saqlandi");
      await shot(p, "printing-tab");
      await p.close();
    }
  });

  it("shows a test print's result where its button is, and the default printer's whole name", async () => {
    for (const size of SIZES) {
      // The chosen printer's driver does not list the paper, so the warning takes its room too.
      const p = await harness.open(
        {
          ...printingScenario(),
          print_prefs: { ok: { printerName: null, paper: "58", autoPrint: false, autoKitchen: true, autoReceipt: false } },
          print_run: { ok: { status: "sent", printer: "Kitchen", printerState: null } },
        },
        size,
      );
      await byTestId(p, "nav-settings").click();
      await byTestId(p, "settings-tabs-printing").click();
      await byTestId(p, "print-paper-warning").waitFor();
      // The closed drop-down shows its whole first entry, the default printer's name included.
      const select = byTestId(p, "print-printer");
      expect(await select.evaluate((e: HTMLSelectElement) => e.selectedOptions[0]?.textContent)).toBe(
        "Tizimning standart printeri (Kitchen)",
      );
      expect(await select.evaluate((e) => e.scrollWidth <= e.clientWidth)).toBe(true);
      const textWidth = await select.evaluate((e: HTMLSelectElement) => {
        const probe = document.createElement("span");
        probe.style.font = getComputedStyle(e).font;
        probe.style.whiteSpace = "pre";
        probe.textContent = e.selectedOptions[0]?.textContent ?? "";
        document.body.append(probe);
        const width = probe.getBoundingClientRect().width;
        probe.remove();
        return width;
      });
      // Room for the text beside the padding and the arrow.
      expect(await select.evaluate((e) => e.clientWidth)).toBeGreaterThan(textWidth + 40);

      await byTestId(p, "print-test-kitchen").click();
      const result = byTestId(p, "print-settings-status");
      await expect.poll(() => result.textContent()).toContain("Kitchen");
      // The user sees it without scrolling: the line lies inside the window.
      await expect
        .poll(() =>
          result.evaluate((e) => {
            const box = e.getBoundingClientRect();
            return box.top >= 0 && box.bottom <= window.innerHeight;
          }),
        )
        .toBe(true);
      await shot(p, "printing-test-result");
      await p.close();
    }
  });

  it("prints only the ticket, on a page of the ticket's own size", async () => {
    const p = await harness.open(printingScenario());
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-PREPARING").click();
    await p.locator(`[data-testid=order-card][data-order-id="${COOKING.id}"]`).click();
    await byTestId(p, "print-kitchen").click();
    // The print waits at the printer: the ticket is laid out for it meanwhile.
    const ticket = p.locator("[data-testid=ticket-host] [data-testid=ticket]");
    await ticket.waitFor({ state: "attached" });
    // Measured, it gets its page.
    await p.waitForFunction(() => document.getElementById("ticket-page") !== null);
    expect(await byTestId(p, "print-progress").textContent()).toBe("Chop etilmoqda…");
    const rule = await p.evaluate(() => document.getElementById("ticket-page")?.textContent ?? "");
    expect(rule).toMatch(/^@media print \{ @page \{ size: 80mm \d+mm; margin: 2mm; \} \}$/);

    await p.emulateMedia({ media: "print" });
    expect(await p.evaluate(() => getComputedStyle(document.getElementById("root")!).display)).toBe("none");
    await ticket.screenshot({ path: join(SHOTS, "kitchen-ticket-as-printed.png") });
    // What the page prints, as a PDF of the page rule's size.
    const pdf = join(SHOTS, "kitchen-ticket-as-printed.pdf");
    await p.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    const [, width] = /Page size:\s+([\d.]+) x/.exec(info) ?? [];
    expect(Number(width)).toBeCloseTo((80 * 72) / 25.4, 0);
    expect(info).toMatch(/Pages:\s+1\n/);
    const text = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });
    expect(text).toContain("TV-104257");
    expect(text).toContain("QAYTA CHOP ETILDI");
    expect(text).not.toContain("Buyurtmalar");
    await p.close();
  });

  it("lays the receipt out as a customer's paper receipt", async () => {
    const p = await harness.open(printingScenario());
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-PREPARING").click();
    await p.locator(`[data-testid=order-card][data-order-id="${COOKING.id}"]`).click();
    await byTestId(p, "print-receipt").click();
    const ticket = p.locator("[data-testid=ticket-host] [data-testid=ticket]");
    await ticket.waitFor({ state: "attached" });
    await p.waitForFunction(() => document.getElementById("ticket-page") !== null);
    await p.emulateMedia({ media: "print" });
    await ticket.screenshot({ path: join(SHOTS, "receipt-as-printed.png") });
    const text = (await ticket.textContent()) ?? "";
    expect(text).toContain("Toshkent, Chilonzor 1-mavze, 7");
    expect(text).toContain("Chegirma (BAHOR)");
    expect(text).toContain("Naqd olinadi");
    await p.close();
  });
});
