import { act, fireEvent, screen, within } from "@testing-library/react";
import { useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { Dialog } from "../../components/Dialog";
import { TOAST_MS } from "../../components/Toast";
import { SoundOutputProvider } from "../../settings/SoundOutputProvider";
import { renderWithBoard } from "../../test/board";
import { apiFailure } from "../../test/fakeShell";
import { item, makeOrder, ordersPage } from "../../test/orders";
import { advance, flush, mouseClick } from "../../test/act";
import { IncomingOrderPopup } from "./IncomingOrderPopup";
import { HAND_PAUSE_MS } from "../../lib/handPause";
import { keyNoteNow } from "../../lib/keyNote";
import { selectedOrderIn } from "../orderLink";
import { tabTo } from "../../test/afterAClose";

const at = (minute: number) => `2026-05-01T10:0${minute}:00Z`;
const pending = (n: number) =>
  makeOrder({ id: `QORN-${n}`, orderNumber: `TV-10000${n}`, status: "PENDING", createdAt: at(n), updatedAt: at(n) });

beforeEach(() => {
  vi.useFakeTimers({ now: Date.parse("2026-05-01T10:10:00Z") });
});

/** Lets the pop-up's buttons take input, as a person who has looked at the order would. */
const looked = () => advance(HAND_PAUSE_MS);

/** Three orders arrive one after the other; the newest id comes first, as the native side sends it. */
async function threeArrive(answers: Record<string, unknown> = {}) {
  const orders = [pending(3), pending(2), pending(1)];
  const rendered = renderWithBoard(<IncomingOrderPopup />, {
    list_orders: ordersPage(orders, ["QORN-3", "QORN-2", "QORN-1"]),
    ...answers,
  });
  await flush();
  await looked();
  return { ...rendered, orders };
}

const shown = () => screen.queryByTestId("incoming-popup")?.getAttribute("data-order-id") ?? null;
/** Whether the button says it waits for the hand's pause. */
const waits = (testId: string) => screen.getByTestId(testId).getAttribute("aria-disabled") === "true";
const position = () => screen.getByTestId("incoming-position").textContent;
/** A key, where the keyboard's focus is. */
const press = (key: string) => fireEvent.keyDown(document.activeElement ?? document, { key });
/** Enter as a browser sends it where the focus is: a button's click follows, unless the key was kept. */
function keyEnter() {
  const on = document.activeElement ?? document.body;
  if (fireEvent.keyDown(on, { key: "Enter" }) && on instanceof HTMLButtonElement) fireEvent.click(on, { detail: 0 });
  fireEvent.keyUp(on, { key: "Enter" });
}

describe("IncomingOrderPopup", () => {
  it("shows the oldest new order first and moves on when it is accepted", async () => {
    const { shell } = await threeArrive({
      accept_order: { ...pending(1), status: "CONFIRMED", updatedAt: at(9) },
    });
    expect(shown()).toBe("QORN-1");
    expect(position()).toBe("1 / 3");
    expect(screen.getByTestId("incoming-waiting")).toHaveTextContent("Kutayotgan: 3");
    expect(screen.getByTestId("incoming-prev")).toBeDisabled();

    fireEvent.click(screen.getByTestId("incoming-accept"));
    fireEvent.click(screen.getByTestId("incoming-accept"));
    await flush();
    expect(shell.calls("accept_order")).toEqual([{ orderId: "QORN-1" }]);
    expect(shown()).toBe("QORN-2");
    expect(position()).toBe("1 / 2");
    // The next order starts clean: the answer to the first is not shown above it.
    expect(screen.queryByTestId("incoming-feedback")).not.toBeInTheDocument();
  });

  it("keeps the order being read in front when another arrives, after the last in the queue was answered", async () => {
    const { shell } = renderWithBoard(<IncomingOrderPopup />, {
      list_orders: ordersPage([pending(2), pending(1)], ["QORN-2", "QORN-1"]),
      accept_order: { ...pending(2), status: "CONFIRMED", updatedAt: at(9) },
    });
    await flush();
    await looked();
    fireEvent.click(screen.getByTestId("incoming-next"));
    expect([shown(), position()]).toEqual(["QORN-2", "2 / 2"]);
    await looked();
    fireEvent.click(screen.getByTestId("incoming-accept"));
    await flush();
    expect(shown()).toBe("QORN-1");
    expect(screen.queryByTestId("incoming-nav")).not.toBeInTheDocument();

    // The next order arrives while the first is read: it waits behind it.
    await looked();
    act(() =>
      shell.emit("orders:page", ordersPage([pending(3), { ...pending(2), status: "CONFIRMED", updatedAt: at(9) }, pending(1)], ["QORN-3"])),
    );
    await flush();
    expect([shown(), position()]).toEqual(["QORN-1", "1 / 2"]);
    expect(screen.getByTestId("incoming-waiting")).toHaveTextContent("Kutayotgan: 2");
    // Nor did it start the pause again: the order in front takes input as before.
    expect(screen.getByTestId("incoming-close")).toBeEnabled();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(shown()).toBe("QORN-3");
  });

  it("ignores its buttons and Escape for a moment after it opens", async () => {
    const { shell } = renderWithBoard(<IncomingOrderPopup />, {
      list_orders: ordersPage([pending(1)], ["QORN-1"]),
      accept_order: { ...pending(1), status: "CONFIRMED", updatedAt: at(9) },
    });
    await flush();
    expect(screen.getByTestId("incoming-popup")).toHaveAttribute("data-ready", "false");
    // A click meant for the screen behind, and an Escape typed for another field.
    for (const button of ["incoming-accept", "incoming-reject", "incoming-details", "incoming-close"]) {
      expect(waits(button), button).toBe(true);
      fireEvent.click(screen.getByTestId(button));
    }
    fireEvent.keyDown(document, { key: "Escape" });
    // Each click within the pause starts it again.
    await advance(HAND_PAUSE_MS - 1);
    expect(shown()).toBe("QORN-1");
    expect(screen.queryByTestId("reject-dialog")).not.toBeInTheDocument();
    expect(shell.calls("accept_order")).toEqual([]);
    fireEvent.click(screen.getByTestId("incoming-accept"));
    await advance(HAND_PAUSE_MS - 1);
    expect(screen.getByTestId("incoming-popup")).toHaveAttribute("data-ready", "false");

    await advance(1);
    expect(screen.getByTestId("incoming-popup")).toHaveAttribute("data-ready", "true");
    fireEvent.click(screen.getByTestId("incoming-accept"));
    await flush();
    expect(shell.calls("accept_order")).toEqual([{ orderId: "QORN-1" }]);
  });

  it("keeps Tab inside itself, accept first, also while its buttons wait", async () => {
    const { shell } = renderWithBoard(<IncomingOrderPopup />, {
      list_orders: ordersPage([pending(1)], ["QORN-1"]),
      accept_order: { ...pending(1), status: "CONFIRMED", updatedAt: at(9) },
    });
    await flush();
    const popup = screen.getByTestId("incoming-popup");
    expect(popup).toHaveFocus();
    fireEvent.keyDown(document, { key: "Tab" });
    expect(screen.getByTestId("incoming-accept")).toHaveFocus();
    // Enter on it within the pause accepts nothing.
    fireEvent.keyDown(screen.getByTestId("incoming-accept"), { key: "Enter" });
    fireEvent.click(screen.getByTestId("incoming-accept"), { detail: 0 });
    expect(shell.calls("accept_order")).toEqual([]);
    fireEvent.keyDown(document, { key: "Tab", shiftKey: true });
    expect(screen.getByTestId("incoming-close")).toHaveFocus();
    fireEvent.keyDown(document, { key: "Tab" });
    expect(screen.getByTestId("incoming-accept")).toHaveFocus();
  });

  it("guards again each time it shows another order, also one it showed before", async () => {
    const { shell } = await threeArrive();
    fireEvent.click(screen.getByTestId("incoming-close"));
    expect(shown()).toBe("QORN-2");
    fireEvent.click(screen.getByTestId("incoming-close"));
    expect(shown()).toBe("QORN-2");
    await looked();
    fireEvent.click(screen.getByTestId("incoming-next"));
    expect(shown()).toBe("QORN-3");
    expect(waits("incoming-accept")).toBe(true);

    // Every order hidden, then shown again by a click on a notification.
    for (let i = 0; i < 2; i++) {
      await looked();
      fireEvent.click(screen.getByTestId("incoming-close"));
    }
    expect(shown()).toBeNull();
    act(() => shell.emit("orders:focus", { orderId: null }));
    expect(waits("incoming-close")).toBe(true);
    await looked();
    expect(waits("incoming-close")).toBe(false);
  });

  it("reports every order that reaches the queue once", async () => {
    const { shell } = await threeArrive({ diag_order_shown: apiFailure("noSession") });
    fireEvent.click(screen.getByTestId("incoming-next"));
    await looked();
    fireEvent.click(screen.getByTestId("incoming-close"));
    await flush();
    expect(shell.calls("diag_order_shown")).toEqual([
      { orderLabel: "TV-100001" },
      { orderLabel: "TV-100002" },
      { orderLabel: "TV-100003" },
    ]);
  });

  it("closing hides the only order, which stays new, until a focus request without an order", async () => {
    const { shell, probe } = renderWithBoard(<IncomingOrderPopup />, { list_orders: ordersPage([pending(1)], ["QORN-1"]) });
    await flush();
    await looked();
    expect(screen.queryByTestId("incoming-nav")).not.toBeInTheDocument();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(shown()).toBeNull();
    expect(probe.board.newOrderIds).toEqual(["QORN-1"]);
    act(() => shell.emit("orders:focus", { orderId: null }));
    expect(shown()).toBe("QORN-1");
  });

  it.each([
    ["null brings back every hidden order", null, "QORN-1", "orders-unchanged"],
    ["a waiting order's id moves to that order", "QORN-3", "QORN-3", "orders-unchanged"],
    ["another id opens it in the orders section", "QORN-9", null, "orders"],
  ])("a focus request with %s", async (_, orderId, expected, section) => {
    const { shell, probe } = await threeArrive();
    for (let i = 0; i < 3; i++) {
      fireEvent.click(screen.getByTestId("incoming-close"));
      await looked();
    }
    expect(shown()).toBeNull();
    act(() => shell.emit("orders:focus", { orderId }));
    await flush();
    expect(shown()).toBe(expected);
    if (section === "orders") {
      expect(probe.navigation.section).toBe("orders");
      expect(selectedOrderIn(probe.navigation.links)).toBe("QORN-9");
    } else {
      expect(probe.navigation.section).toBe("dashboard");
    }
  });

  it("details opens the order and leaves it waiting", async () => {
    const { probe } = await threeArrive();
    fireEvent.click(screen.getByTestId("incoming-details"));
    expect(probe.navigation.section).toBe("orders");
    expect(selectedOrderIn(probe.navigation.links)).toBe("QORN-1");
    expect(shown()).toBe("QORN-2");
    expect(probe.board.newOrderIds).toContain("QORN-1");
  });

  it("rejects only with a chosen reason", async () => {
    const { shell } = await threeArrive({ reject_order: { ...pending(1), status: "REJECTED", updatedAt: at(9) } });
    fireEvent.click(screen.getByTestId("incoming-reject"));
    expect(screen.getByTestId("reject-dialog")).toBeInTheDocument();
    const confirm = screen.getByTestId("reject-confirm");
    expect(confirm).toBeDisabled();
    expect(confirm).toHaveAttribute("title", "Sababni tanlang.");
    // Escape closes the reason dialog, not the pop-up.
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByTestId("reject-dialog")).not.toBeInTheDocument();
    expect(shown()).toBe("QORN-1");

    mouseClick(screen.getByTestId("incoming-reject"));
    const reasons = within(screen.getByRole("radiogroup", { name: "Nega rad etasiz?" })).getAllByRole("radio");
    expect(reasons.map((r) => r.textContent)).toEqual([
      "Taom tugagan",
      "Restoran band — buyurtma ko'p",
      "Ish vaqti tugagan",
      "Boshqa sabab",
    ]);
    fireEvent.click(reasons[0] as HTMLElement);
    expect(screen.getByTestId("sold-out-hint")).toBeInTheDocument();
    fireEvent.click(reasons[2] as HTMLElement);
    expect(screen.queryByTestId("sold-out-hint")).not.toBeInTheDocument();
    fireEvent.click(screen.getByTestId("reject-confirm"));
    expect(screen.queryByTestId("reject-dialog")).not.toBeInTheDocument();
    await flush();
    expect(shell.calls("reject_order")).toEqual([{ orderId: "QORN-1", reason: "Ish vaqti tugagan" }]);
  });

  it("shows what the kitchen needs: items, amounts, customer and address", async () => {
    const order = makeOrder({
      id: "QORN-7",
      status: "PENDING",
      items: [
        item({
          name: "Osh",
          quantity: 2,
          unitPrice: 48_000,
          basePrice: 38_000,
          modifiers: [{ group: "Qo'shimcha", name: "Qazi", priceDelta: 10_000 }],
        }),
        item({ name: "Non", quantity: 1, unitPrice: 5_000 }),
      ],
      deliveryFee: 0,
      discount: 5_000,
      promoCode: "OSH5",
      total: 96_000,
      address: {
        ...(makeOrder().address as NonNullable<ReturnType<typeof makeOrder>["address"]>),
        entrance: "2",
        comment: "  Qo'ng'iroq qiling ",
      },
    });
    renderWithBoard(<IncomingOrderPopup />, { list_orders: ordersPage([order], ["QORN-7"]) });
    await flush();
    expect(screen.getAllByTestId("incoming-item-qty").map((e) => e.textContent)).toEqual(["2×", "1×"]);
    expect(screen.getByRole("heading", { name: "Taomlar (3 ta)" })).toBeInTheDocument();
    expect(screen.getByTestId("incoming-delivery-fee")).toHaveTextContent(/^0 so'm$/);
    expect(screen.getByTestId("incoming-discount").textContent).toMatch(/^−5\s000 so'm$/);
    expect(screen.getByText("Chegirma (OSH5)")).toBeInTheDocument();
    expect(screen.getByTestId("incoming-collect").textContent).toMatch(/^96\s000 so'm$/);
    expect(screen.getByTestId("incoming-address")).toHaveTextContent("Chilonzor 9-kvartal, 14-uy2-kirish");
    expect(screen.getByTestId("incoming-note")).toHaveTextContent(/^Qo'ng'iroq qiling$/);
    expect(screen.getByTestId("item-addon")).toHaveTextContent(/^\+ Qo'shimcha: Qazi \(\+10\s000 so'm\)$/);
  });

  it("disables accepting and rejecting while offline", async () => {
    const { shell } = await threeArrive();
    act(() => shell.emit("connection:status", { online: false, sse: "reconnecting", lastSuccessAt: null, lastErrorKind: null }));
    expect(screen.getByTestId("incoming-accept")).toBeDisabled();
    expect(screen.getByTestId("incoming-reject")).toBeDisabled();
    expect(screen.getByTestId("incoming-close")).toBeEnabled();
  });
});

describe("IncomingOrderPopup's keys", () => {
  it.each([
    [1, 0],
    [2, 0],
    [2, 1],
    [3, 1],
    [3, 2],
  ])("starts Tab at accept with %i queued and the order at %i, and walks the queue after the actions", async (size, place) => {
    const orders = [pending(3), pending(2), pending(1)].slice(3 - size);
    renderWithBoard(<IncomingOrderPopup />, {
      list_orders: ordersPage(
        orders,
        orders.map((o) => o.id),
      ),
    });
    await flush();
    for (let i = 0; i < place; i++) {
      press("ArrowRight");
    }
    if (size > 1) expect(position()).toBe(`${place + 1} / ${size}`);
    await looked();
    const tabs = [];
    for (let i = 0; i < 7; i++) {
      fireEvent.keyDown(document, { key: "Tab" });
      tabs.push(document.activeElement?.getAttribute("data-testid"));
    }
    const queue = size === 1 ? [] : [place > 0 && "incoming-prev", place < size - 1 && "incoming-next"].filter(Boolean);
    const cycle = ["incoming-accept", "incoming-reject", "incoming-details", "incoming-close", ...queue];
    expect(tabs).toEqual([...cycle, ...cycle].slice(0, 7));
  });

  it("walks the queue with the arrows, and back", async () => {
    await threeArrive();
    press("ArrowRight");
    press("ArrowRight");
    press("ArrowRight");
    expect([shown(), position()]).toEqual(["QORN-3", "3 / 3"]);
    press("ArrowLeft");
    expect([shown(), position()]).toEqual(["QORN-2", "2 / 3"]);
    // Each order shown takes the focus to the pop-up, from where Tab starts at accept.
    expect(screen.getByTestId("incoming-popup")).toHaveFocus();
  });
});

describe("IncomingOrderPopup when the order shown leaves by another hand", () => {
  const cancelled = (n: number) => ({ ...pending(n), status: "CANCELLED", statusReason: "Mijoz fikridan qaytdi", updatedAt: at(9) });

  it("says so over the next order, and the next order waits for the pause", async () => {
    const { shell } = await threeArrive();
    act(() => shell.emit("orders:page", ordersPage([pending(3), pending(2), cancelled(1)], ["QORN-3", "QORN-2"])));
    await flush();
    expect(shown()).toBe("QORN-2");
    expect(screen.getByTestId("incoming-gone")).toHaveTextContent("TV-100001 bekor qilindi: Mijoz fikridan qaytdi.");
    expect(waits("incoming-accept")).toBe(true);
    // The next answer here clears the word.
    await looked();
    fireEvent.click(screen.getByTestId("incoming-close"));
    expect(screen.queryByTestId("incoming-gone")).not.toBeInTheDocument();
  });

  it("stays, saying so, when it was the last, and takes no press there until the pause is over", async () => {
    const { shell } = renderWithBoard(<IncomingOrderPopup />, {
      list_orders: ordersPage([pending(1)], ["QORN-1"]),
      accept_order: { ...pending(1), status: "CONFIRMED", updatedAt: at(9) },
    });
    await flush();
    await looked();
    act(() => shell.emit("orders:page", ordersPage([cancelled(1)])));
    await flush();
    expect(screen.getByTestId("incoming-gone")).toHaveTextContent("TV-100001 bekor qilindi");
    expect(screen.queryByTestId("incoming-accept")).not.toBeInTheDocument();
    expect(screen.getByTestId("incoming-popup")).toHaveAccessibleDescription(/TV-100001 bekor qilindi/);
    // A click meant for accept, and an Escape, in the moment it changed.
    fireEvent.click(screen.getByTestId("incoming-close"));
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.getByTestId("incoming-popup")).toBeInTheDocument();
    await looked();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByTestId("incoming-popup")).not.toBeInTheDocument();
    expect(shell.calls("accept_order")).toEqual([]);
  });

  it("closes the reason dialog of an order that has gone, so its confirm can never reject another", async () => {
    const { shell } = await threeArrive({ reject_order: { ...pending(2), status: "REJECTED", updatedAt: at(9) } });
    fireEvent.click(screen.getByTestId("incoming-reject"));
    fireEvent.click(screen.getByRole("radio", { name: "Taom tugagan" }));
    act(() => shell.emit("orders:page", ordersPage([pending(3), pending(2), cancelled(1)], ["QORN-3", "QORN-2"])));
    await flush();
    expect(screen.queryByTestId("reject-dialog")).not.toBeInTheDocument();
    expect(shown()).toBe("QORN-2");
    expect(shell.calls("reject_order")).toEqual([]);
  });

  it("gives the focus to the pop-up as the order its reason dialog asked about leaves: keys meant for the dialog act on no other order", async () => {
    const { shell } = await threeArrive({ accept_order: { ...pending(2), status: "CONFIRMED", updatedAt: at(9) } });
    press("Tab");
    press("Tab");
    expect(screen.getByTestId("incoming-reject")).toHaveFocus();
    keyEnter();
    expect(screen.getByTestId("reject-dialog")).toBeInTheDocument();
    await looked();
    press("ArrowDown");
    await advance(300);
    act(() => shell.emit("orders:page", ordersPage([pending(3), pending(2), cancelled(1)], ["QORN-3", "QORN-2"])));
    await flush();
    expect(screen.queryByTestId("reject-dialog")).not.toBeInTheDocument();
    expect(screen.getByTestId("incoming-gone")).toHaveTextContent("TV-100001 bekor qilindi");
    expect(screen.getByTestId("incoming-popup")).toHaveFocus();
    // The dialog's keys go on: a Tab, and an Enter 1.2 s after the order left.
    await advance(250);
    press("Tab");
    await advance(950);
    keyEnter();
    expect([shell.calls("accept_order"), shell.calls("reject_order"), shown()]).toEqual([[], [], "QORN-2"]);
    // The keys still moving hold it: the hand is asked to rest.
    expect(screen.getByTestId("incoming-held")).toHaveTextContent("Bosishni bir soniya to'xtating, so'ng yana bosing.");
    // A rested Tab, Enter accepts it.
    await advance(2 * HAND_PAUSE_MS);
    press("Tab");
    expect(screen.getByTestId("incoming-accept")).toHaveFocus();
    keyEnter();
    await flush();
    expect(shell.calls("accept_order")).toEqual([{ orderId: "QORN-2" }]);
  });

  it("says a resting hand's repeated clicks hold it, once the order is no longer new, under its buttons", async () => {
    await threeArrive();
    const accept = screen.getByTestId("incoming-accept");
    vi.spyOn(accept, "getBoundingClientRect").mockReturnValue(new DOMRect(100, 600, 300, 56));
    fireEvent.pointerMove(window, { clientX: 150, clientY: 620 });
    act(() => screen.getByTestId("incoming-next").click());
    await flush();
    const said: string[] = [];
    for (let i = 0; i < 4; i += 1) {
      await advance(700);
      fireEvent.pointerDown(accept, { clientX: 150, clientY: 620 });
      fireEvent.click(accept, { detail: 1, clientX: 150, clientY: 620 });
      said.push(screen.getByTestId("incoming-held").textContent ?? "");
    }
    expect(said).toEqual([
      "Bir soniya kuting — buyurtma hozirgina ko'rsatildi.",
      "Bosishni bir soniya to'xtating, so'ng yana bosing.",
      "Bosishni bir soniya to'xtating, so'ng yana bosing.",
      "Bosishni bir soniya to'xtating, so'ng yana bosing.",
    ]);
    // Said in place of close's tip, below every button: nothing of the order lies under it.
    expect(screen.getByTestId("incoming-held").closest("div")?.contains(screen.getByTestId("incoming-hint"))).toBe(true);
  });

  it("says nothing of an order it answered itself", async () => {
    const accepted = { ...pending(1), status: "CONFIRMED", updatedAt: at(9) };
    const { shell } = await threeArrive({ accept_order: accepted });
    fireEvent.click(screen.getByTestId("incoming-accept"));
    act(() => shell.emit("orders:page", ordersPage([pending(3), pending(2), accepted], ["QORN-3", "QORN-2"])));
    await flush();
    expect(shown()).toBe("QORN-2");
    expect(screen.queryByTestId("incoming-gone")).not.toBeInTheDocument();
  });
});

