// The orders list, drawn a card at a time: only the cards in view (and one beyond each edge,
// so that scrolling never shows a gap) are in the page. Each card is measured as it is drawn,
// so the list keeps the height and the gaps the whole column of cards had. A card draws again
// only when its order, its selection or its new-order tint changes: a refresh that brings the
// same orders redraws none of them.
//
// For the keyboard the list is one stop, as a list box is: Tab reaches the selected card (or
// the first in view) and goes on to the order's detail; the arrow keys, Home and End move among the
// cards and open the one they reach.
//
// When the list comes under the pointer, or its cards move there (an order arrives, another
// leaves the tab), it takes no press for the hand's pause: a click meant for what was there
// never opens another order.

import { useVirtualizer } from "@tanstack/react-virtual";
import { memo, useEffect, useRef, type KeyboardEvent } from "react";
import type { Order } from "../ipc";
import { rowsKeeping } from "../lib/drawnRows";
import { useHandPause } from "../lib/handPause";
import { OrderCard } from "./OrderCard";

const GAP = 8;
// A card of two lines of dishes: the first guess for the height of a card not drawn yet.
const CARD_ESTIMATE = 124;
const OVERSCAN_CARDS = 1;

const Card = memo(OrderCard);

export interface OrderListProps {
  orders: readonly Order[];
  /** The element that scrolls the list; the list is its first child. */
  scroller: HTMLElement | null;
  selectedId: string | null;
  newOrderIds: readonly string[];
  onSelect: (orderId: string) => void;
}

/** Where a key moves from card `at` of `count`, or null for a key the list leaves alone. */
export function cardAfterKey(key: string, at: number, count: number): number | null {
  switch (key) {
    case "ArrowDown":
      return Math.min(at + 1, count - 1);
    case "ArrowUp":
      return Math.max(at - 1, 0);
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}

export function OrderList({ orders, scroller, selectedId, newOrderIds, onSelect }: OrderListProps) {
  // The card Tab stops at: the selected one, which stays in the page also when scrolled far
  // out of view, else the first card drawn.
  const selectedAt = selectedId === null ? -1 : orders.findIndex((o) => o.id === selectedId);

  // The virtualizer's functions change as it measures; nothing of it is memoized here.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: orders.length,
    getScrollElement: () => scroller,
    estimateSize: () => CARD_ESTIMATE + GAP,
    overscan: OVERSCAN_CARDS,
    getItemKey: (index) => orders[index]!.id,
    rangeExtractor: (range) => rowsKeeping(range, [selectedAt]),
  });
  const drawn = virtualizer.getVirtualItems();
  const stop = selectedAt >= 0 ? selectedAt : (drawn[0]?.index ?? 0);

  // The card a key moved to takes the focus once it is drawn as the selected one.
  const rows = useRef<HTMLDivElement>(null);
  useHandPause(rows, orders.map((o) => o.id).join(" "), { appear: "underPointer", change: "underPointer" });
  const focusNext = useRef<string | null>(null);
  useEffect(() => {
    const id = focusNext.current;
    if (id === null) return;
    const card = rows.current?.querySelector<HTMLElement>(`[data-testid="order-card"][data-order-id="${CSS.escape(id)}"]`);
    if (card) {
      focusNext.current = null;
      card.focus({ preventScroll: true });
    }
  });

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    const from = (e.target as HTMLElement).closest<HTMLElement>("[data-testid=order-card]")?.dataset["orderId"];
    const at = orders.findIndex((o) => o.id === from);
    if (at < 0) return;
    const next = cardAfterKey(e.key, at, orders.length);
    if (next === null) return;
    e.preventDefault();
    if (next === at) return;
    const id = orders[next]!.id;
    focusNext.current = id;
    virtualizer.scrollToIndex(next, { align: "auto" });
    onSelect(id);
  };

  // The last card's gap below it is not part of the list.
  const height = Math.max(0, virtualizer.getTotalSize() - GAP);
  return (
    <div ref={rows} className="relative w-full shrink-0" style={{ height }} data-testid="order-rows" onKeyDown={onKeyDown}>
      {drawn.map((row) => {
        const order = orders[row.index]!;
        return (
          <div
            key={row.key}
            ref={virtualizer.measureElement}
            data-index={row.index}
            className="absolute top-0 left-0 w-full pb-2"
            style={{ transform: `translateY(${row.start}px)` }}
          >
            <Card
              order={order}
              selected={order.id === selectedId}
              isNew={newOrderIds.includes(order.id)}
              tabStop={row.index === stop}
              onSelect={onSelect}
            />
          </div>
        );
      })}
    </div>
  );
}
