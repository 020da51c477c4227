import { describe, expect, it } from "vitest";
import { makeOrder } from "../test/orders";
import { autoPrints, DEFAULT_PRINT_PREFS, pageRule, printResultText, sampleOrder, statusMap, type PrintResult } from "./printRules";

describe("printResultText", () => {
  const cases: [PrintResult, string, string][] = [
    [
      { kind: "sent", printer: "Kitchen" },
      "Oshxona cheki printer navbatiga yuborildi (Kitchen). Qog'oz chiqqanini printerdan tekshiring.",
      "success",
    ],
    [{ kind: "sent", printer: null }, "Oshxona cheki printer navbatiga yuborildi. Qog'oz chiqqanini printerdan tekshiring.", "success"],
    [
      { kind: "printerUnavailable", printer: "Kitchen", state: "paperOut" },
      "Chop etilmadi: Kitchen — qog'oz tugagan. Printerni tekshirib, qayta urinib ko'ring.",
      "danger",
    ],
    [
      { kind: "printerUnavailable", printer: null, state: "paused" },
      "Chop etilmadi: Tizimning standart printeri — to'xtatilgan (pauza). Printerni tekshirib, qayta urinib ko'ring.",
      "danger",
    ],
    [
      { kind: "printerUnavailable", printer: null, state: null },
      "Printer topilmadi yoki o'chiq: Tizimning standart printeri. Printerni yoqing yoki «Sozlamalar → Chop etish»da boshqasini tanlang.",
      "danger",
    ],
    [
      { kind: "needsPerson", printer: null },
      " faylni qayerga saqlashni so'raydi, shuning uchun avtomatik chop etib bo'lmaydi. Chekni qo'lda chop eting yoki boshqa printer tanlang.",
      "danger",
    ],
    [{ kind: "pdfSaved", path: "/home/k/a.pdf" }, "Oshxona cheki PDF saqlandi: /home/k/a.pdf", "success"],
    [{ kind: "pdfCancelled" }, "Saqlash bekor qilindi.", "info"],
    [{ kind: "pdfFailed", reason: "diskFull" }, "PDF saqlanmadi: diskda joy yetmadi.", "danger"],
    [{ kind: "pdfFailed", reason: "somethingNew" }, "PDF saqlanmadi. Qayta urinib ko'ring.", "danger"],
    [{ kind: "skipped", reason: "alreadyPrinted" }, "Bu chek avtomatik chop etilgan edi.", "info"],
    [{ kind: "skipped", reason: "inProgress" }, "Bu chek hozir chop etilmoqda.", "info"],
    [{ kind: "dialog" }, "Chop etish oynasi yopildi. Natijani printerdan tekshiring.", "info"],
  ];
  it.each(cases)("%j", (result, text, tone) => {
    expect(printResultText(result, "Oshxona cheki")).toEqual({ text, tone });
  });

  it("names no platform that is not this one", () => {
    expect(printResultText({ kind: "failed" }, "x").text).not.toContain("Windows");
    expect(printResultText({ kind: "pdfFailed", reason: "engine" }, "x").text).not.toContain("WebView2");
  });
});

describe("pageRule", () => {
  it.each([
    ["80", 120.4, "size: 80mm 128mm; margin: 2mm;"],
    ["80", 10, "size: 80mm 40mm; margin: 2mm;"],
    ["58", 100.4, "size: 58mm 108mm; margin: 2mm;"],
    ["80", 2000, "size: 80mm 1500mm; margin: 2mm;"],
    ["A4", 900, "size: A4; margin: 10mm;"],
  ] as const)("paper %s, %f mm", (paper, height, rule) => {
    expect(pageRule(paper, height)).toBe(rule);
  });
});

describe("autoPrints", () => {
  const both = { ...DEFAULT_PRINT_PREFS, autoPrint: true, autoKitchen: true, autoReceipt: true };
  const order = (id: string, status: string) => makeOrder({ id, status });

  it("prints nothing on the first list", () => {
    expect(autoPrints(null, [order("a", "CONFIRMED")], both)).toEqual([]);
  });

  it("prints an order taken on, kitchen first, and never one refused or only first seen", () => {
    const before = statusMap([order("a", "PENDING"), order("b", "PENDING"), order("c", "PENDING"), order("d", "PREPARING")]);
    const now = [
      order("a", "CONFIRMED"),
      order("b", "REJECTED"),
      order("c", "PREPARING"),
      order("d", "READY_FOR_PICKUP"),
      order("e", "CONFIRMED"),
    ];
    expect(autoPrints(before, now, both).map((j) => `${j.order.id}:${j.kind}`)).toEqual([
      "a:kitchen",
      "a:receipt",
      "c:kitchen",
      "c:receipt",
    ]);
  });

  it.each([
    ["AWAITING_PAYMENT", false],
    ["CANCELLED", false],
    ["PENDING", false],
    ["COURIER_SEARCHING", true],
  ])("a move to %s prints: %s", (status, printed) => {
    const jobs = autoPrints(statusMap([order("a", "PENDING")]), [order("a", status)], both);
    expect(jobs.length > 0).toBe(printed);
  });

  it("follows the switches", () => {
    const before = statusMap([order("a", "PENDING")]);
    const now = [order("a", "CONFIRMED")];
    expect(autoPrints(before, now, { ...both, autoPrint: false })).toEqual([]);
    expect(autoPrints(before, now, { ...both, autoKitchen: false, autoReceipt: false })).toEqual([]);
    expect(autoPrints(before, now, { ...both, autoKitchen: false }).map((j) => j.kind)).toEqual(["receipt"]);
  });
});

describe("sampleOrder", () => {
  it("is the made-up order of the test prints", () => {
    const s = sampleOrder("2025-03-02T09:00:00Z");
    expect(s.id).toBe("sample");
    expect(s.orderNumber).toBe("TV-000000");
    expect(s.items.reduce((n, i) => n + i.quantity, 0)).toBe(6);
    expect(s.total).toBe(120000);
    expect(s.createdAt).toBe("2025-03-02T09:00:00Z");
  });
});