describe("IncomingOrderPopup and a screen reader", () => {
  it("says each arrival politely, and is described by its order's head", async () => {
    const { shell } = renderWithBoard(<IncomingOrderPopup />, { list_orders: ordersPage([pending(1)], ["QORN-1"]) });
    const announce = () => screen.getByTestId("incoming-announce");
    expect(announce()).toHaveAttribute("role", "status");
    expect(announce()).toBeEmptyDOMElement();
    await flush();
    expect(announce().textContent?.replace(/\s/g, " ")).toBe("Yangi buyurtma TV-100001, 88 000 so'm.");
    expect(screen.getByTestId("incoming-popup")).toHaveAccessibleDescription(/TV-100001/);
    act(() => shell.emit("orders:page", ordersPage([pending(2), pending(1)], ["QORN-2", "QORN-1"])));
    await flush();
    expect(announce()).toHaveTextContent(/^Yangi buyurtma TV-100002/);
  });
});

describe("IncomingOrderPopup when it closes", () => {
  // Laid out, as a browser lays the page out: what Tab stops at is what is drawn.
  beforeEach(() => {
    vi.spyOn(Element.prototype, "getClientRects").mockReturnValue([new DOMRect(0, 0, 10, 10)] as unknown as DOMRectList);
  });

  /** The part of the screen beneath where the focus was, as the order detail with its TAYYOR and cancel. */
  function DetailUnder({ pressed }: { pressed: (which: string) => void }) {
    return (
      <>
        <button type="button" data-testid="card" onClick={() => pressed("card")}>
          #1110
        </button>
        <section data-testid="detail" data-focus-landing="">
          <button type="button" data-testid="ready" onClick={() => pressed("ready")}>
            TAYYOR
          </button>
          <button type="button" data-testid="cancel" onClick={() => pressed("cancel")}>
            Buyurtmani bekor qilish
          </button>
        </section>
      </>
    );
  }

  /** TAYYOR beneath with the focus, and an order in the pop-up that takes input. */
  async function overReady() {
    const pressed = vi.fn();
    const { shell } = renderWithBoard(
      <>
        <DetailUnder pressed={pressed} />
        <IncomingOrderPopup />
      </>,
    );
    await flush();
    tabTo(screen.getByTestId("ready"));
    const arrive = async (n: number) => {
      act(() => shell.emit("orders:page", ordersPage([pending(n)], [`QORN-${n}`])));
      await flush();
      await looked();
      expect(screen.getByTestId("incoming-popup")).toHaveFocus();
    };
    await arrive(1);
    return { pressed, detail: () => screen.getByTestId("detail"), arrive };
  }

  const CLOSINGS = {
    "by keys (Escape)": () => press("Escape"),
    "by the pointer (Yopish)": () => {
      fireEvent.pointerDown(screen.getByTestId("incoming-close"));
      fireEvent.click(screen.getByTestId("incoming-close"), { detail: 1 });
    },
  };

  it.each(Object.entries(CLOSINGS))(
    "closed %s: the focus lands, drawn, on the part TAYYOR lay in; an Enter there acts on nothing and says so; the keys that leave it act on nothing",
    async (_, close) => {
      const { pressed, detail } = await overReady();
      close();
      await flush();
      expect(shown()).toBeNull();
      expect(detail()).toHaveFocus();
      expect(detail()).toHaveAttribute("data-focus-landed");
      await advance(500);
      keyEnter();
      expect(detail()).toHaveFocus();
      expect(keyNoteNow()?.kind).toBe("onLanding");
      // Long after the close, Tab goes on from TAYYOR, drawn; the Enter right after it is kept, and said.
      await advance(1_400);
      press("Tab");
      const cancel = screen.getByTestId("cancel");
      expect(cancel).toHaveFocus();
      expect(document.documentElement.dataset["focusBy"]).toBe("keyboard");
      expect(detail()).not.toHaveAttribute("data-focus-landed");
      expect(detail()).not.toHaveAttribute("tabindex");
      await advance(300);
      keyEnter();
      expect(pressed).not.toHaveBeenCalled();
      expect(keyNoteNow()).toMatchObject({ kind: "restFirst", control: "Buyurtmani bekor qilish" });
      // The hand rests with the focus drawn on it: the next Enter is the cashier's.
      await advance(HAND_PAUSE_MS);
      keyEnter();
      expect(pressed.mock.calls).toEqual([["cancel"]]);
    },
  );

  it("goes back onto the control with an arrow, which takes Enter once the keys have rested", async () => {
    const { pressed } = await overReady();
    press("Escape");
    await flush();
    press("ArrowUp");
    expect(screen.getByTestId("ready")).toHaveFocus();
    await advance(HAND_PAUSE_MS - 1);
    keyEnter();
    expect(pressed).not.toHaveBeenCalled();
    await advance(HAND_PAUSE_MS);
    keyEnter();
    expect(pressed.mock.calls).toEqual([["ready"]]);
  });

  it("holds a quick Tab, Enter of a later run too, until the focus has rested on its control; after an Enter that acted, keys are ordinary", async () => {
    const { pressed } = await overReady();
    mouseClick(screen.getByTestId("incoming-close"));
    await flush();
    // A Tab a beat after the close, meant for the pop-up: it moves the focus off the landing.
    await advance(300);
    press("Tab");
    expect(screen.getByTestId("cancel")).toHaveFocus();
    // The hand tries again a moment later: its Enter is kept and said, as the first run's was.
    // (The page here moves no focus on Tab of its own: the focus goes where a browser's would.)
    await advance(1_700);
    fireEvent.keyDown(document.activeElement!, { key: "Tab", shiftKey: true });
    screen.getByTestId("card").focus();
    await advance(300);
    keyEnter();
    expect(pressed).not.toHaveBeenCalled();
    expect(keyNoteNow()).toMatchObject({ kind: "restFirst", control: "#1110" });
    // Rested on it: the Enter acts, and is the first deliberate act since the close.
    await advance(HAND_PAUSE_MS);
    keyEnter();
    expect(pressed.mock.calls).toEqual([["card"]]);
    press("Tab");
    screen.getByTestId("ready").focus();
    await advance(100);
    keyEnter();
    expect(pressed.mock.calls).toEqual([["card"], ["ready"]]);
  });

  it("takes Shift+Tab from the landing as a real keyboard sends it to the stop before the control, and holds its Enter", async () => {
    const { pressed } = await overReady();
    mouseClick(screen.getByTestId("incoming-close"));
    await flush();
    await advance(2_000);
    // A real keyboard's Shift+Tab: a key of its own (ISO_Left_Tab), on Tab's key and code.
    fireEvent.keyDown(document.activeElement!, { key: "Unidentified", code: "Tab", keyCode: 9, shiftKey: true });
    expect(screen.getByTestId("card")).toHaveFocus();
    await advance(300);
    keyEnter();
    expect(pressed).not.toHaveBeenCalled();
    expect(keyNoteNow()).toMatchObject({ kind: "restFirst", control: "#1110" });
  });

  it.each(Object.entries(CLOSINGS))(
    "a second pop-up over the landing, closed %s, lands again for TAYYOR: an arrow goes back to it, Tab to the stop after it",
    async (_, close) => {
      const { detail, arrive } = await overReady();
      mouseClick(screen.getByTestId("incoming-close"));
      await flush();
      expect(detail()).toHaveFocus();
      await arrive(2);
      close();
      await flush();
      expect(detail()).toHaveFocus();
      await advance(2_000);
      press("ArrowDown");
      expect(screen.getByTestId("ready")).toHaveFocus();
      // Again, from the landing a second pop-up left: Tab goes on from TAYYOR.
      await arrive(3);
      close();
      await flush();
      await advance(2_000);
      press("Tab");
      expect(screen.getByTestId("cancel")).toHaveFocus();
    },
  );

  it.each([100, 1_000, 2_050, 14_000])("moves the focus from the landing at a Tab %i ms after the close, drawn", async (after) => {
    await overReady();
    mouseClick(screen.getByTestId("incoming-close"));
    await flush();
    await advance(after);
    press("Tab");
    expect(screen.getByTestId("cancel")).toHaveFocus();
    expect(document.documentElement.dataset["focusBy"]).toBe("keyboard");
  });
});

