// The signed-in shell's one copy of the live desk. It keeps itself current three ways at once: its own periodic
// refresh (every 30 s with the live stream up, every 10 s without), the
// native side's events, and a debounced refresh after each nudge. It mounts
// at sign-in and unmounts at sign-out or when the session is lost, so every
// sign-in starts afresh.

import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useReducer,
  useRef,
  useState,
  type ReactNode,
} from "react";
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
  }, [applyPage, lostRef, setLastSyncAt]);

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
  }, [refresh, scheduleRefresh, applyPage, setLastSyncAt]);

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
    [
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
      startRefresh,
      putOrder,
      loadOlder,
    ],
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
