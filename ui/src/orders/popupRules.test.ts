import { describe, expect, it } from "vitest";
import type { Order } from "../ipc";
import { makeOrder } from "../test/orders";
import { popupAmounts, popupQueue } from "./popupRules";

describe("popupQueue", () => {
  const orders = [
    makeOrder({ id: "a", status: "PENDING" }),
    makeOrder({ id: "b", status: "PENDING" }),
    makeOrder({ id: "c", status: "CONFIRMED" }),
  ];
  it.each<[string, string[], readonly Order[] | null, string[], string[]]>([
    ["offers the newest-first ids oldest first", ["b", "a"], orders, [], ["a", "b"]],
    ["leaves out what was put aside", ["b", "a"], orders, ["a"], ["b"]],
    ["leaves out an order no longer waiting", ["c", "b"], orders, [], ["b"]],
    ["leaves out an id the list does not hold", ["x", "a"], orders, [], ["a"]],
    ["offers nothing before the list is read", ["a"], null, [], []],
  ])("%s", (_, ids, list, dismissed, expected) => {
    expect(popupQueue(ids, list, new Set(dismissed))).toEqual(expected);
  });
});

describe("popupAmounts", () => {
  const rows = (order: Order) => popupAmounts(order).map((l) => [l.testId ?? "total", l.value, l.strong === true]);
  it.each<[string, Partial<Order>, (string | boolean)[][]]>([
    [
      "a delivery paid in cash: subtotal, fee, total and the cash to collect",
      { subtotal: 76_000, deliveryFee: 12_000, total: 88_000 },
      [
        ["incoming-subtotal", "76 000 so'm", false],
        ["incoming-delivery-fee", "12 000 so'm", false],
        ["total", "88 000 so'm", true],
        ["incoming-collect", "88 000 so'm", true],
      ],
    ],
    [
      "a pickup has no delivery fee",
      { deliveryType: "PICKUP", subtotal: 50_000, deliveryFee: 0, total: 50_000 },
      [
        ["incoming-subtotal", "50 000 so'm", false],
        ["total", "50 000 so'm", true],
        ["incoming-collect", "50 000 so'm", true],
      ],
    ],
    [
      "a paid order with a discount collects nothing",
      {
        subtotal: 60_000,
        deliveryFee: 10_000,
        discount: 5_000,
        total: 65_000,
        payment: { method: "card", status: "PAID", label: "Karta", collectOnDelivery: 0, refundedAmount: 0, providerLabel: null },
      },
      [
        ["incoming-subtotal", "60 000 so'm", false],
        ["incoming-delivery-fee", "10 000 so'm", false],
        ["incoming-discount", "−5 000 so'm", false],
        ["total", "65 000 so'm", true],
      ],
    ],
  ])("%s", (_, overrides, expected) => {
    expect(rows(makeOrder(overrides))).toEqual(expected);
  });

  it("names the promo code beside the discount", () => {
    const discount = popupAmounts(makeOrder({ discount: 5_000, promoCode: "YOZ25" })).find((l) => l.testId === "incoming-discount");
    expect(discount?.label).toMatch(/\(YOZ25\)$/);
  });
});