/** A dialog with a field, as the dish editor is, that an order arrives over. */
function EditorUnder() {
  const [open, setOpen] = useState(true);
  const [name, setName] = useState("");
  if (!open) return null;
  return (
    <Dialog title="Taom" onClose={() => setOpen(false)} testId="editor">
      <input aria-label="Nomi" value={name} onChange={(e) => setName(e.target.value)} />
    </Dialog>
  );
}

describe("IncomingOrderPopup over a dialog", () => {
  it("takes Escape first: the pop-up closes, the dialog under it keeps what was typed and its focus", async () => {
    renderWithBoard(
      <>
        <EditorUnder />
        <IncomingOrderPopup />
      </>,
      { list_orders: ordersPage([pending(1)], ["QORN-1"]) },
    );
    const field = screen.getByRole("textbox", { name: "Nomi" });
    field.focus();
    fireEvent.change(field, { target: { value: "Lag'mon" } });
    await flush();
    expect(shown()).toBe("QORN-1");

    // An Escape in the pop-up's first moment closes neither.
    fireEvent.keyDown(document, { key: "Escape" });
    expect(shown()).toBe("QORN-1");
    expect(screen.getByTestId("editor")).toBeInTheDocument();

    await looked();
    fireEvent.keyDown(document, { key: "Escape" });
    await flush();
    expect(shown()).toBeNull();
    expect(screen.getByRole("textbox", { name: "Nomi" })).toHaveValue("Lag'mon");
    expect(screen.getByRole("textbox", { name: "Nomi" })).toHaveFocus();

    // Escape in the field is the field's: the page's wait after the pop-up keeps no typing.
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Nomi" }), { key: "Escape" });
    expect(screen.queryByTestId("editor")).not.toBeInTheDocument();
  });

  it("lies over the dialogs and under the reason dialog it opens", async () => {
    renderWithBoard(
      <>
        <EditorUnder />
        <IncomingOrderPopup />
      </>,
      { list_orders: ordersPage([pending(1)], ["QORN-1"]) },
    );
    await flush();
    await looked();
    const z = (testId: string) => Number(/z-\[?(\d+)/.exec(screen.getByTestId(testId).className)?.[1]);
    fireEvent.click(screen.getByTestId("incoming-reject"));
    expect(z("incoming-popup-backdrop")).toBeGreaterThan(z("editor-backdrop"));
    expect(z("reject-dialog-backdrop")).toBeGreaterThan(z("incoming-popup-backdrop"));
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByTestId("reject-dialog")).not.toBeInTheDocument();
    expect(shown()).toBe("QORN-1");
    expect(screen.getByTestId("editor")).toBeInTheDocument();
  });
});

