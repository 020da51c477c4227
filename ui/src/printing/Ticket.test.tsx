import { render, screen, within } from "@testing-library/react";
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import type { Order } from "../ipc";
import { formatDateTime } from "../lib/format";
import { item, makeOrder } from "../test/orders";
import { sampleOrder } from "./printRules";
import { Ticket, type TicketProps } from "./Ticket";

const PRINTED_AT = "2025-03-02T09:05:00Z";

function renderTicket(order: Order, overrides: Partial<TicketProps> = {}) {
  return render(
    <Ticket
      order={order}
      kind="receipt"
      paper="80"
      reprint={false}
      printedAt={PRINTED_AT}
      sample={false}
      restaurantName="Tavrena Lavash — Chilonzor"
      restaurantPhone="+998 71 200 00 00"
      restaurantAddress="Chilonzor 1"
      {...overrides}
    />,
  );
}

const busyOrder = () =>
  makeOrder({
    orderNumber: "TV-104257",
    status: "CONFIRMED",
    createdAt: "2025-03-02T08:40:00Z",
    estimatedReadyAt: "2025-03-02T09:10:00Z",
    items: [
      item({
        name: "Lavash katta",
        quantity: 2,
        unitPrice: 38_000,
        modifiers: [
          { group: "Qo'shimcha", name: "Pishloq", priceDelta: 5_000 },
          { group: "", name: "Achchiq sous", priceDelta: 0 },
          { group: "Qo'shimcha", name: "   ", priceDelta: 2_000 },
        ],
      }),
      item({ name: "Choy", quantity: 1, unitPrice: 4_000, modifiers: [] }),
    ],
    subtotal: 80_000,
    deliveryFee: 10_000,
    discount: 5_000,
    promoCode: "BAHOR",
    total: 85_000,
    address: {
      line: "Toshkent sh., Chilonzor tumani, Bunyodkor shoh ko'chasi, 12-uy, juda uzun manzil yozuvi",
      mahalla: null,
      city: null,
      district: null,
      street: null,
      house: null,
      apartment: "45",
      entrance: "3",
      floor: "7",
      comment: "  Qo'ng'iroq qilmang, eshik oldida kutaman  ",
    },
  });

describe("the receipt", () => {
  it("carries the restaurant, prices, add-ons, cash to collect and the whole address", () => {
    renderTicket(busyOrder());
    const ticket = screen.getByTestId("ticket");
    expect(ticket).toHaveAttribute("data-kind", "receipt");
    expect(ticket.style.width).toBe("76mm");
    expect(screen.getByTestId("ticket-number")).toHaveTextContent("TV-104257");
    expect(screen.getByTestId("ticket-restaurant-address")).toHaveTextContent("Chilonzor 1");
    expect(screen.getByTestId("ticket-restaurant-phone")).toHaveTextContent("+998 71 200 00 00");
    expect(ticket).toHaveTextContent("YETKAZISH");
    const items = screen.getByTestId("ticket-items");
    expect(
      within(items)
        .getAllByTestId("item-addon")
        .map((a) => a.textContent),
    ).toEqual(["+ Qo'shimcha: Pishloq (+5 000 so'm)", "+ Achchiq sous (bepul)"]);
    expect(items).toHaveTextContent("2 × 38 000 so'm76 000 so'm");
    expect(ticket).toHaveTextContent("Chegirma (BAHOR)−5 000 so'm");
    expect(screen.getByTestId("ticket-total")).toHaveTextContent("Jami85 000 so'm");
    expect(ticket).toHaveTextContent("Naqd olinadi85 000 so'm");
    expect(ticket).toHaveTextContent("MijozMalika Yusupova, +998901234567");
    expect(ticket).toHaveTextContent(
      "ManzilToshkent sh., Chilonzor tumani, Bunyodkor shoh ko'chasi, 12-uy, juda uzun manzil yozuvi, 3-kirish, 7-qavat, 45-xonadon",
    );
    expect(ticket).toHaveTextContent("IzohQo'ng'iroq qilmang, eshik oldida kutaman");
    expect(ticket).toHaveTextContent("Xaridingiz uchun rahmat!");
    expect(ticket).toHaveTextContent("Bu fiskal chek emas.");
    expect(ticket).toHaveTextContent(`Chop etildi: ${formatDateTime(PRINTED_AT)}`);
    expect(screen.queryByTestId("ticket-reprint")).toBeNull();
  });

  it("of a pickup has no delivery fee and no address; a paid order collects nothing", () => {
    renderTicket(
      makeOrder({
        deliveryType: "PICKUP",
        payment: {
          method: "card",
          status: "PAID",
          label: "To'langan",
          collectOnDelivery: 0,
          refundedAmount: 0,
          providerLabel: "Payme",
        },
      }),
    );
    const ticket = screen.getByTestId("ticket");
    expect(ticket).toHaveTextContent("OLIB KETISH");
    expect(ticket).not.toHaveTextContent("Yetkazib berish");
    expect(ticket).not.toHaveTextContent("Manzil");
    expect(ticket).not.toHaveTextContent("Naqd olinadi");
    expect(ticket).toHaveTextContent("To'lovKarta (Payme) · To'langan");
  });
});

