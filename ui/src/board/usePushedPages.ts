// What the native side tells the board without being asked: the pages of orders it read, the
// nudges to refresh, the live stream's and the connection's states, and the new orders' alert.
// The live tasks start as the board appears.

import { useEffect } from "react";
import {
  commandApi,
  onConnectionStatus,
  onLiveRefresh,
  onLiveStatus,
  onNewOrders,
  onOrdersPage,
  release,
  type NewOrders,
  type OrdersPage,
  type SseState,
} from "../ipc";
import { useLatest } from "../lib/useLatest";
import { useShown } from "../lib/useShown";

/** Reasons of a nudge that mean the orders changed. */
const NUDGE_REASONS: ReadonlySet<string> = new Set(["order", "resync", "offer"]);

const noop = () => {};

export interface PushTarget {
  /** A page the native side read: the board takes it and is synchronised. */
  page: (page: OrdersPage) => void;
  setSse: (sse: SseState) => void;
  setOnline: (online: boolean) => void;
  newOrders: (news: NewOrders) => void;
  scheduleRefresh: () => void;
}

export function usePushedPages(target: PushTarget) {
  const to = useLatest(target);
  const shown = useShown();

  useEffect(() => {
    commandApi.startLiveEvents().catch(noop);
    const subs = [
      onOrdersPage((page) => to.current.page(page)),
      onLiveRefresh((nudge) => {
        if (NUDGE_REASONS.has(nudge.reason)) to.current.scheduleRefresh();
      }),
      onLiveStatus((state) => {
        to.current.setSse(state);
        if (state === "connected") to.current.scheduleRefresh();
      }),
      onConnectionStatus((status) => {
        to.current.setOnline(status.online);
        to.current.setSse(status.sse);
        if (status.online) to.current.scheduleRefresh();
      }),
      onNewOrders((news) => to.current.newOrders(news)),
    ];
    commandApi.getConnectionStatus().then((status) => {
      if (!shown()) return;
      to.current.setSse(status.sse);
      to.current.setOnline(status.online);
    }, noop);
    return () => subs.forEach(release);
  }, [shown, to]);
}