/** A field on the screen behind, as the orders' search is. */
function SearchUnder() {
  const [text, setText] = useState("");
  return <input type="search" aria-label="Qidirish" value={text} onChange={(e) => setText(e.target.value)} />;
}

describe("IncomingOrderPopup and someone typing", () => {
  /** The pop-up with no order yet, and the focus in the field behind it. */
  async function typingInTheSearch() {
    const { shell } = renderWithBoard(
      <>
        <SearchUnder />
        <IncomingOrderPopup />
      </>,
    );
    await flush();
    const field = screen.getByRole("searchbox", { name: "Qidirish" });
    field.focus();
    return { shell, field };
  }

  it("leaves the keys typed into a field there, and takes the keyboard once the typing pauses", async () => {
    const { shell, field } = await typingInTheSearch();
    const type = (key: string) => {
      fireEvent.keyDown(field, { key });
      fireEvent.change(field, { target: { value: (field as HTMLInputElement).value + key } });
    };
    type("T");
    await advance(300);
    act(() => shell.emit("orders:page", ordersPage([pending(1)], ["QORN-1"])));
    await flush();
    expect(shown()).toBe("QORN-1");
    expect(field).toHaveFocus();

    // The typing goes on, Escape included; it is the field's, and hides no order. The pop-up waits
    // for the hand: it takes no press while the keys move.
    await advance(600);
    type("V");
    await advance(800);
    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.getByTestId("incoming-popup")).toHaveAttribute("data-ready", "false");
    expect(shown()).toBe("QORN-1");
    await advance(HAND_PAUSE_MS - 1);
    expect(field).toHaveFocus();
    expect(field).toHaveValue("TV");

    // A pause: the pop-up takes presses and has the keyboard, and gives it back when it closes.
    await advance(1);
    expect(screen.getByTestId("incoming-popup")).toHaveAttribute("data-ready", "true");
    expect(screen.getByTestId("incoming-popup")).toHaveFocus();
    fireEvent.keyDown(document, { key: "Escape" });
    await flush();
    expect(shown()).toBeNull();
    expect(field).toHaveFocus();
  });

  it("takes the keyboard at once when nothing was typed a moment before", async () => {
    const { shell, field } = await typingInTheSearch();
    fireEvent.keyDown(field, { key: "T" });
    await advance(HAND_PAUSE_MS);
    act(() => shell.emit("orders:page", ordersPage([pending(1)], ["QORN-1"])));
    await flush();
    expect(screen.getByTestId("incoming-popup")).toHaveFocus();
  });
});

