// The signed-in shell's store: the navigation, and the part of the live desk
// the shell already shows (the restaurant's panel state and the connection
// flags). The live order list, the summary and the refresh cycle join it with
// the order desk.

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  commandApi,
  isSessionLost,
  onConnectionStatus,
  onLiveStatus,
  release,
  toApiError,
  type ApiError,
  type NewOrders,
  type Order,
  type PanelState,
  type SseState,
} from "../ipc";
import { useSession } from "../session/SessionProvider";

export interface BoardData {
  state: PanelState | null;
  summary: unknown;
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

export interface Board {
  data: BoardData;
  history: BoardHistory;
  loading: boolean;
  error: ApiError | null;
  hasData: boolean;
  lastSyncAt: string | null;
  sse: SseState;
  online: boolean;
  newOrderIds: string[];
  alert: (NewOrders & { at: number }) | null;
  dismissAlert: () => void;
  markSeen: (orderId: string) => void;
  refresh: () => void;
  putOrder: (order: Order) => void;
  loadOlder: () => void;
}

export interface Navigation {
  section: string;
  selectedOrderId: string | null;
  reportsTab: string | null;
  navigate: (section: string, orderId?: string | null) => void;
  selectOrder: (orderId: string | null) => void;
  openReportsTab: (tab: string) => void;
  clearReportsTab: () => void;
}

const BoardContext = createContext<{ board: Board; navigation: Navigation } | null>(null);

const EMPTY_HISTORY: BoardHistory = { orders: [], cursor: null, loading: false, error: null, exhausted: false };
const noop = () => {};

export function BoardProvider({ children }: { children: ReactNode }) {
  const { sessionLost } = useSession();
  const lostRef = useRef(sessionLost);
  lostRef.current = sessionLost;
  const mounted = useRef(false);

  const [panel, setPanel] = useState<PanelState | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<ApiError | null>(null);
  const [lastSyncAt, setLastSyncAt] = useState<string | null>(null);
  const [sse, setSse] = useState<SseState>("disconnected");
  const [online, setOnline] = useState(true);

  const refresh = useCallback(() => {
    commandApi.getRestaurantState().then(
      (state) => {
        if (!mounted.current) return;
        setPanel(state);
        setError(null);
        setOnline(true);
        setLastSyncAt(new Date().toISOString());
        setLoading(false);
      },
      (failure: unknown) => {
        if (!mounted.current) return;
        const err = toApiError(failure);
        if (isSessionLost(err)) {
          lostRef.current();
          return;
        }
        setError(err);
        setLoading(false);
      },
    );
  }, []);

  useEffect(() => {
    mounted.current = true;
    refresh();
    const subs = [
      onLiveStatus((state) => setSse(state)),
      onConnectionStatus((status) => {
        setOnline(status.online);
        setSse(status.sse);
      }),
    ];
    commandApi.getConnectionStatus().then(
      (status) => {
        if (!mounted.current) return;
        setOnline(status.online);
        setSse(status.sse);
      },
      noop,
    );
    return () => {
      mounted.current = false;
      subs.forEach(release);
    };
  }, [refresh]);

  const [section, setSection] = useState("dashboard");
  const [selectedOrderId, setSelectedOrderId] = useState<string | null>(null);
  const [reportsTab, setReportsTab] = useState<string | null>(null);

  const navigation = useMemo<Navigation>(
    () => ({
      section,
      selectedOrderId,
      reportsTab,
      navigate: (next, orderId) => {
        setSection(next);
        if (orderId !== undefined) setSelectedOrderId(orderId);
      },
      selectOrder: setSelectedOrderId,
      openReportsTab: (tab) => {
        setReportsTab(tab);
        setSection("reports");
      },
      clearReportsTab: () => setReportsTab(null),
    }),
    [section, selectedOrderId, reportsTab],
  );

  const board = useMemo<Board>(
    () => ({
      data: { state: panel, summary: null, orders: null, nextCursor: null, fromCache: false },
      history: EMPTY_HISTORY,
      loading,
      error,
      hasData: lastSyncAt !== null,
      lastSyncAt,
      sse,
      online,
      newOrderIds: [],
      alert: null,
      dismissAlert: noop,
      markSeen: noop,
      refresh,
      putOrder: noop,
      loadOlder: noop,
    }),
    [panel, loading, error, lastSyncAt, sse, online, refresh],
  );

  const value = useMemo(() => ({ board, navigation }), [board, navigation]);
  return <BoardContext.Provider value={value}>{children}</BoardContext.Provider>;
}

export function useBoard(): Board {
  const value = useContext(BoardContext);
  if (!value) throw new Error("useBoard outside BoardProvider");
  return value.board;
}

export function useNavigation(): Navigation {
  const value = useContext(BoardContext);
  if (!value) throw new Error("useNavigation outside BoardProvider");
  return value.navigation;
}

export function useOptionalNavigation(): Navigation | null {
  return useContext(BoardContext)?.navigation ?? null;
}
