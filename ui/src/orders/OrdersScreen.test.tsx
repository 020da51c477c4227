import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { Profiler, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../ipc";
import { renderWithBoard } from "../test/board";
import { apiFailure } from "../test/fakeShell";
import { makeOrder, ordersPage } from "../test/orders";
import { shownCopy } from "./detailRules";
import { OrderDetail } from "./OrderDetail";
import { OrdersScreen } from "./OrdersScreen";
import { advance, flush, tick } from "../test/act";
import { CACHED_NOTE_AFTER_MS } from "../components/CachedNote";
import { orderLink } from "./orderLink";
import { installLayout } from "../test/layout";
import { HAND_PAUSE_MS } from "../lib/handPause";
import { keyNoteNow } from "../lib/keyNote";
import { keyOn, tabTo } from "../test/afterAClose";

const ORDERS = [
  makeOrder({ id: "QORN-1", orderNumber: "TV-100001", status: "PENDING", customer: { fullName: "Ali", phone: "+998901112233" } }),
  makeOrder({ id: "QORN-2", orderNumber: "TV-100002", status: "CONFIRMED", createdAt: "2026-05-01T09:00:00Z" }),
  makeOrder({ id: "QORN-3", orderNumber: "TV-200003", status: "DELIVERED", createdAt: "2026-05-01T08:00:00Z" }),
];

async function showScreen(answers: Record<string, unknown> = {}) {
  const rendered = renderWithBoard(<OrdersScreen />, {
    list_orders: ordersPage(ORDERS, ["QORN-1"]),
    get_settings: { soundEnabled: true },
    get_order: ({ orderId }: { orderId: string }) => ORDERS.find((o) => o.id === orderId),
    ...answers,
  });
  await flush();
  return rendered;
}

const cards = () => screen.queryAllByTestId("order-card").map((c) => c.getAttribute("data-order-id"));

// A list 800 px tall whose cards are 100 px with their gap.
beforeEach(() => installLayout({ width: 340, height: 800, rowHeight: 100 }));
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("OrdersScreen", () => {
  it("says the list is the stored one only when it stays so, not at each poll's first answer", async () => {
    vi.useFakeTimers({ now: Date.parse("2026-05-01T10:00:00Z") });
    const { shell } = await showScreen();
    const cached = { ...ordersPage(ORDERS), fromCache: true };
    for (let poll = 0; poll < 3; poll += 1) {
      act(() => shell.emit("orders:page", cached));
      tick(1_500);
      expect(screen.queryByTestId("cached-note")).toBeNull();
      act(() => shell.emit("orders:page", ordersPage(ORDERS)));
      tick(CACHED_NOTE_AFTER_MS);
      expect(screen.queryByTestId("cached-note")).toBeNull();
    }
    act(() => shell.emit("orders:page", cached));
    tick(CACHED_NOTE_AFTER_MS);
    expect(screen.getByTestId("cached-note")).toHaveTextContent("keshdan");
    act(() => shell.emit("orders:page", ordersPage(ORDERS)));
    expect(screen.queryByTestId("cached-note")).toBeNull();
  });

  it("is not drawn again by a poll that brings nothing new", async () => {
    vi.useFakeTimers({ now: Date.parse("2026-05-01T10:00:00Z") });
    let commits = 0;
    const { shell } = renderWithBoard(
      <Profiler id="orders" onRender={() => void commits++}>
        <OrdersScreen />
      </Profiler>,
      { list_orders: () => ordersPage(structuredClone(ORDERS), ["QORN-1"]), get_order: ORDERS[0] },
    );
    await flush();
    await advance(1_000);
    commits = 0;
    await advance(30_000);
    expect(shell.calls("list_orders").length).toBeGreaterThan(1);
    expect(commits).toBe(0);
  });

  it("sorts orders into stage tabs and starts on the new ones", async () => {
    await showScreen();
    expect(screen.getByTestId("tab-NEW")).toHaveAttribute("aria-selected", "true");
    expect(screen.getByTestId("tab-NEW")).toHaveAttribute("data-hot", "true");
    expect(
      ["NEW", "PREPARING", "READY", "HANDED_OVER", "DONE", "CLOSED"].map((s) => screen.getByTestId(`tab-${s}-count`).textContent),
    ).toEqual(["1", "1", "0", "0", "1", "0"]);
    expect(cards()).toEqual(["QORN-1"]);
    fireEvent.click(screen.getByTestId("tab-READY"));
    expect(screen.getByTestId("orders-empty")).toHaveTextContent("Tayyor buyurtma yo'q");
  });

  it.each([
    ["tv-1000", ["QORN-1", "QORN-2"]],
    ["  TV-2000 ", ["QORN-3"]],
    ["90111", ["QORN-1"]],
  ])("a search for %j finds orders in every stage and hides the tabs", async (text, found) => {
    await showScreen();
    fireEvent.change(screen.getByTestId("orders-search"), { target: { value: text } });
    expect(cards()).toEqual(found);
    expect(screen.queryByTestId("tab-NEW")).not.toBeInTheDocument();
  });

  it("names the query as typed when nothing matches", async () => {
    await showScreen();
    fireEvent.change(screen.getByTestId("orders-search"), { target: { value: "  Xyz " } });
    expect(screen.getByTestId("orders-empty")).toHaveTextContent("«Xyz» bo'yicha buyurtma topilmadi");
  });

  it("selecting a new order takes its badge away and shows its detail", async () => {
    const { probe } = await showScreen();
    const card = screen.getAllByTestId("order-card")[0] as HTMLElement;
    expect(within(card).getByTestId("new-badge")).toBeInTheDocument();
    fireEvent.click(card);
    await flush();
    expect(probe.board.newOrderIds).toEqual([]);
    expect(within(card).queryByTestId("new-badge")).not.toBeInTheDocument();
    expect(card).toHaveAttribute("aria-current", "true");
    expect(screen.getByTestId("detail-number")).toHaveTextContent("TV-100001");
  });

  it("opens on the tab of an order selected elsewhere", async () => {
    const { probe } = await showScreen();
    act(() => probe.navigation.navigate("orders", orderLink("QORN-3")));
    expect(screen.getByTestId("tab-DONE")).toHaveAttribute("aria-selected", "true");
    expect(screen.getByTestId("order-detail")).toHaveAttribute("data-order-id", "QORN-3");
  });

  it("keeps a tab chosen by hand when the selected order reaches the list afterwards", async () => {
    let orders = ORDERS;
    const { probe } = await showScreen({ list_orders: () => ordersPage(orders, []) });
    act(() => probe.navigation.navigate("orders", orderLink("QORN-4")));
    fireEvent.click(screen.getByTestId("tab-CLOSED"));
    orders = [...ORDERS, makeOrder({ id: "QORN-4", orderNumber: "TV-100004", status: "CONFIRMED" })];
    act(() => probe.board.refresh());
    await flush();
    expect(screen.getByTestId("tab-PREPARING-count")).toHaveTextContent("2");
    expect(screen.getByTestId("tab-CLOSED")).toHaveAttribute("aria-selected", "true");
  });

  it.each([
    ["without a cursor the history is exhausted at once", null, "history-exhausted"],
    ["with a cursor older pages can be loaded", "c-1", "load-older"],
  ])("on the done tab %s", async (_, cursor, testId) => {
    await showScreen({ list_orders: ordersPage(ORDERS, [], cursor) });
    fireEvent.click(screen.getByTestId("tab-DONE"));
    expect(within(screen.getByTestId("history-footer")).getByTestId(testId)).toBeInTheDocument();
  });

  it("shows a failed older page with a retry", async () => {
    const { shell } = await showScreen({ list_orders: ordersPage(ORDERS, [], "c-1"), list_older_orders: apiFailure("server") });
    fireEvent.click(screen.getByTestId("tab-CLOSED"));
    fireEvent.click(screen.getByTestId("load-older"));
    await flush();
    expect(screen.getByTestId("history-error")).toHaveTextContent(
      "Eski buyurtmalar yuklanmadi: Serverda xatolik. Birozdan keyin qayta urining.",
    );
    fireEvent.click(screen.getByTestId("history-retry"));
    await flush();
    expect(shell.calls("list_older_orders")).toEqual([{ before: "c-1" }, { before: "c-1" }]);
  });
});

describe("OrderDetail", () => {
  const copy = (fields: Partial<Order>) => makeOrder({ id: "a", ...fields });

  it.each([
    ["a newer fetched copy wins", "10:05", "10:00", "fetched"],
    ["an equal fetched copy wins", "10:00", "10:00", "fetched"],
    ["an older fetched copy loses", "09:55", "10:00", "board"],
  ])("%s", (_, fetched, board, winner) => {
    const f = copy({ status: "F", updatedAt: `2026-05-01T${fetched}:00Z` });
    const b = copy({ status: "B", updatedAt: `2026-05-01T${board}:00Z` });
    expect(shownCopy(b, f).status).toBe(winner === "fetched" ? "F" : "B");
  });

  it("shows the board's newer state with the fetched history, newest first", async () => {
    const board = copy({ status: "CONFIRMED", updatedAt: "2026-05-01T10:05:00Z", deliveryFee: 0 });
    const fetched = copy({
      status: "PENDING",
      updatedAt: "2026-05-01T10:00:00Z",
      timeline: [
        { id: "t1", status: "PENDING", actorKind: "CUSTOMER", actorName: "Ali", note: null, at: "2026-05-01T10:00:00Z" },
        { id: "t2", status: "CONFIRMED", actorKind: "KIOSK", actorName: null, note: "tez", at: "2026-05-01T10:05:00Z" },
      ],
    });
    renderWithBoard(<OrderDetail order={board} />, { get_order: fetched });
    await flush();
    expect(screen.getByTestId("status-banner")).toHaveAttribute("data-stage", "PREPARING");
    expect(screen.getByTestId("ready")).toBeInTheDocument();
    const entries = screen.getAllByTestId("timeline-entry").map((e) => e.textContent);
    expect(entries[0]).toMatch(/Qabul qilindi · KIOSKtez$/);
    expect(entries[1]).toMatch(/Yangi · Mijoz \(Ali\)$/);
    expect(screen.queryByText("Yetkazib berish")).not.toBeInTheDocument();
    expect(screen.getByTestId("detail-collect")).toHaveTextContent(/88\s000 so'm/);
  });

  it.each([
    ["notFound", "Buyurtma topilmadi yoki boshqa restoranga tegishli."],
    ["network", "Tarix hozircha olinmadi"],
  ])("a failed read (%s) says so in the history", async (kind, text) => {
    renderWithBoard(<OrderDetail order={copy({ status: "DELIVERED" })} />, { get_order: apiFailure(kind) });
    expect(screen.getByTestId("history-status")).toHaveTextContent("Tarix yuklanmoqda…");
    await flush();
    expect(screen.getByTestId("history-status")).toHaveTextContent(text);
    expect(screen.getByTestId("no-actions")).toHaveTextContent("Faqat ko'rish — yakunlangan buyurtma o'zgartirilmaydi.");
  });

  it("keeps its actions visible but disabled while offline, and says nothing is due to be collected", async () => {
    const order = copy({
      status: "READY_FOR_PICKUP",
      deliveryType: "PICKUP",
      payment: { method: "online", status: "PAID", label: "To'langan", collectOnDelivery: 0, refundedAmount: 0, providerLabel: null },
    });
    const { shell } = renderWithBoard(<OrderDetail order={order} />, { get_order: order });
    await flush();
    act(() => shell.emit("connection:status", { online: false, sse: "reconnecting", lastSuccessAt: null, lastErrorKind: null }));
    expect(screen.getByTestId("actions-offline")).toBeInTheDocument();
    expect(screen.getByTestId("hand-over")).toBeDisabled();
    expect(screen.getByTestId("cancel")).toBeDisabled();
    expect(screen.getByTestId("detail-collect")).toHaveTextContent("olinmaydi — to'langan");
  });
});

describe("the focus after an order's action", () => {
  it("goes on to the next step, and to the order's card once none is left", async () => {
    vi.useFakeTimers({ now: Date.parse("2026-05-01T10:00:00Z") });
    const preparing = makeOrder({
      id: "QORN-5",
      orderNumber: "TV-100005",
      status: "CONFIRMED",
      deliveryType: "PICKUP",
      updatedAt: "2026-05-01T09:50:00Z",
    });
    const readied = { ...preparing, status: "READY_FOR_PICKUP", readyAt: "2026-05-01T09:59:00Z", updatedAt: "2026-05-01T09:59:00Z" };
    const handed = { ...readied, status: "DELIVERED", updatedAt: "2026-05-01T09:59:30Z" };
    const seen = { now: preparing };
    const { shell } = await showScreen({
      list_orders: () => ordersPage([seen.now, ...ORDERS]),
      get_order: ({ orderId }: { orderId: string }) => (orderId === "QORN-5" ? seen.now : ORDERS.find((o) => o.id === orderId)),
      mark_order_ready: () => ((seen.now = readied), readied),
      hand_over_order: () => ((seen.now = handed), handed),
    });
    fireEvent.click(screen.getByTestId("tab-PREPARING"));
    fireEvent.click(screen.getAllByTestId("order-card").find((c) => c.dataset["orderId"] === "QORN-5")!);
    await flush();
    const ready = screen.getByTestId("ready");
    tabTo(ready);
    keyOn(ready, "Enter");
    // Its answer comes after the key's own moment, as the platform's always does.
    tick(0);
    await flush();
    const handOver = screen.getByTestId("hand-over");
    expect(handOver).toHaveFocus();
    // The same hand's next Enter, however long after, makes no second move: the page put the
    // hand-over in TAYYOR's place, and the cashier has not chosen it.
    for (const wait of [0, HAND_PAUSE_MS, 5 * HAND_PAUSE_MS]) {
      await advance(wait);
      keyOn(handOver, "Enter");
      await flush();
      expect(shell.calls("hand_over_order"), `Enter after ${wait} ms`).toEqual([]);
      expect(keyNoteNow()).toMatchObject({ kind: "replaced" });
    }
    // The cashier moves onto it: off and back, and its Enter hands the order over.
    tabTo(screen.getByTestId("cancel"));
    tabTo(handOver, true);
    keyOn(handOver, "Enter");
    await flush();
    expect(shell.calls("hand_over_order")).toEqual([{ orderId: "QORN-5" }]);
    // Handed over, it has left the tab: the focus goes to the list, where the work goes on.
    expect(document.activeElement).toHaveAttribute("data-testid", "order-card");
  });
});

describe("the detail's reason dialog", () => {
  it("closes as its order is cancelled by the customer, and the focus lands on the detail, where no key acts", async () => {
    vi.useFakeTimers({ now: Date.parse("2026-05-01T10:00:00Z") });
    const waiting = ORDERS[0]!;
    const cancelled = { ...waiting, status: "CANCELLED", statusReason: "Mijoz fikridan qaytdi", updatedAt: "2026-05-01T11:00:00Z" };
    const seen = { now: waiting };
    const { shell } = await showScreen({
      list_orders: () => ordersPage([seen.now, ...ORDERS.slice(1)]),
      get_order: ({ orderId }: { orderId: string }) => (orderId === waiting.id ? seen.now : ORDERS.find((o) => o.id === orderId)),
    });
    fireEvent.click(screen.getAllByTestId("order-card").find((c) => c.dataset["orderId"] === waiting.id)!);
    await flush();
    await advance(HAND_PAUSE_MS);
    tabTo(screen.getByTestId("reject"));
    fireEvent.click(screen.getByTestId("reject"), { detail: 0 });
    expect(screen.getByTestId("reject-dialog")).toBeInTheDocument();
    // Every card the focus touches on the way: none, as the order it asked about leaves.
    const focusedCards: string[] = [];
    document.addEventListener("focusin", (e) => {
      const card = (e.target as Element).closest("[data-testid=order-card]");
      if (card) focusedCards.push(card.getAttribute("data-order-id") ?? "");
    });
    seen.now = cancelled;
    act(() => shell.emit("orders:page", ordersPage([cancelled, ...ORDERS.slice(1)])));
    await flush();
    expect(screen.queryByTestId("reject-dialog")).not.toBeInTheDocument();
    const detail = screen.getByTestId("order-detail");
    expect(detail).toHaveFocus();
    expect(detail).toHaveAttribute("data-focus-landed");
    expect(focusedCards).toEqual([]);
    fireEvent.keyDown(detail, { key: "Enter" });
    expect(keyNoteNow()?.kind).toBe("onLanding");
    // Tab, Enter half a second later: the Tab moves the focus on, the Enter acts on nothing.
    await advance(500);
    fireEvent.keyDown(detail, { key: "Tab" });
    const reached = document.activeElement!;
    expect(reached).not.toBe(detail);
    if (fireEvent.keyDown(reached, { key: "Enter" })) fireEvent.click(reached, { detail: 0 });
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    for (const cmd of ["reject_order", "cancel_order", "accept_order", "print_begin"]) expect(shell.calls(cmd), cmd).toEqual([]);
  });
});

describe("a long orders list", () => {
  // 300 waiting orders, newest first: 8 cards fill the view.
  const many = () =>
    Array.from({ length: 300 }, (_, i) =>
      makeOrder({
        id: `o${i}`,
        orderNumber: `TV-${String(500000 + i)}`,
        createdAt: new Date(Date.parse("2026-05-01T10:00:00Z") - i * 60_000).toISOString(),
      }),
    );
  const scrollTo = (top: number) => {
    const list = screen.getByTestId("orders-list");
    Object.defineProperty(list, "scrollTop", { configurable: true, writable: true, value: top });
    fireEvent.scroll(list);
  };

  it("draws only the cards in view and one beyond each edge, and the rest as it scrolls there", async () => {
    await showScreen({ list_orders: ordersPage(many(), []) });
    expect(screen.getByTestId("tab-NEW-count")).toHaveTextContent("300");
    // Cards not drawn yet count at a card's usual height: the list is as tall as all of them.
    expect(parseFloat(screen.getByTestId("order-rows").style.height)).toBeGreaterThan(299 * 100);
    expect(cards()).toEqual(["o0", "o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8"]);

    // Scrolled to the end: the last orders are drawn, the first ones are gone.
    scrollTo(parseFloat(screen.getByTestId("order-rows").style.height) - 800);
    await waitFor(() => expect(cards()).toContain("o299"));
    expect(cards()).not.toContain("o0");
    expect(cards().length).toBeLessThanOrEqual(10);

    // A far order opens as a near one does.
    fireEvent.click(document.querySelector('[data-order-id="o295"]')!);
    await flush();
    expect(screen.getByTestId("order-detail")).toHaveAttribute("data-order-id", "o295");
    expect(document.querySelector('[data-testid=order-card][data-order-id="o295"]')).toHaveAttribute("aria-current", "true");
  });

  it("keeps the next card in the page, so the keyboard from the last card in view reaches it", async () => {
    await showScreen({ list_orders: ordersPage(many(), []) });
    const beyond = document.querySelector<HTMLElement>('[data-testid=order-card][data-order-id="o8"]')!;
    expect(beyond.parentElement!.style.transform).toBe("translateY(800px)");
    const last = document.querySelector<HTMLElement>('[data-testid=order-card][data-order-id="o7"]')!;
    last.focus();
    const following = [...document.querySelectorAll<HTMLElement>("button")];
    expect(following[following.indexOf(last) + 1]).toBe(beyond);
    beyond.focus();
    expect(beyond).toHaveFocus();
    // The window scrolls the focused card into view, and the next one comes into the page.
    scrollTo(100);
    await waitFor(() => expect(cards()).toContain("o9"));
    expect(beyond).toHaveFocus();
  });

  it("keeps its place, its cards and the new-order tint across a refresh", async () => {
    let orders = many();
    const { shell } = await showScreen({ list_orders: () => ordersPage(orders, []) });
    scrollTo(2_000);
    await waitFor(() => expect(cards()).not.toContain("o0"));
    const before = screen.getAllByTestId("order-card");
    const [, tinted, changed] = cards();
    orders = structuredClone(orders);
    act(() => shell.emit("orders:page", ordersPage(orders, [tinted!])));
    await flush();
    expect(document.querySelector(`[data-order-id="${tinted!}"]`)).toHaveAttribute("data-new", "true");

    orders = orders.map((o) => (o.id === changed ? { ...o, customer: { fullName: "Vali", phone: "+998900000000" } } : o));
    act(() => shell.emit("orders:page", ordersPage(orders, [])));
    await flush();
    expect(screen.getByTestId("orders-list").scrollTop).toBe(2_000);
    expect(screen.getAllByTestId("order-card")).toEqual(before);
    expect(document.querySelector(`[data-order-id="${tinted!}"]`)).toHaveAttribute("data-new", "true");
    expect(document.querySelector(`[data-order-id="${changed!}"]`)).toHaveTextContent("Vali");
  });

  it("draws its cards at once when the orders are already there as the screen opens", async () => {
    function Later() {
      const [open, setOpen] = useState(false);
      return open ? <OrdersScreen /> : <button type="button" data-testid="open" onClick={() => setOpen(true)} />;
    }
    renderWithBoard(<Later />, { list_orders: ordersPage(many(), []), get_settings: { soundEnabled: true } });
    await flush();
    fireEvent.click(screen.getByTestId("open"));
    expect(cards()).toEqual(["o0", "o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8"]);
  });

  it("searches the whole list, also orders far beyond the view", async () => {
    await showScreen({ list_orders: ordersPage(many(), []) });
    fireEvent.change(screen.getByTestId("orders-search"), { target: { value: "TV-500280" } });
    expect(cards()).toEqual(["o280"]);
  });
});
