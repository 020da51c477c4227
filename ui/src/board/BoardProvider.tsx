// The signed-in shell's one copy of the live desk. It keeps itself current three ways at once: its own periodic
// refresh (every 30 s with the live stream up, every 10 s without), the
// native side's events, and a debounced refresh after each nudge. It mounts
// at sign-in and unmounts at sign-out or when the session is lost, so every
// sign-in starts afresh.

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  commandApi,
  isSessionLost,
  onConnectionStatus,
  onLiveRefresh,
  onLiveStatus,
  onNewOrders,
  onOrdersPage,
  release,
  toApiError,
  type ApiError,
  type NewOrders,
  type Order,
  type OrdersPage,
  type PanelState,
  type SseState,
  type Summary,
} from "../ipc";
import { upsertOrder } from "../lib/orderRules";
import { keepSame, sameData } from "../lib/sameData";
import { useLatest } from "../lib/useLatest";
import { useSession } from "../session/SessionProvider";
import { applyPageData, debounceDelay, nextNewOrderIds, pollInterval } from "./boardRules";

export interface BoardData {
  state: PanelState | null;
  summary: Summary | null;
  /** The live order list; null until the first page. */
  orders: Order[] | null;
  nextCursor: string | null;
  fromCache: boolean;
}

export interface BoardHistory {
  orders: Order[];
  cursor: string | null;
  loading: boolean;
  error: ApiError | null;
  exhausted: boolean;
}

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
const EMPTY_HISTORY: BoardHistory = { orders: [], cursor: null, loading: false, error: null, exhausted: false };
const NO_IDS: readonly string[] = [];
const noop = () => {};
const nowText = () => new Date().toISOString();

/** Reasons of a nudge that mean the orders changed. */
const NUDGE_REASONS: ReadonlySet<string> = new Set(["order", "resync", "offer"]);

