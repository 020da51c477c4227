// The native events the interface listens to. Each listener function resolves
// with the function that ends its subscription.

import { listen, type Unlisten } from "./bridge";
import { toApiError } from "./errors";
import type {
  ConnectionStatus,
  FocusOrder,
  LiveNudge,
  NewOrders,
  OrdersPage,
  RingState,
  SseState,
  UpdateProgress,
} from "./types";

export type { Unlisten } from "./bridge";

export const EVENTS = {
  ordersPage: "orders:page",
  refresh: "live:refresh",
  sseStatus: "live:status",
  sessionExpired: "session:expired",
  connection: "connection:status",
  newOrders: "orders:new",
  ring: "alert:ring",
  focusOrder: "orders:focus",
} as const;

export const UPDATE_PROGRESS_EVENT = "update://progress";

async function on<T>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
  try {
    return await listen<T>(event, handler);
  } catch (failure) {
    throw toApiError(failure);
  }
}

export const onOrdersPage = (cb: (page: OrdersPage) => void) => on(EVENTS.ordersPage, cb);
export const onLiveRefresh = (cb: (nudge: LiveNudge) => void) => on(EVENTS.refresh, cb);
export const onLiveStatus = (cb: (state: SseState) => void) => on(EVENTS.sseStatus, cb);
export const onConnectionStatus = (cb: (status: ConnectionStatus) => void) => on(EVENTS.connection, cb);
export const onNewOrders = (cb: (news: NewOrders) => void) => on(EVENTS.newOrders, cb);
export const onFocusOrder = (cb: (focus: FocusOrder) => void) => on(EVENTS.focusOrder, cb);
export const onRing = (cb: (ring: RingState) => void) => on(EVENTS.ring, cb);
export const onUpdateProgress = (cb: (progress: UpdateProgress) => void) => on(UPDATE_PROGRESS_EVENT, cb);
export const onSessionExpired = (cb: () => void) => on(EVENTS.sessionExpired, () => cb());

/**
 * Ends a subscription whose registration may still be under way: at once when
 * it already stands, else as soon as it does. A failed registration needs no
 * ending. Effects return `() => release(subscription)` as their clean-up.
 */
export function release(subscription: Promise<Unlisten>): void {
  subscription.then(
    (unlisten) => unlisten(),
    () => {},
  );
}
