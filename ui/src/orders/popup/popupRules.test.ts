import { describe, expect, it } from "vitest";
import type { Order } from "../../ipc";
import { makeOrder } from "../../test/orders";
import {
  NOTHING_SHOWN,
  arrivalText,
  goneText,
  placeInQueue,
  popupAmounts,
  popupQueue,
  positionText,
  type PopupAnswer,
  type PopupPlace,
} from "./popupRules";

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

describe("placeInQueue", () => {
  // The pop-up shows `shown` of the first queue; then the queue becomes each of the next in turn.
  const after = (queues: string[][], shown: string | null) => {
    let place: PopupPlace = shown === null ? NOTHING_SHOWN : { id: shown, at: queues[0]!.indexOf(shown) };
    let queue = queues[0]!;
    for (const next of queues.slice(1)) {
      queue = next;
      place = placeInQueue(queue, place);
    }
    return place.id === null ? [null, null] : [place.id, positionText(place.at, queue.length)];
  };
  it.each<[string, string[][], string | null, (string | null)[]]>([
    ["an arrival stays behind the order being read", [["a"], ["a", "b"]], "a", ["a", "1 / 2"]],
    [
      "an arrival leaves the second being read in front",
      [
        ["a", "b"],
        ["a", "b", "c"],
      ],
      "b",
      ["b", "2 / 3"],
    ],
    [
      "an older order found later comes before it",
      [
        ["b", "c"],
        ["a", "b", "c"],
      ],
      "c",
      ["c", "3 / 3"],
    ],
    [
      "answering the first shows the next at its place",
      [
        ["a", "b", "c"],
        ["b", "c"],
      ],
      "a",
      ["b", "1 / 2"],
    ],
    [
      "answering one in the middle shows the one after it",
      [
        ["a", "b", "c"],
        ["a", "c"],
      ],
      "b",
      ["c", "2 / 2"],
    ],
    [
      "answering the last shows the one before it",
      [
        ["a", "b", "c", "d"],
        ["a", "b", "c"],
      ],
      "d",
      ["c", "3 / 3"],
    ],
    [
      "an arrival after the last was answered leaves the one shown in its place",
      [
        ["a", "b", "c", "d"],
        ["a", "b", "c"],
        ["a", "b", "c", "e"],
      ],
      "d",
      ["c", "3 / 4"],
    ],
    ["of two, answering the second and an arrival", [["a", "b"], ["a"], ["a", "c"]], "b", ["a", "1 / 2"]],
    [
      "an order answered elsewhere before the one shown",
      [
        ["a", "b", "c"],
        ["b", "c"],
      ],
      "c",
      ["c", "2 / 2"],
    ],
    ["with every order answered it shows none", [["a", "b"], []], "b", [null, null]],
    ["shown again after it emptied, it starts at the oldest", [["a", "b"], [], ["x", "y", "z"]], "b", ["x", "1 / 3"]],
    ["a pop-up that showed nothing starts at the oldest", [[], ["x", "y"]], null, ["x", "1 / 2"]],
  ])("%s", (_, queues, shown, expected) => {
    expect(after(queues, shown)).toEqual(expected);
  });

  it("answers the same place when nothing moved, so the pop-up does not draw again", () => {
    const place = { id: "b", at: 1 };
    expect(placeInQueue(["a", "b", "c"], place)).toBe(place);
    expect(placeInQueue([], NOTHING_SHOWN)).toBe(NOTHING_SHOWN);
  });
});

describe("goneText", () => {
  const now = (changes: Partial<Order>) => makeOrder({ id: "QORN-5", orderNumber: "TV-104215", ...changes });
  it.each<[string, Partial<Order> | null, PopupAnswer | null, string | null]>([
    [
      "a customer's cancel, with its reason",
      { status: "CANCELLED", statusReason: " Mijoz fikridan qaytdi " },
      null,
      "TV-104215 bekor qilindi: Mijoz fikridan qaytdi.",
    ],
    ["a cancel without a reason", { status: "CANCELLED", statusReason: null }, null, "TV-104215 bekor qilindi."],
    ["a cancel that met the accept sent from here", { status: "CANCELLED" }, "accept", "TV-104215 bekor qilindi."],
    ["an accept made elsewhere", { status: "CONFIRMED" }, null, "TV-104215 allaqachon qabul qilingan."],
    [
      "an accept made elsewhere while a reject was sent from here",
      { status: "PREPARING" },
      "reject",
      "TV-104215 allaqachon qabul qilingan.",
    ],
    ["a reject made elsewhere", { status: "REJECTED" }, "accept", "TV-104215 allaqachon rad etilgan."],
    ["an order waiting for its payment again", { status: "AWAITING_PAYMENT" }, null, "TV-104215 endi javob kutmayapti."],
    ["an order gone from the list", null, null, "#5 endi javob kutmayapti."],
    // Silent: the pop-up's own answer, and an order that still waits (opened on the orders screen).
    ["the accept sent from here", { status: "CONFIRMED" }, "accept", null],
    ["the reject sent from here", { status: "REJECTED" }, "reject", null],
    ["an order still waiting", { status: "PENDING" }, null, null],
  ])("%s", (_, changes, sent, expected) => {
    expect(goneText("QORN-5", changes === null ? null : now(changes), sent)).toBe(expected);
  });
});

describe("arrivalText", () => {
  it("names each order that arrived with its total", () => {
    const orders = [
      makeOrder({ id: "a", orderNumber: "TV-104215", total: 85_000 }),
      makeOrder({ id: "b", orderNumber: "1043", total: 12_500 }),
    ];
    expect(arrivalText(orders).replace(/\s/g, " ")).toBe("Yangi buyurtma TV-104215, 85 000 so'm. Yangi buyurtma #1043, 12 500 so'm.");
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
