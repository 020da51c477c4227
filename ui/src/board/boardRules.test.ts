import { describe, expect, it } from "vitest";
import { makeOrder, ordersPage } from "../test/orders";
import type { ApiError, OrdersPage } from "../ipc";
import {
  applyPageData,
  debounceDelay,
  nextNewOrderIds,
  pollInterval,
  reachedPlatform,
  stageTone,
  statusTone,
  type PageTarget,
} from "./boardRules";

const pending = (id: string) => makeOrder({ id, status: "PENDING" });
const taken = (id: string) => makeOrder({ id, status: "CONFIRMED" });

describe("nextNewOrderIds", () => {
  it.each([
    ["the page's new ones go in front, in page order", ["a"], [pending("a"), pending("b"), pending("c")], ["b", "c"], ["b", "c", "a"]],
    ["ids that no longer wait drop out", ["a", "b"], [taken("a"), pending("b")], [], ["b"]],
    ["a new id that does not wait is ignored", [], [taken("a")], ["a"], []],
    ["a new id not on the page is ignored", [], [pending("a")], ["x"], []],
    ["an id already held keeps its place", ["b", "a"], [pending("a"), pending("b")], ["a"], ["b", "a"]],
  ])("%s", (_, current, orders, newIds, expected) => {
    expect(nextNewOrderIds(current, ordersPage(orders, newIds))).toEqual(expected);
  });

  it("gives back the very same list when nothing changed", () => {
    const current = ["a"];
    expect(nextNewOrderIds(current, ordersPage([pending("a")], ["a"]))).toBe(current);
  });

  it.each([
    ["keeps an id the page lacks", ["n", "a"], [pending("a")], [], ["n", "a"]],
    ["drops an id the page shows answered", ["a", "b"], [taken("a"), pending("b")], [], ["b"]],
    [
      "adds the page's own new ones behind those of the newer pages it lacks",
      ["n", "a"],
      [pending("a"), pending("c")],
      ["c"],
      ["n", "c", "a"],
    ],
  ])("an overtaken page %s", (_, current, orders, newIds, expected) => {
    expect(nextNewOrderIds(current, ordersPage(orders, newIds), true)).toEqual(expected);
  });
});

describe("applyPageData", () => {
  const held: PageTarget = { orders: [pending("a"), taken("b")], nextCursor: "c-1", fromCache: false };
  // Each page a fresh copy, as every answer is parsed anew.
  const page = (change: (p: OrdersPage) => void = () => {}) => {
    const p = structuredClone(ordersPage([pending("a"), taken("b")], [], "c-1"));
    change(p);
    return p;
  };

  it("gives back the very same board for a page that holds the same data", () => {
    expect(applyPageData(held, page())).toBe(held);
  });

  it.each([
    ["an order changed", (p: OrdersPage) => void (p.orders[1] = pending("b")), true],
    ["an order more", (p: OrdersPage) => void p.orders.push(pending("c")), true],
    ["the orders in another order", (p: OrdersPage) => void p.orders.reverse(), true],
    ["another cursor", (p: OrdersPage) => void (p.nextCursor = null), false],
    ["from the cache", (p: OrdersPage) => void (p.fromCache = true), false],
  ])("takes a page with %s, keeping the unchanged orders", (_, change, ordersChanged) => {
    const next = applyPageData(held, page(change));
    expect(next).not.toBe(held);
    expect(next.orders !== held.orders).toBe(ordersChanged);
    expect(next.orders?.find((o) => o.id === "a")).toBe(held.orders?.[0]);
  });

  it("lets an overtaken page update the orders it holds and take nothing away", () => {
    const later = { ...pending("a"), status: "CONFIRMED", updatedAt: "2099-01-01T00:00:00Z" };
    const next = applyPageData(held, ordersPage([later, pending("c")], [], null), true);
    expect(next.orders?.map((o) => [o.id, o.status])).toEqual([
      ["b", "CONFIRMED"],
      ["a", "CONFIRMED"],
      ["c", "PENDING"],
    ]);
    expect(next.nextCursor).toBe("c-1");
    expect(
      applyPageData(
        held,
        page((p) => void (p.nextCursor = null)),
        true,
      ),
    ).toBe(held);
  });
});

describe("timing", () => {
  it.each([
    [10_000, 0, 250],
    [10_000, 9_900, 1_900],
    [10_000, 8_100, 250],
    [10_000, 10_000, 2_000],
  ])("at %i with the last refresh begun at %i a nudge waits %i ms", (now, last, wait) => {
    expect(debounceDelay(now, last)).toBe(wait);
  });

  it.each([
    ["connected", 30_000],
    ["connecting", 10_000],
    ["reconnecting", 10_000],
    ["disconnected", 10_000],
  ] as const)("polls every %s → %i ms", (sse, ms) => {
    expect(pollInterval(sse)).toBe(ms);
  });
});

describe("reachedPlatform", () => {
  const failure = (kind: ApiError["kind"], status: number | null = null): ApiError => ({
    kind,
    status,
    message: null,
    retryAfterSeconds: null,
  });
  it.each([
    ["nothing failed", [], true],
    ["every request went unanswered", [failure("network"), failure("timeout"), failure("network")], false],
    ["one of them was answered with a 503", [failure("network"), failure("timeout"), failure("server", 503)], true],
    ["all were answered with a 503", [failure("server", 503), failure("server", 503), failure("server", 503)], true],
    ["all were answered 408", [failure("timeout", 408), failure("timeout", 408), failure("timeout", 408)], true],
    ["two went unanswered, one answered", [failure("network"), failure("network")], true],
  ] as const)("%s → %s", (_, failures, reached) => {
    expect(reachedPlatform(failures, 3)).toBe(reached);
  });
});

describe("tones", () => {
  it.each([
    ["PENDING", "pending"],
    ["COURIER_GOING_TO_RESTAURANT", "info"],
    ["NO_COURIER", "warn"],
    ["READY_FOR_PICKUP", "success"],
    ["DELIVERED", "success"],
    ["AWAITING_PAYMENT", "neutral"],
    ["CANCELLED", "danger"],
    ["SOMETHING_NEW", undefined],
    ["toString", undefined],
  ])("status %s is %s", (status, tone) => {
    expect(statusTone(status)).toBe(tone);
  });

  it.each([
    ["NEW", "pending"],
    ["PREPARING", "info"],
    ["READY", "success"],
    ["DONE", "success"],
    ["HANDED_OVER", "neutral"],
    ["CLOSED", "danger"],
    ["OTHER", undefined],
  ])("stage %s is %s", (stage, tone) => {
    expect(stageTone(stage)).toBe(tone);
  });
});
