// The new-order pop-up's queue: the orders that newly wait (oldest first), which of them the
// pop-up shows, those put aside here, and what is said where an order was that left by another
// hand. A clicked notification (or a second start) asks for an order; and each order that
// reaches the queue is said once and reported once.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useBoard } from "../../board/BoardProvider";
import { commandApi, onFocusOrder, release, type Order } from "../../ipc";
import { orderLabel, waitsForAnswer } from "../../lib/orderRules";
import { useLatest } from "../../lib/useLatest";
import { useNavigation } from "../../navigation/NavigationProvider";
import { orderLink } from "../orderLink";
import { NOTHING_SHOWN, arrivalText, goneText, placeInQueue, popupQueue, type PopupAnswer, type PopupPlace } from "./popupRules";

export interface PopupQueue {
  queue: string[];
  /** The shown order's place in the queue, and the order (null while it shows none). */
  at: number;
  order: Order | null;
  /** What is said where an order was that left by another hand; it stays until the next answer here. */
  gone: { text: string; n: number } | null;
  /** What the pop-up shows, as one text that changes with it; null while it shows nothing. */
  shownKey: string | null;
  moveTo: (to: number) => void;
  /** Puts the order aside here: it stays new and the ring goes on. */
  dismiss: (id: string) => void;
  clearGone: () => void;
  /** The pop-up answered the order: it leaves by its own hand, and nothing is said where it was. */
  answered: (id: string, kind: PopupAnswer) => void;
}

export function usePopupQueue(): PopupQueue {
  const board = useBoard();
  const { navigate } = useNavigation();
  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(() => new Set());
  const [place, setPlace] = useState<PopupPlace>(NOTHING_SHOWN);
  const [gone, setGone] = useState<{ text: string; n: number } | null>(null);
  const [sent, setSent] = useState<ReadonlyMap<string, PopupAnswer>>(() => new Map());
  const [focusRequest, setFocusRequest] = useState<string | null>(null);

  const orders = board.data.orders;
  const queue = useMemo(() => popupQueue(board.newOrderIds, orders, dismissed), [board.newOrderIds, orders, dismissed]);
  // A requested order is shown as soon as it is in the queue. Otherwise the
  // order being read stays in front until the person moves on: arrivals change
  // only the count and the position.
  const requestedAt = focusRequest === null ? -1 : queue.indexOf(focusRequest);
  const current = requestedAt >= 0 ? { id: focusRequest, at: requestedAt } : placeInQueue(queue, place);
  if (requestedAt >= 0) setFocusRequest(null);
  if (current !== place) {
    // The order shown has left the queue, not as an answer from here made it, nor put aside: say so where it was.
    const left = place.id;
    if (left !== null && current.id !== left && !queue.includes(left) && !dismissed.has(left)) {
      const text = goneText(left, orders?.find((o) => o.id === left) ?? null, sent.get(left) ?? null);
      if (text !== null) setGone((old) => ({ text, n: (old?.n ?? 0) + 1 }));
    }
    setPlace(current);
  }
  const { at, id: shownId } = current;
  const order = shownId === null ? null : (orders?.find((o) => o.id === shownId) ?? null);

  // A clicked notification (or a second start) asks for an order.
  const latest = useLatest({ board, navigate });
  useEffect(() => {
    const sub = onFocusOrder(({ orderId }) => {
      const { board: b, navigate: go } = latest.current;
      if (orderId === null) {
        setDismissed(new Set());
        return;
      }
      const waiting = b.newOrderIds.includes(orderId) && (b.data.orders ?? []).some((o) => o.id === orderId && waitsForAnswer(o));
      if (waiting) {
        setDismissed((old) => {
          if (!old.has(orderId)) return old;
          const next = new Set(old);
          next.delete(orderId);
          return next;
        });
        setFocusRequest(orderId);
      } else {
        go("orders", orderLink(orderId));
      }
    });
    return () => release(sub);
  }, [latest]);

  const dismiss = useCallback((id: string) => setDismissed((old) => new Set(old).add(id)), []);
  const clearGone = useCallback(() => setGone(null), []);
  const answered = useCallback((id: string, kind: PopupAnswer) => {
    setGone(null);
    setSent((old) => new Map(old).set(id, kind));
  }, []);
  const moveTo = (to: number) => {
    if (to < 0 || to >= queue.length) return;
    setGone(null);
    setPlace({ id: queue[to] ?? null, at: to });
  };

  const shownKey = order !== null ? order.id : gone !== null ? `gone ${gone.n}` : null;
  return { queue, at, order, gone, shownKey, moveTo, dismiss, clearGone, answered };
}

/**
 * Each order that reaches the queue is said once in the page's polite live region (its label and
 * its total), and reported once for the latency log. Answers what the region says now.
 */
export function usePopupArrivals(queue: readonly string[], orders: readonly Order[] | null): string {
  const [heard, setHeard] = useState<{ ids: ReadonlySet<string>; text: string }>(() => ({ ids: new Set(), text: "" }));
  const arrived = queue.filter((id) => !heard.ids.has(id));
  if (arrived.length > 0) {
    const found = arrived.flatMap((id) => orders?.find((o) => o.id === id) ?? []);
    setHeard({ ids: new Set([...heard.ids, ...arrived]), text: found.length > 0 ? arrivalText(found) : heard.text });
  }

  const reported = useRef(new Set<string>());
  useEffect(() => {
    for (const id of queue) {
      if (reported.current.has(id)) continue;
      reported.current.add(id);
      const found = orders?.find((o) => o.id === id);
      if (found) commandApi.diagOrderShown(orderLabel(found.orderNumber, found.id)).catch(() => {});
    }
  }, [queue, orders]);
  return heard.text;
}
