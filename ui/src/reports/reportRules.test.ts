import { describe, expect, it } from "vitest";
import type { MethodRow, PaymentStatus } from "../ipc";
import {
  checkReportRange,
  formatMedian,
  formatRate,
  formatReportDay,
  ledgerKindText,
  methodStatus,
  tashkentToday,
  toReportQuery,
} from "./reportRules";

describe("the custom range check", () => {
  it.each([
    ["2024-01-01", "2024-04-01", "2024-06-01", null],
    ["2024-01-01", "2024-04-02", "2024-06-01", "Davr 92 kundan oshmasin."],
    ["2023-01-01", "2023-04-02", "2024-06-01", null],
    ["2024-05-05", "2024-05-04", "2024-06-01", "Tugash sanasi boshlanishdan oldin bo'lmasin."],
    ["2024-05-05", "2024-05-05", "2024-05-05", null],
    ["2024-05-05", "2024-06-02", "2024-06-01", "Kelajakdagi sana tanlanmasin."],
    ["", "2024-05-05", "2024-06-01", "Ikkala sanani tanlang."],
    ["2024-05-05", "", "2024-06-01", "Ikkala sanani tanlang."],
    ["2024-5-5", "2024-05-05", "2024-06-01", "Ikkala sanani tanlang."],
    // Across the switch to summer time of zones that have one: whole days all the same.
    ["2024-03-01", "2024-05-31", "2024-06-01", null],
  ])("%s to %s, today %s: %s", (from, to, today, message) => {
    expect(checkReportRange(from, to, today)).toBe(message);
  });
});

describe("today in Tashkent", () => {
  it.each([
    ["2024-05-31T20:00:00Z", "2024-06-01"],
    ["2024-05-31T18:59:00Z", "2024-05-31"],
    ["2024-05-31T19:00:00Z", "2024-06-01"],
  ])("at %s is %s", (moment, day) => {
    expect(tashkentToday(new Date(moment))).toBe(day);
  });
});

describe("texts of values", () => {
  it.each([
    [1250, "12,5 %"],
    [1200, "12 %"],
    [1234, "12,34 %"],
    [5, "0,05 %"],
    [0, "0 %"],
    [10000, "100 %"],
  ])("a rate of %i basis points is %s", (bps, text) => {
    expect(formatRate(bps)).toBe(text);
  });

  it.each([
    [null, "ma'lumot yo'q"],
    [12.5, "12,5 daq"],
    [12, "12 daq"],
    [0.25, "0,25 daq"],
  ])("a median of %s is %s", (minutes, text) => {
    expect(formatMedian(minutes)).toBe(text);
  });

  it.each([
    ["2024-05-01", "01.05.2024"],
    ["May 1", "May 1"],
  ])("the day %s is %s", (day, text) => {
    expect(formatReportDay(day)).toBe(text);
  });

  it.each([
    ["TOP_UP", "To'ldirish"],
    ["RESTAURANT_COMMISSION", "Komissiya"],
    ["COURIER_FEE", "Kuryer to'lovi"],
    ["BONUS", "BONUS"],
  ])("the ledger kind %s reads %s", (kind, text) => {
    expect(ledgerKindText(kind)).toBe(text);
  });

  it("makes the query of a period", () => {
    expect(toReportQuery({ kind: "preset", preset: "last7" })).toEqual({ preset: "last7" });
    expect(toReportQuery({ kind: "custom", from: "2024-01-01", to: "2024-01-31" })).toEqual({
      from: "2024-01-01",
      to: "2024-01-31",
    });
  });
});

describe("a payment method's status", () => {
  const row = (key: string, integrated = true): MethodRow => ({
    key,
    label: key,
    integrated,
    deliveredOrders: 0,
    takings: 0,
    cancelledOrders: 0,
    failedPayments: 0,
    refunds: 0,
    net: 0,
  });
  const status: PaymentStatus = {
    methods: [
      { id: "cash", available: true },
      { id: "card", available: false },
      // A basic method's key in the catalogue is not its switch.
      { id: "payme", available: true },
    ],
    catalog: [
      { id: "click", available: false },
      { id: "payme", available: false },
      { id: "cash", available: false },
    ],
  };
  it.each([
    ["cash", true, status, "connected"],
    ["card", true, status, "notConnected"],
    ["payme", true, status, "notConnected"],
    ["click", true, status, "notConnected"],
    ["uzum", true, status, "unknown"],
    ["cash", false, status, "notConnected"],
    ["cash", true, null, "unknown"],
    ["uzum", false, null, "notConnected"],
  ] as const)("%s (integrated %s) is %s", (key, integrated, switches, expected) => {
    expect(methodStatus(row(key, integrated), switches)).toBe(expected);
  });
});