describe("the kitchen ticket", () => {
  it("tells the kitchen what to cook, bold and without prices", () => {
    renderTicket(busyOrder(), { kind: "kitchen", paper: "58" });
    const ticket = screen.getByTestId("ticket");
    expect(ticket.style.width).toBe("54mm");
    expect(ticket.style.fontSize).toBe("10.5pt");
    expect(ticket).toHaveTextContent("OSHXONA · Tavrena Lavash — Chilonzor");
    expect(screen.queryByTestId("ticket-restaurant-phone")).toBeNull();
    expect(ticket).toHaveTextContent("HolatiQabul qilindi");
    expect(ticket).toHaveTextContent(
      `Tayyor bo'lishi${new Intl.DateTimeFormat("uz-UZ", {
        timeZone: "Asia/Tashkent",
        hour: "2-digit",
        minute: "2-digit",
        hourCycle: "h23",
      }).format(new Date("2025-03-02T09:10:00Z"))}`,
    );
    const items = screen.getByTestId("ticket-items");
    expect(items).toHaveTextContent("2×Lavash katta");
    expect(within(items).queryByTestId("item-addon-price")).toBeNull();
    expect(ticket).toHaveTextContent("3 ta taom");
    expect(screen.getByTestId("ticket-note")).toHaveTextContent("Qo'ng'iroq qilmang, eshik oldida kutaman");
    expect(ticket).not.toHaveTextContent("so'm");
  });

  it("counts the sample's six items and marks a sample and a reprint", () => {
    renderTicket(sampleOrder(), { kind: "kitchen", sample: true });
    expect(screen.getByTestId("ticket")).toHaveTextContent("SINOV CHEKI");
    expect(screen.getByTestId("ticket")).toHaveTextContent("6 ta taom");
    expect(screen.getByTestId("ticket-note")).toHaveTextContent("Piyozsiz");
    renderTicket(makeOrder(), { kind: "kitchen", reprint: true });
    expect(screen.getByTestId("ticket-reprint")).toHaveTextContent("QAYTA CHOP ETILDI");
    expect(screen.getAllByTestId("ticket")[1]).toHaveTextContent(`Qayta chop etildi · ${formatDateTime(PRINTED_AT)}`);
  });

  it("names an order without a standard number by its id", () => {
    renderTicket(makeOrder({ id: "QORN-abc", orderNumber: "x".repeat(40) }), { kind: "kitchen" });
    expect(screen.getByTestId("ticket-number")).toHaveTextContent("#abc");
  });
});

describe("the print style sheet", () => {
  // What keeps a print to the ticket alone: other customers' data on the screen never prints.
  it("hides the application and shows only the ticket host while a ticket prints", () => {
    const css = readFileSync(`${process.cwd()}/src/index.css`, "utf8");
    const print = css.slice(css.indexOf("@media print"));
    expect(print).toMatch(/body \*\s*{\s*visibility: hidden;/);
    expect(print).toMatch(/html\.printing-ticket #root\s*{\s*display: none !important;/);
    expect(print).toMatch(/html\.printing-ticket \.print-ticket\s*{[^}]*visibility: visible;/);
    const screenRules = css.slice(css.indexOf("@media screen"), css.indexOf("@media print"));
    expect(screenRules).toMatch(/\.print-only\.print-ticket\s*{[^}]*left: -10000px;[^}]*visibility: hidden;/);
  });
});
