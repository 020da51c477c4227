// The signed-in shell's one copy of the live desk. It keeps itself current three ways at once: its own periodic
// refresh (useBoardRefresh), the native side's events and pages (usePushedPages), and a
// debounced refresh after each nudge. It mounts at sign-in and unmounts at sign-out or when
// the session is lost, so every sign-in starts afresh.

import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";
import type { ApiError, NewOrders, Order, OrdersPage, SseState } from "../ipc";
import { upsertOrder } from "../lib/orderRules";
import { useLatest } from "../lib/useLatest";
import { useSession } from "../session/SessionProvider";
import { applyPageData, nextNewOrderIds, type BoardData } from "./boardRules";
import { useBoardHistory, type BoardHistory } from "./useBoardHistory";
import { useBoardRefresh } from "./useBoardRefresh";
import { usePushedPages } from "./usePushedPages";

export type { BoardData } from "./boardRules";
export type { BoardHistory } from "./useBoardHistory";

export type BoardAlert = NewOrders & { at: number };

export interface Board {
  data: BoardData;
  history: BoardHistory;
  /**
   * Until the first refresh has settled. A page the native side pushes in
   * the meantime does not end it: the screens keep their placeholders for
   * what has not been answered yet.
   */
  loading: boolean;
  error: ApiError | null;
  hasData: boolean;
  lastSyncAt: string | null;
  sse: SseState;
  online: boolean;
  /** Orders that newly wait and were not looked at yet, newest first. */
  newOrderIds: readonly string[];
  alert: BoardAlert | null;
  dismissAlert: () => void;
  markSeen: (orderId: string) => void;
  refresh: () => void;
  putOrder: (order: Order) => void;
  loadOlder: () => void;
}

const BoardContext = createContext<Board | null>(null);

const EMPTY_DATA: BoardData = { state: null, summary: null, orders: null, nextCursor: null, fromCache: false };
const NO_IDS: readonly string[] = [];
const nowText = () => new Date().toISOString();

export function BoardProvider({ children }: { children: ReactNode }) {
  const lostRef = useLatest(useSession().sessionLost);

  const [data, setData] = useState<BoardData>(EMPTY_DATA);
  const [lastSyncAt, setLastSyncAt] = useState<string | null>(null);
  const [sse, setSse] = useState<SseState>("disconnected");
  const [online, setOnline] = useState(true);
  const [newOrderIds, setNewOrderIds] = useState<readonly string[]>(NO_IDS);
  const [alert, setAlert] = useState<BoardAlert | null>(null);

  const applyPage = useCallback((page: OrdersPage) => {
    setData((d) => applyPageData(d, page));
    setNewOrderIds((ids) => nextNewOrderIds(ids, page));
  }, []);

  const markSeen = useCallback((orderId: string) => {
    setNewOrderIds((ids) => (ids.includes(orderId) ? ids.filter((id) => id !== orderId) : ids));
  }, []);

  const lost = () => lostRef.current();
  const { loading, error, refresh, scheduleRefresh } = useBoardRefresh(
    {
      setData,
      applyPage,
      setSse,
      lost,
      reached: (reached) => {
        if (reached) setLastSyncAt(nowText());
        setOnline(reached);
      },
    },
    sse,
  );
  usePushedPages({
    page: (page) => {
      applyPage(page);
      setOnline(true);
      setLastSyncAt(nowText());
    },
    setSse,
    setOnline,
    newOrders: (news: NewOrders) => setAlert({ orderIds: news.orderIds, soundPlayed: news.soundPlayed, at: Date.now() }),
    scheduleRefresh,
  });
  const { history, loadOlder } = useBoardHistory(data, lost);

  const startRefresh = useCallback(() => void refresh(), [refresh]);

  const putOrder = useCallback(
    (order: Order) => {
      setData((d) => ({ ...d, orders: upsertOrder(d.orders ?? [], order) }));
      if (order.status !== "PENDING") markSeen(order.id);
    },
    [markSeen],
  );

  const dismissAlert = useCallback(() => setAlert(null), []);

  const board = useMemo<Board>(
    () => ({
      data,
      history,
      loading,
      error,
      hasData: lastSyncAt !== null,
      lastSyncAt,
      sse,
      online,
      newOrderIds,
      alert,
      dismissAlert,
      markSeen,
      refresh: startRefresh,
      putOrder,
      loadOlder,
    }),
    [
      data,
      history,
      loading,
      error,
      lastSyncAt,
      sse,
      online,
      newOrderIds,
      alert,
      dismissAlert,
      markSeen,
      startRefresh,
      putOrder,
      loadOlder,
    ],
  );

  return <BoardContext.Provider value={board}>{children}</BoardContext.Provider>;
}

export function useBoard(): Board {
  const board = useContext(BoardContext);
  if (!board) throw new Error("useBoard outside BoardProvider");
  return board;
}
