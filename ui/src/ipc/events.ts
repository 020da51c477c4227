// The catalogue of the events the native side emits to the page, with the
// payload of each, and one listener function per event. Each listener
// function resolves with the function that ends its subscription.

import { listen, type Unlisten } from "./bridge";
import { toApiError } from "./errors";
import type { ConnectionStatus, FocusOrder, LiveNudge, NewOrders, OrdersPage, RingState, SseState } from "./orders";
import type { SessionEnded } from "./session";
import type { SoundOutput } from "./settings";
import type { UpdateProgress } from "./updates";

export type { Unlisten } from "./bridge";

/** Every event the interface hears, by the key it knows it under. */
export const EVENTS = {
  ordersPage: "orders:page",
  refresh: "live:refresh",
  sseStatus: "live:status",
  sessionExpired: "session:expired",
  connection: "connection:status",
  newOrders: "orders:new",
  ring: "alert:ring",
  soundOutput: "alert:sound",
  focusOrder: "orders:focus",
  updateProgress: "update://progress",
} as const;

interface Payloads {
  ordersPage: OrdersPage;
  refresh: LiveNudge;
  sseStatus: SseState;
  sessionExpired: SessionEnded;
  connection: ConnectionStatus;
  newOrders: NewOrders;
  ring: RingState;
  soundOutput: SoundOutput;
  focusOrder: FocusOrder;
  updateProgress: UpdateProgress;
}

type EventKey = keyof typeof EVENTS;

/** "orders:page": a name the native side emits under. */
export type EventName = (typeof EVENTS)[EventKey];
/** What the event named `E` carries. */
export type EventPayload<E extends EventName> = Payloads[{ [K in EventKey]: (typeof EVENTS)[K] extends E ? K : never }[EventKey]];

async function on<K extends EventKey>(key: K, handler: (payload: Payloads[K]) => void): Promise<Unlisten> {
  try {
    return await listen<Payloads[K]>(EVENTS[key], handler);
  } catch (failure) {
    throw toApiError(failure);
  }
}

type Listener<K extends EventKey> = (cb: (payload: Payloads[K]) => void) => Promise<Unlisten>;

export const onOrdersPage: Listener<"ordersPage"> = (cb) => on("ordersPage", cb);
export const onLiveRefresh: Listener<"refresh"> = (cb) => on("refresh", cb);
export const onLiveStatus: Listener<"sseStatus"> = (cb) => on("sseStatus", cb);
export const onConnectionStatus: Listener<"connection"> = (cb) => on("connection", cb);
export const onNewOrders: Listener<"newOrders"> = (cb) => on("newOrders", cb);
export const onFocusOrder: Listener<"focusOrder"> = (cb) => on("focusOrder", cb);
export const onRing: Listener<"ring"> = (cb) => on("ring", cb);
export const onSoundOutput: Listener<"soundOutput"> = (cb) => on("soundOutput", cb);
export const onUpdateProgress: Listener<"updateProgress"> = (cb) => on("updateProgress", cb);
export const onSessionExpired: Listener<"sessionExpired"> = (cb) => on("sessionExpired", cb);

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