export function BoardProvider({ children }: { children: ReactNode }) {
  const lostRef = useLatest(useSession().sessionLost);

  const [data, setData] = useState<BoardData>(EMPTY_DATA);
  const [history, setHistory] = useState<BoardHistory>(EMPTY_HISTORY);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<ApiError | null>(null);
  const [lastSyncAt, setLastSyncAt] = useState<string | null>(null);
  const [sse, setSse] = useState<SseState>("disconnected");
  const [online, setOnline] = useState(true);
  const [newOrderIds, setNewOrderIds] = useState<readonly string[]>(NO_IDS);
  const [alert, setAlert] = useState<BoardAlert | null>(null);

  // What the operations read without waiting for a render.
  const work = useRef({
    mounted: false,
    inFlight: false,
    again: false,
    lastStartedAt: 0,
    debounce: null as ReturnType<typeof setTimeout> | null,
    olderInFlight: false,
  });
  const latest = useLatest({ data, history });

  const applyPage = useCallback((page: OrdersPage) => {
    setData((d) => applyPageData(d, page));
    setNewOrderIds((ids) => nextNewOrderIds(ids, page));
  }, []);

  const markSeen = useCallback((orderId: string) => {
    setNewOrderIds((ids) => (ids.includes(orderId) ? ids.filter((id) => id !== orderId) : ids));
  }, []);

  const refresh = useCallback(async function run(): Promise<void> {
    const w = work.current;
    if (!w.mounted) return;
    if (w.inFlight) {
      w.again = true;
      return;
    }
    w.inFlight = true;
    w.lastStartedAt = Date.now();
    try {
      const [state, summary, list, connection] = await Promise.allSettled([
        commandApi.getRestaurantState(),
        commandApi.getRestaurantSummary(),
        commandApi.listOrders(),
        commandApi.getConnectionStatus(),
      ]);
      if (!w.mounted) return;
      if (connection.status === "fulfilled") setSse(connection.value.sse);
      const failures = [state, summary, list]
        .filter((r): r is PromiseRejectedResult => r.status === "rejected")
        .map((r) => toApiError(r.reason));
      if (failures.some(isSessionLost)) {
        lostRef.current();
        return;
      }
      // An answer that holds what the board holds leaves the board as it is.
      if (state.status === "fulfilled") setData((d) => (sameData(d.state, state.value) ? d : { ...d, state: state.value }));
      if (summary.status === "fulfilled") {
        setData((d) => (sameData(d.summary, summary.value) ? d : { ...d, summary: summary.value }));
      }
      if (list.status === "fulfilled") applyPage(list.value);
      const first = failures[0] ?? null;
      setError((old) => keepSame(old, first));
      if (failures.length < 3) {
        setLastSyncAt(nowText());
        setOnline(true);
      } else {
        setOnline(false);
      }
    } finally {
      w.inFlight = false;
      if (w.mounted) setLoading(false);
      if (w.again) {
        w.again = false;
        void run();
      }
    }
  }, [applyPage, lostRef]);

  const startRefresh = useCallback(() => void refresh(), [refresh]);

  const scheduleRefresh = useCallback(() => {
    const w = work.current;
    if (w.debounce !== null) return;
    w.debounce = setTimeout(() => {
      w.debounce = null;
      void refresh();
    }, debounceDelay(Date.now(), w.lastStartedAt));
  }, [refresh]);

  useEffect(() => {
    const w = work.current;
    w.mounted = true;
    void refresh();
    commandApi.startLiveEvents().catch(noop);

    const subs = [
      onOrdersPage((page) => {
        applyPage(page);
        setOnline(true);
        setLastSyncAt(nowText());
      }),
      onLiveRefresh((nudge) => {
        if (NUDGE_REASONS.has(nudge.reason)) scheduleRefresh();
      }),
      onLiveStatus((state) => {
        setSse(state);
        if (state === "connected") scheduleRefresh();
      }),
      onConnectionStatus((status) => {
        setOnline(status.online);
        setSse(status.sse);
        if (status.online) scheduleRefresh();
      }),
      onNewOrders((news) => {
        setAlert({ orderIds: news.orderIds, soundPlayed: news.soundPlayed, at: Date.now() });
      }),
    ];
    commandApi.getConnectionStatus().then((status) => {
      if (!w.mounted) return;
      setSse(status.sse);
      setOnline(status.online);
    }, noop);

    return () => {
      w.mounted = false;
      subs.forEach(release);
      if (w.debounce !== null) clearTimeout(w.debounce);
      w.debounce = null;
    };
  }, [refresh, scheduleRefresh, applyPage]);

  // The safety net: everything again at the stream's pace, restarted from
  // zero whenever the stream's state changes.
  useEffect(() => {
    const timer = setInterval(() => void refresh(), pollInterval(sse));
    return () => clearInterval(timer);
  }, [sse, refresh]);

  const loadOlder = useCallback(() => {
    const w = work.current;
    if (w.olderInFlight) return;
    const { data: d, history: h } = latest.current;
    const cursor = h.orders.length === 0 ? d.nextCursor : h.cursor;
    if (cursor === null) {
      if (d.orders !== null) setHistory((old) => ({ ...old, exhausted: true }));
      return;
    }
    w.olderInFlight = true;
    setHistory((old) => ({ ...old, loading: true, error: null }));
    commandApi
      .listOlderOrders(cursor)
      .then(
        (page) => {
          if (!w.mounted) return;
          setHistory((old) => {
            const have = new Set(old.orders.map((o) => o.id));
            return {
              orders: [...old.orders, ...page.orders.filter((o) => !have.has(o.id))],
              cursor: page.nextCursor,
              loading: false,
              error: null,
              exhausted: page.nextCursor === null,
            };
          });
        },
        (failure: unknown) => {
          if (!w.mounted) return;
          const err = toApiError(failure);
          if (isSessionLost(err)) {
            lostRef.current();
            return;
          }
          setHistory((old) => ({ ...old, loading: false, error: err }));
        },
      )
      .finally(() => {
        w.olderInFlight = false;
      });
  }, [latest, lostRef]);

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
