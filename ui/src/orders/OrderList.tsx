// The orders list, drawn a card at a time: only the cards in view (and one beyond each edge,
// so that Tab always finds the next card and scrolling never shows a gap) are in the page.
// Each card is measured as it is drawn, so the list keeps the height and the gaps the whole
// column of cards had. A card draws again only when its order, its selection or its new-order
// tint changes: a refresh that brings the same orders redraws none of them.

import { useVirtualizer } from "@tanstack/react-virtual";
import { memo } from "react";
import type { Order } from "../ipc";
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

export function OrderList({ orders, scroller, selectedId, newOrderIds, onSelect }: OrderListProps) {
  // The virtualizer's functions change as it measures; nothing of it is memoized here.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: orders.length,
    getScrollElement: () => scroller,
    estimateSize: () => CARD_ESTIMATE + GAP,
    overscan: OVERSCAN_CARDS,
    getItemKey: (index) => orders[index]!.id,
  });

  // The last card's gap below it is not part of the list.
  const height = Math.max(0, virtualizer.getTotalSize() - GAP);
  return (
    <div className="relative w-full shrink-0" style={{ height }} data-testid="order-rows">
      {virtualizer.getVirtualItems().map((row) => {
        const order = orders[row.index]!;
        return (
          <div
            key={row.key}
            ref={virtualizer.measureElement}
            data-index={row.index}
            className="absolute top-0 left-0 w-full pb-2"
            style={{ transform: `translateY(${row.start}px)` }}
          >
            <Card order={order} selected={order.id === selectedId} isNew={newOrderIds.includes(order.id)} onSelect={onSelect} />
          </div>
        );
      })}
    </div>
  );
}
