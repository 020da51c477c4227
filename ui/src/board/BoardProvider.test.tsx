import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderWithBoard } from "../test/board";
import { apiFailure, deferred } from "../test/fakeShell";
import { CONNECTED, makeOrder, ordersPage } from "../test/orders";
import { useBoard } from "./BoardProvider";
import { advance, flush, settle } from "../test/act";

beforeEach(() => {
  vi.useFakeTimers({ now: Date.parse("2026-05-01T10:00:00Z") });
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the board's refresh", () => {
  it("loads everything at mount, starts the live tasks and takes the stream state", async () => {
    const order = makeOrder({ id: "a", status: "PENDING" });
    const { shell, probe } = renderWithBoard(null, { list_orders: ordersPage([order], ["a"], "c-1") });
    expect(probe.board.loading).toBe(true);
    await flush();
    expect(shell.calls("start_live_events")).toHaveLength(1);
    expect(shell.calls("list_orders")).toHaveLength(1);
    const b = probe.board;
    expect(b.loading).toBe(false);
    expect(b.data.orders).toEqual([order]);
    expect(b.data.nextCursor).toBe("c-1");
    expect(b.newOrderIds).toEqual(["a"]);
    expect(b.data.summary?.todayOrders).toBe(12);
    expect(b.sse).toBe("connected");
    expect(b.lastSyncAt).toBe("2026-05-01T10:00:00.000Z");
    expect(b.hasData).toBe(true);
  });

  it.each([
    ["one call failing keeps the rest and stays online", { get_restaurant_summary: apiFailure("server") }, "server", true, true],
    [
      "all three failing goes offline without a sync time",
      { get_restaurant_state: apiFailure("network"), get_restaurant_summary: apiFailure("timeout"), list_orders: apiFailure("network") },
      "network",
      false,
      false,
    ],
    [
      "all three answered with the server's failure is the server's trouble, not offline",
      {
        get_restaurant_state: apiFailure("server", { status: 503 }),
        get_restaurant_summary: apiFailure("server", { status: 503 }),
        list_orders: apiFailure("server", { status: 503 }),
      },
      "server",
      true,
      true,
    ],
  ])("%s", async (_, answers, kind, online, synced) => {
    const { probe } = renderWithBoard(null, answers);
    await flush();
    expect(probe.board.error?.kind).toBe(kind);
    expect(probe.board.online).toBe(online);
    expect(probe.board.hasData).toBe(synced);
    expect(probe.board.loading).toBe(false);
  });

  it("reports a lost session and changes nothing else", async () => {
    const { probe } = renderWithBoard(null, { list_orders: apiFailure("unauthorized") });
    await flush();
    expect(probe.sessionKind).toBe("signedOut");
    expect(probe.board.data.state).toBeNull();
    expect(probe.board.error).toBeNull();
  });

  it("runs once more after a refresh asked for while one was under way, and only once", async () => {
    const first = deferred();
    let n = 0;
    const { shell, probe } = renderWithBoard(null, {
      list_orders: () => (++n === 1 ? first.promise : ordersPage([])),
    });
    await flush();
    act(() => {
      probe.board.refresh();
      probe.board.refresh();
      probe.board.refresh();
    });
    expect(shell.calls("list_orders")).toHaveLength(1);
    await settle(() => first.resolve(ordersPage([])));
    expect(shell.calls("list_orders")).toHaveLength(2);
    await flush();
    expect(shell.calls("list_orders")).toHaveLength(2);
  });

  it("debounces nudges: one refresh, 2 s after the last began at the earliest", async () => {
    const { shell } = renderWithBoard(null);
    await flush();
    const nudge = (reason: string) => shell.emit("live:refresh", { type: "refresh", reason, offer: null, at: "" });
    act(() => {
      nudge("order");
      nudge("offer");
      nudge("resync");
    });
    await advance(1_999);
    expect(shell.calls("list_orders")).toHaveLength(1);
    await advance(1);
    expect(shell.calls("list_orders")).toHaveLength(2);

    // Long after the last refresh a nudge waits only the shortest debounce.
    await advance(5_000);
    act(() => nudge("order"));
    await advance(249);
    expect(shell.calls("list_orders")).toHaveLength(2);
    await advance(1);
    expect(shell.calls("list_orders")).toHaveLength(3);

    // Reasons the board does not act on are ignored.
    await advance(5_000);
    act(() => nudge("menu"));
    await advance(2_000);
    expect(shell.calls("list_orders")).toHaveLength(3);
  });

  it("polls every 30 s with the stream up and every 10 s without, restarting on a change", async () => {
    // The native side reports the same stream state the events say.
    let sse = "connected";
    const { shell } = renderWithBoard(null, { get_connection_status: () => ({ ...CONNECTED, sse }) });
    const status = (state: string) => {
      sse = state;
      shell.emit("live:status", state);
    };
    await flush();
    const loads = () => shell.calls("list_orders").length;
    await advance(29_999);
    expect(loads()).toBe(1);
    await advance(1);
    expect(loads()).toBe(2);

    await advance(5_000);
    act(() => status("reconnecting"));
    await advance(9_999);
    expect(loads()).toBe(2);
    await advance(1);
    expect(loads()).toBe(3);
    await advance(10_000);
    expect(loads()).toBe(4);

    // Coming back connected nudges a refresh (within the debounce) and slows the poll.
    act(() => status("connected"));
    await advance(2_000);
    expect(loads()).toBe(5);
    await advance(27_999);
    expect(loads()).toBe(5);
    await advance(1);
    expect(loads()).toBe(6);
  });

  it("keeps the very same data through a poll that brings nothing new, yet tells it was synchronised", async () => {
    const page = ordersPage([makeOrder({ id: "a", status: "PENDING" })], ["a"]);
    const { probe } = renderWithBoard(null, { list_orders: () => structuredClone(page) });
    await flush();
    const { data, error, newOrderIds, lastSyncAt } = probe.board;
    await advance(30_000);
    expect(probe.board.data).toBe(data);
    expect(probe.board.error).toBe(error);
    expect(probe.board.newOrderIds).toBe(newOrderIds);
    expect(probe.board.lastSyncAt).not.toBe(lastSyncAt);
  });

  it("draws again at a synchronisation with nothing new only what reads its time", async () => {
    const page = ordersPage([makeOrder({ id: "a", status: "PENDING" })], ["a"]);
    const draws = { orders: 0, time: 0, later: 0 };
    function Orders() {
      draws.orders += 1;
      return <span>{useBoard().data.orders?.length}</span>;
    }
    function Time() {
      draws.time += 1;
      return <span data-testid="synced">{useBoard().lastSyncAt}</span>;
    }
    // Reads the time only once the board has data: it is drawn again from then on.
    function Later() {
      draws.later += 1;
      const board = useBoard();
      return <span data-testid="later">{board.hasData ? board.lastSyncAt : "-"}</span>;
    }
    const { view } = renderWithBoard(
      <>
        <Orders />
        <Time />
        <Later />
      </>,
      { list_orders: () => structuredClone(page) },
    );
    await flush();
    const first = view.getByTestId("synced").textContent;
    expect(view.getByTestId("later")).toHaveTextContent(first ?? "");
    const before = { ...draws };
    await advance(30_000);
    expect(view.getByTestId("synced").textContent).not.toBe(first);
    expect(view.getByTestId("later")).toHaveTextContent(view.getByTestId("synced").textContent ?? "");
    expect(draws.orders).toBe(before.orders);
    expect(draws.time).toBe(before.time + 1);
    expect(draws.later).toBe(before.later + 1);
  });

  it("stops its timers and listeners when it unmounts", async () => {
    const { shell, view } = renderWithBoard(null);
    await flush();
    expect(shell.listenerCount("orders:page")).toBe(1);
    act(() => shell.emit("live:refresh", { type: "refresh", reason: "order", offer: null, at: "" }));
    view.unmount();
    await flush();
    expect(shell.listenerCount()).toBe(0);
    await advance(60_000);
    expect(shell.calls("list_orders")).toHaveLength(1);
  });
});

