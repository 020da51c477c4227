import { describe, expect, it } from "vitest";
import type { Order } from "../ipc";
import { orderStage } from "../lib/orderRules";
import { makeOrder } from "../test/orders";
import { actorText, bannerNotes } from "./detailRules";

describe("bannerNotes", () => {
  const notes = (overrides: Partial<Order>) => {
    const order = makeOrder(overrides);
    return bannerNotes(order, orderStage(order)).map((n) => [n.text, n.light]);
  };
  it.each<[string, Partial<Order>, (string | boolean)[][]]>([
    ["a new order says nothing more", { status: "PENDING" }, []],
    [
      "a preparing order says when it should be ready",
      { status: "PREPARING", estimatedReadyAt: "2026-05-01T07:30:00Z" },
      [["Tayyor bo'lishi: 12:30", true]],
    ],
    [
      "a courier who arrived is named until the hand-over",
      { status: "READY_FOR_PICKUP", readyAt: "2026-05-01T07:00:00Z", courierArrivedAt: "2026-05-01T07:05:00Z" },
      [["Kuryer restoranga yetib keldi", false]],
    ],
    ["a handed-over order no longer names the courier's arrival", { status: "PICKED_UP", courierArrivedAt: "2026-05-01T07:05:00Z" }, []],
    ["a closed order says why", { status: "CANCELLED", statusReason: "Mijoz voz kechdi" }, [["Sabab: Mijoz voz kechdi", false]]],
    ["a closed order without a reason says nothing more", { status: "REJECTED", statusReason: null }, []],
  ])("%s", (_, overrides, expected) => {
    expect(notes(overrides)).toEqual(expected);
  });
});

describe("actorText", () => {
  it.each([
    ["RESTAURANT", "Restoran"],
    ["ROBOT", "ROBOT"],
  ])("%s reads %s", (kind, text) => {
    expect(actorText(kind)).toBe(text);
  });
});
