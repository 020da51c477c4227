// The signed-in shell's one copy of the live desk. It keeps itself current three ways at once: its own periodic
// refresh (useBoardRefresh), the native side's events and pages (usePushedPages), and a
// debounced refresh after each nudge. It mounts at sign-in and unmounts at sign-out or when
// the session is lost, so every sign-in starts afresh.

import { createContext, useCallback, useContext, useEffect, useMemo, useReducer, useRef, useState, type ReactNode } from "react";
import type { ApiError, NewOrders, Order, OrdersPage, SseState } from "../ipc";
import { upsertOrder, waitsForAnswer } from "../lib/orderRules";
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

const BoardContext = createContext<Omit<Board, "lastSyncAt"> | null>(null);

/**
 * The time of the last synchronisation, kept apart from the rest of the board: it moves at every
 * synchronisation, also one that brings nothing new, and only what reads it is drawn again then.
 */
interface SyncTime {
  get(): string | null;
  set(at: string): void;
  subscribe(listener: () => void): () => void;
}

function syncTime(): SyncTime {
  let at: string | null = null;
  const listeners = new Set<() => void>();
  return {
    get: () => at,
    set(next) {
      at = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

const SyncTimeContext = createContext<SyncTime | null>(null);

const EMPTY_DATA: BoardData = { state: null, summary: null, orders: null, nextCursor: null, fromCache: false };
const NO_IDS: readonly string[] = [];
const nowText = () => new Date().toISOString();

export function BoardProvider({ children }: { children: ReactNode }) {
  const lostRef = useLatest(useSession().sessionLost);

  const [data, setData] = useState<BoardData>(EMPTY_DATA);
  const [sync] = useState(syncTime);
  const [hasData, setHasData] = useState(false);
  const setLastSyncAt = useCallback(
    (at: string) => {
      sync.set(at);
      setHasData(true);
    },
    [sync],
  );
  const [sse, setSse] = useState<SseState>("disconnected");
  const [online, setOnline] = useState(true);
  const [newOrderIds, setNewOrderIds] = useState<readonly string[]>(NO_IDS);
  const [alert, setAlert] = useState<BoardAlert | null>(null);

  const applyPage = useCallback((page: OrdersPage, overtaken = false) => {
    setData((d) => applyPageData(d, page, overtaken));
    setNewOrderIds((ids) => nextNewOrderIds(ids, page, overtaken));
  }, []);

  const markSeen = useCallback((orderId: string) => {
    setNewOrderIds((ids) => (ids.includes(orderId) ? ids.filter((id) => id !== orderId) : ids));
  }, []);

  const lost = () => lostRef.current();
  const pushed = useRef(0);
  const { loading, error, refresh, scheduleRefresh } = useBoardRefresh(
    {
      setData,
      applyPage,
      pagesPushed: () => pushed.current,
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
      pushed.current += 1;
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
      if (!waitsForAnswer(order)) markSeen(order.id);
    },
    [markSeen],
  );

  const dismissAlert = useCallback(() => setAlert(null), []);

  const board = useMemo<Omit<Board, "lastSyncAt">>(
    () => ({
      data,
      history,
      loading,
      error,
      hasData,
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
    [data, history, loading, error, hasData, sse, online, newOrderIds, alert, dismissAlert, markSeen, startRefresh, putOrder, loadOlder],
  );

  return (
    <SyncTimeContext.Provider value={sync}>
      <BoardContext.Provider value={board}>{children}</BoardContext.Provider>
    </SyncTimeContext.Provider>
  );
}

/**
 * The live board. A component that reads its `lastSyncAt` is drawn again at every
 * synchronisation; one that never reads it only when something else of the board changes.
 */
export function useBoard(): Board {
  const board = useContext(BoardContext);
  const sync = useContext(SyncTimeContext);
  const [moves, moved] = useReducer((n: number) => n + 1, 0);
  // A reader gets a new board at each synchronisation, as at any other change of the board.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const view = useMemo(() => (board && sync ? boardView(board, sync) : null), [board, sync, moves]);
  useEffect(() => {
    if (!sync || !view) return;
    const unsubscribe = sync.subscribe(() => view.read() && moved());
    // A synchronisation between the render and now is not missed either.
    if (view.read() && view.seen() !== sync.get()) moved();
    return unsubscribe;
  }, [sync, view]);
  if (!view) throw new Error("useBoard outside BoardProvider");
  return view.board;
}

/** The board with its time of the last synchronisation, whether that was read, and what it read. */
function boardView(rest: Omit<Board, "lastSyncAt">, sync: SyncTime) {
  let read = false;
  let seen: string | null = null;
  const board = { ...rest } as Board;
  Object.defineProperty(board, "lastSyncAt", {
    enumerable: true,
    get() {
      read = true;
      seen = sync.get();
      return seen;
    },
  });
  return { board, read: () => read, seen: () => seen };
}