describe("IncomingOrderPopup's word after an answer", () => {
  const message = () => screen.queryByTestId("module-toast")?.textContent ?? null;

  it("names the order accepted or rejected here, also once the pop-up has gone", async () => {
    const short = makeOrder({ id: "QORN-9", orderNumber: "1043", status: "PENDING", createdAt: at(0), updatedAt: at(0) });
    renderWithBoard(<IncomingOrderPopup />, {
      list_orders: ordersPage([pending(1), short], ["QORN-1", "QORN-9"]),
      accept_order: { ...short, status: "CONFIRMED", updatedAt: at(9) },
      reject_order: { ...pending(1), status: "REJECTED", updatedAt: at(9) },
    });
    await flush();
    await looked();
    expect(message()).toBeNull();
    fireEvent.click(screen.getByTestId("incoming-accept"));
    await flush();
    expect(message()).toBe("#1043 qabul qilindi");
    // The next order is in front, and the word is over it.
    expect(shown()).toBe("QORN-1");

    await looked();
    fireEvent.click(screen.getByTestId("incoming-reject"));
    fireEvent.click(screen.getByRole("radio", { name: "Taom tugagan" }));
    fireEvent.click(screen.getByTestId("reject-confirm"));
    await flush();
    expect(shown()).toBeNull();
    expect(message()).toBe("TV-100001 rad etildi");
    await advance(TOAST_MS);
    expect(message()).toBeNull();
  });

  it("says nothing of an answer the platform refused", async () => {
    renderWithBoard(<IncomingOrderPopup />, {
      list_orders: ordersPage([pending(1)], ["QORN-1"]),
      accept_order: apiFailure("invalid", { message: "Buyurtma allaqachon bekor qilingan." }),
      get_order: pending(1),
    });
    await flush();
    await looked();
    fireEvent.click(screen.getByTestId("incoming-accept"));
    await flush();
    expect(screen.getByTestId("incoming-feedback")).toHaveTextContent("Buyurtma allaqachon bekor qilingan.");
    expect(message()).toBeNull();
  });
});

