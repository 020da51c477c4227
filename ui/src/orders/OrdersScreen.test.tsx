import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Order } from "../ipc";
import { renderWithBoard } from "../test/board";
import { apiFailure } from "../test/fakeShell";
import { makeOrder, ordersPage } from "../test/orders";
import { shownCopy } from "./detailRules";
import { OrderDetail } from "./OrderDetail";
import { OrdersScreen } from "./OrdersScreen";
import { flush, tick } from "../test/act";
import { CACHED_NOTE_AFTER_MS } from "../components/CachedNote";
import { orderLink } from "./orderLink";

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
