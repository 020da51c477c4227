// The board's own refresh: the restaurant's state, the day's summary, the order list and the
// connection asked together. One runs at a time (one asked for meanwhile runs once after it);
// a nudge asks for one debounced; and the safety net asks for one at the stream's pace
// (every 30 s with the live stream up, every 10 s without), restarted from zero whenever the
// stream's state changes. An order list asked for before the native side pushed its last page
// and answered after it may be older than that page: it updates what it holds and takes away
// nothing the page brought.

import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from "react";
import { commandApi, isSessionLost, toApiError, type ApiError, type OrdersPage, type SseState } from "../ipc";
import { keepSame, sameData } from "../lib/sameData";
import { useLatest } from "../lib/useLatest";
import { useShown } from "../lib/useShown";
import { debounceDelay, pollInterval, reachedPlatform, type BoardData } from "./boardRules";

/** Where a refresh puts what it was answered. */
export interface RefreshTarget {
  setData: Dispatch<SetStateAction<BoardData>>;
  applyPage: (page: OrdersPage, overtaken: boolean) => void;
  /** How many pages the native side has pushed so far. */
  pagesPushed: () => number;
  setSse: (sse: SseState) => void;
  /** Whether the platform answered any of the three, with a failure or not. */
  reached: (online: boolean) => void;
  /** The session was lost. */
  lost: () => void;
}

export function useBoardRefresh(target: RefreshTarget, sse: SseState) {
  // Until the first refresh has settled.
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<ApiError | null>(null);
  const to = useLatest(target);
  const shown = useShown();
  // What the refresh reads without waiting for a render.
  const work = useRef({
    inFlight: false,
    again: false,
    lastStartedAt: 0,
    debounce: null as ReturnType<typeof setTimeout> | null,
  });

  const refresh = useCallback(
    async function run(): Promise<void> {
      const w = work.current;
      if (!shown()) return;
      if (w.inFlight) {
        w.again = true;
        return;
      }
      w.inFlight = true;
      w.lastStartedAt = Date.now();
      const pushedBefore = to.current.pagesPushed();
      try {
        const [state, summary, list, connection] = await Promise.allSettled([
          commandApi.getRestaurantState(),
          commandApi.getRestaurantSummary(),
          commandApi.listOrders(),
          commandApi.getConnectionStatus(),
        ]);
        if (!shown()) return;
        const { setData, applyPage, pagesPushed, setSse, reached, lost } = to.current;
        if (connection.status === "fulfilled") setSse(connection.value.sse);
        const failures = [state, summary, list]
          .filter((r): r is PromiseRejectedResult => r.status === "rejected")
          .map((r) => toApiError(r.reason));
        if (failures.some(isSessionLost)) {
          lost();
          return;
        }
        // An answer that holds what the board holds leaves the board as it is.
        if (state.status === "fulfilled") setData((d) => (sameData(d.state, state.value) ? d : { ...d, state: state.value }));
        if (summary.status === "fulfilled") {
          setData((d) => (sameData(d.summary, summary.value) ? d : { ...d, summary: summary.value }));
        }
        if (list.status === "fulfilled") applyPage(list.value, pagesPushed() !== pushedBefore);
        const first = failures[0] ?? null;
        setError((old) => keepSame(old, first));
        reached(reachedPlatform(failures, 3));
      } finally {
        w.inFlight = false;
        if (shown()) setLoading(false);
        if (w.again) {
          w.again = false;
          void run();
        }
      }
    },
    [shown, to],
  );

  const scheduleRefresh = useCallback(() => {
    const w = work.current;
    if (w.debounce !== null) return;
    w.debounce = setTimeout(
      () => {
        w.debounce = null;
        void refresh();
      },
      debounceDelay(Date.now(), w.lastStartedAt),
    );
  }, [refresh]);

  useEffect(() => {
    const w = work.current;
    void refresh();
    return () => {
      if (w.debounce !== null) clearTimeout(w.debounce);
      w.debounce = null;
    };
  }, [refresh]);

  useEffect(() => {
    const timer = setInterval(() => void refresh(), pollInterval(sse));
    return () => clearInterval(timer);
  }, [sse, refresh]);

  return { loading, error, refresh, scheduleRefresh };
}
