// The board's older orders, paged back one request at a time from the live page's cursor.

import { useCallback, useState } from "react";
import { commandApi, isSessionLost, toApiError, type ApiError, type Order, type OrdersPage } from "../ipc";
import { useLatest } from "../lib/useLatest";
import { useOneAtATime } from "../lib/useOneAtATime";

export interface BoardHistory {
  orders: Order[];
  cursor: string | null;
  loading: boolean;
  error: ApiError | null;
  exhausted: boolean;
}

const EMPTY_HISTORY: BoardHistory = { orders: [], cursor: null, loading: false, error: null, exhausted: false };

/** The orders after `page`'s, those it already has left out. */
function withOlder(old: BoardHistory, page: OrdersPage): BoardHistory {
  const have = new Set(old.orders.map((o) => o.id));
  return {
    orders: [...old.orders, ...page.orders.filter((o) => !have.has(o.id))],
    cursor: page.nextCursor,
    loading: false,
    error: null,
    exhausted: page.nextCursor === null,
  };
}

/**
 * The history behind the live list (`live`: its orders, null before the first page, and its
 * cursor); `lost` ends the sign-in when the session was lost.
 */
export function useBoardHistory(live: { orders: Order[] | null; nextCursor: string | null }, lost: () => void) {
  const [history, setHistory] = useState<BoardHistory>(EMPTY_HISTORY);
  const latest = useLatest({ live, history, lost });
  const { run } = useOneAtATime();

  const loadOlder = useCallback(() => {
    // The cursor is read as the request starts: the history's own after its first page.
    run(
      () => {
        const { live: l, history: h } = latest.current;
        const cursor = h.orders.length === 0 ? l.nextCursor : h.cursor;
        if (cursor === null) {
          if (l.orders !== null) setHistory((old) => ({ ...old, exhausted: true }));
          return Promise.resolve(null);
        }
        setHistory((old) => ({ ...old, loading: true, error: null }));
        return commandApi.listOlderOrders(cursor);
      },
      {
        done: (page) => {
          if (page) setHistory((old) => withOlder(old, page));
        },
        failed: (failure) => {
          const error = toApiError(failure);
          if (isSessionLost(error)) latest.current.lost();
          else setHistory((old) => ({ ...old, loading: false, error }));
        },
      },
    );
  }, [latest, run]);

  return { history, loadOlder };
}