describe("IncomingOrderPopup and the sound", () => {
  it("says when the ring cannot be heard, and that the sound is off when it is off", async () => {
    const { shell } = renderWithBoard(
      <SoundOutputProvider>
        <IncomingOrderPopup />
      </SoundOutputProvider>,
      { list_orders: ordersPage([pending(1)], ["QORN-1"]) },
    );
    await flush();
    const unheard = () => screen.queryByTestId("incoming-unheard")?.textContent ?? null;
    const silent = () => screen.queryByTestId("incoming-silent")?.textContent ?? null;
    expect(unheard()).toBeNull();

    act(() => shell.emit("alert:sound", { audible: false, reason: "noDevice" }));
    expect(unheard()).toBe("Signal eshitilmaydi (ovoz qurilmasi topilmadi)");
    act(() => shell.emit("orders:new", { orderIds: ["QORN-1"], soundPlayed: false }));
    expect([silent(), unheard()]).toEqual(["Ovoz o'chiq", null]);
    act(() => shell.emit("orders:new", { orderIds: ["QORN-1"], soundPlayed: true }));
    expect([silent(), unheard()]).toEqual([null, "Signal eshitilmaydi (ovoz qurilmasi topilmadi)"]);
    act(() => shell.emit("alert:sound", { audible: true, reason: null }));
    expect(unheard()).toBeNull();
  });
});