describe("the board's events", () => {
  it("takes pushed pages, keeps newer answered copies, and records the alert", async () => {
    const { shell, probe } = renderWithBoard(null);
    await flush();
    const a = makeOrder({ id: "a", status: "PENDING", updatedAt: "2026-05-01T10:00:00Z" });
    const b = makeOrder({ id: "b", status: "PENDING", updatedAt: "2026-05-01T10:00:00Z" });
    act(() => shell.emit("orders:page", ordersPage([a, b], ["a", "b"])));
    expect(probe.board.newOrderIds).toEqual(["a", "b"]);

    act(() => probe.board.putOrder({ ...a, status: "CONFIRMED", updatedAt: "2026-05-01T10:01:00Z" }));
    expect(probe.board.newOrderIds).toEqual(["b"]);
    act(() => shell.emit("orders:page", ordersPage([a, b])));
    expect(probe.board.data.orders?.map((o) => o.status)).toEqual(["CONFIRMED", "PENDING"]);

    act(() => probe.board.markSeen("b"));
    expect(probe.board.newOrderIds).toEqual([]);

    act(() => shell.emit("orders:new", { orderIds: ["b"], soundPlayed: false }));
    expect(probe.board.alert).toEqual({ orderIds: ["b"], soundPlayed: false, at: Date.parse("2026-05-01T10:00:00Z") });
    act(() => probe.board.dismissAlert());
    expect(probe.board.alert).toBeNull();
  });

  it("lets an order list asked for before a pushed page, and answered after it, take nothing the page brought", async () => {
    const old = makeOrder({ id: "old", status: "PENDING", updatedAt: "2026-05-01T09:00:00Z" });
    const fresh = makeOrder({ id: "fresh", status: "PENDING" });
    const late = makeOrder({ id: "late", status: "PENDING" });
    const slow = deferred();
    let n = 0;
    const { shell, probe } = renderWithBoard(null, {
      list_orders: () => (++n === 2 ? slow.promise : ordersPage(n === 1 ? [old] : [fresh, old], [], `c-${n}`)),
    });
    await flush();
    act(() => probe.board.refresh());
    expect(shell.calls("list_orders")).toHaveLength(2);

    // A new order is pushed while the list is read; the list, read before it, lacks it but has
    // news of its own: another new order, and the old one answered.
    act(() => shell.emit("orders:page", ordersPage([fresh, old], ["fresh"], "c-pushed")));
    const answered = { ...old, status: "CONFIRMED", updatedAt: "2026-05-01T09:30:00Z" };
    await settle(() => slow.resolve(ordersPage([late, answered], ["late"], "c-2")));
    expect(probe.board.data.orders?.map((o) => [o.id, o.status])).toEqual([
      ["fresh", "PENDING"],
      ["late", "PENDING"],
      ["old", "CONFIRMED"],
    ]);
    // The list's own new order was there before the pushed one: it is the older, offered first.
    expect(probe.board.newOrderIds).toEqual(["fresh", "late"]);
    expect(probe.board.data.nextCursor).toBe("c-pushed");
    expect(probe.board.loading).toBe(false);

    // A list asked for after the page is taken whole, as ever.
    act(() => probe.board.refresh());
    await flush();
    expect(probe.board.data.orders?.map((o) => o.id)).toEqual(["fresh", "old"]);
    expect(probe.board.data.nextCursor).toBe("c-3");
    expect(probe.board.newOrderIds).toEqual(["fresh"]);
  });

  it("follows the connection and refreshes when it comes back", async () => {
    const { shell, probe } = renderWithBoard(null);
    await flush();
    act(() => shell.emit("connection:status", { online: false, sse: "reconnecting", lastSuccessAt: null, lastErrorKind: null }));
    expect(probe.board.online).toBe(false);
    expect(probe.board.sse).toBe("reconnecting");
    await advance(2_000);
    expect(shell.calls("list_orders")).toHaveLength(1);
    act(() => shell.emit("connection:status", { online: true, sse: "connecting", lastSuccessAt: null, lastErrorKind: null }));
    await advance(2_000);
    expect(shell.calls("list_orders")).toHaveLength(2);
  });
});

