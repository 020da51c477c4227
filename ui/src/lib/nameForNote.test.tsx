import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { describe, expect, it } from "vitest";
import { OrderRow } from "../dashboard/OrderRow";
import { OrderCard } from "../orders/OrderCard";
import { makeOrder } from "../test/orders";
import { nameForNote } from "./nameForNote";
import { orderLabel } from "./orderRules";

const order = makeOrder({ id: "QORN-1110", orderNumber: "TV-1110" });
/** The order's number as its card and its row show it. */
const NUMBER = orderLabel(order.orderNumber, order.id);

// What is drawn, and the element the note names (by test id): what the note calls it.
describe("the name a key's note gives", () => {
  it.each<[string, ReactElement, string, string | null]>([
    [
      "a checkbox, by its label",
      <label key="x">
        <input type="checkbox" data-testid="it" /> Chop etish oynasi
      </label>,
      "it",
      "Chop etish oynasi",
    ],
    [
      "a button, by its text, its sign left out",
      <button key="x" type="button" data-testid="it">
        <svg aria-hidden="true">
          <text>⎙</text>
        </svg>
        Oshxona cheki
      </button>,
      "it",
      "Oshxona cheki",
    ],
    [
      "a button named by a label of its own",
      <button key="x" type="button" aria-label="Yopish" data-testid="it">
        ✕
      </button>,
      "it",
      "Yopish",
    ],
    [
      "a long name, cut at a word",
      <button key="x" type="button" data-testid="it">
        Buyurtmani bekor qilish va mijozga xabar yuborish hamda chek chiqarish
      </button>,
      "it",
      "Buyurtmani bekor qilish va…",
    ],
    [
      "an order's card, by its number",
      <OrderCard key="x" order={order} selected={false} isNew onSelect={() => {}} />,
      "order-card",
      NUMBER,
    ],
    [
      "a row of the dashboard's table, by its number",
      <table key="x">
        <tbody>
          <OrderRow order={order} isNew={false} onOpen={() => {}} />
        </tbody>
      </table>,
      "order-row",
      NUMBER,
    ],
    [
      "a part of the page: nothing",
      <section key="x" tabIndex={-1} data-testid="it">
        <h2>#1187</h2>
        <p>Tayyorlanmoqda</p>
        <button type="button">Tayyor</button>
      </section>,
      "it",
      null,
    ],
  ])("%s", (_, drawn, testId, expected) => {
    const view = render(drawn);
    expect(nameForNote(view.getByTestId(testId))).toBe(expected);
  });

  it("names nothing for the page itself, nor for no element", () => {
    expect(nameForNote(document.body)).toBeNull();
    expect(nameForNote(null)).toBeNull();
  });
});