describe("older orders", () => {
  it("pages back from the live page's cursor, skipping orders it already has", async () => {
    const older = (id: string) => makeOrder({ id, status: "DELIVERED" });
    let n = 0;
    const { shell, probe } = renderWithBoard(null, {
      list_orders: ordersPage([], [], "c-1"),
      list_older_orders: () => (++n === 1 ? ordersPage([older("x"), older("y")], [], "c-2") : ordersPage([older("y"), older("z")])),
    });
    await flush();
    await settle(() => probe.board.loadOlder());
    expect(probe.board.history.orders.map((o) => o.id)).toEqual(["x", "y"]);
    expect(probe.board.history.exhausted).toBe(false);
    await settle(() => probe.board.loadOlder());
    expect(shell.calls("list_older_orders")).toEqual([{ before: "c-1" }, { before: "c-2" }]);
    expect(probe.board.history).toMatchObject({ cursor: null, exhausted: true, loading: false });
    expect(probe.board.history.orders.map((o) => o.id)).toEqual(["x", "y", "z"]);
    await settle(() => probe.board.loadOlder());
    expect(shell.calls("list_older_orders")).toHaveLength(2);
  });

  it("sends one request at a time and keeps a failure to show", async () => {
    const answer = deferred();
    const { shell, probe } = renderWithBoard(null, {
      list_orders: ordersPage([], [], "c-1"),
      list_older_orders: () => answer.promise,
    });
    await flush();
    act(() => {
      probe.board.loadOlder();
      probe.board.loadOlder();
    });
    expect(shell.calls("list_older_orders")).toHaveLength(1);
    expect(probe.board.history.loading).toBe(true);
    await settle(() => answer.reject({ kind: "network", message: null, status: null, retryAfterSeconds: null }));
    expect(probe.board.history).toMatchObject({ loading: false, exhausted: false, orders: [] });
    expect(probe.board.history.error?.kind).toBe("network");
  });

  it("is exhausted at once when the live page has no cursor", async () => {
    const { shell, probe } = renderWithBoard(null);
    await flush();
    act(() => probe.board.loadOlder());
    expect(probe.board.history.exhausted).toBe(true);
    expect(shell.calls("list_older_orders")).toHaveLength(0);
  });
});

describe("outside the provider", () => {
  it("useBoard throws", () => {
    function Lost() {
      useBoard();
      return null;
    }
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Lost />)).toThrow("useBoard outside BoardProvider");
  });
});
