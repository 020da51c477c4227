// The live desk's records and commands: orders and their actions, the restaurant's state and
// day counters, the connection and the live events with their payloads.

import { command } from "./commandEntry";

/** The restaurant's operating state (`get_restaurant_state`). */
export interface PanelState {
  restaurantId: string;
  name: string;
  status: string;
  openState: string;
  openStateChangedAt: string | null;
  acceptingOrders: boolean;
  availability: string | null;
  hoursSet: boolean | null;
  workingHours: string | null;
  timeZone: string | null;
  opensAt: string | null;
  closesAt: string | null;
  pushEnabled: boolean;
}

export type SseState = "disconnected" | "connecting" | "connected" | "reconnecting";

export interface ConnectionStatus {
  online: boolean;
  sse: SseState;
  lastSuccessAt: string | null;
  lastErrorKind: string | null;
}

export interface OrderCustomer {
  fullName: string;
  phone: string;
}

export interface OrderAddress {
  line: string | null;
  mahalla: string | null;
  city: string | null;
  district: string | null;
  street: string | null;
  house: string | null;
  apartment: string | null;
  entrance: string | null;
  floor: string | null;
  comment: string | null;
}

/** An add-on chosen for one line of the order. */
export interface OrderItemModifier {
  group: string;
  name: string;
  priceDelta: number;
}

export interface OrderItem {
  id: string | null;
  name: string;
  quantity: number;
  unitPrice: number;
  basePrice: number | null;
  modifiers: OrderItemModifier[];
}

export interface OrderPayment {
  method: string;
  status: string;
  label: string;
  /** The sum still to collect from the customer. */
  collectOnDelivery: number;
  refundedAmount: number;
  providerLabel: string | null;
}

export interface OrderCourier {
  fullName: string;
  phone: string;
  transportType: string | null;
}

export interface Reassignment {
  state: string;
  count: number;
  afterPickup: boolean;
}

/** One step of an order's history. */
export interface TimelineEvent {
  id: string | null;
  status: string;
  actorKind: string;
  actorName: string | null;
  note: string | null;
  at: string;
}

/** An order as the native side writes it. Amounts are whole so'm, times ISO texts. */
export interface Order {
  id: string;
  orderNumber: string | null;
  status: string;
  statusReason: string | null;
  deliveryType: string;
  restaurantId: string | null;
  customer: OrderCustomer | null;
  address: OrderAddress | null;
  items: OrderItem[];
  subtotal: number;
  deliveryFee: number;
  discount: number;
  promoCode: string | null;
  total: number;
  paymentMethod: string;
  payment: OrderPayment | null;
  courierId: string | null;
  courier: OrderCourier | null;
  preparationTimeMinutes: number | null;
  estimatedReadyAt: string | null;
  confirmedAt: string | null;
  readyAt: string | null;
  courierArrivedAt: string | null;
  pickedUpAt: string | null;
  deliveredAt: string | null;
  createdAt: string | null;
  updatedAt: string | null;
  reassignment: Reassignment | null;
  /** Only in the answer of `get_order` and the action commands. */
  timeline?: TimelineEvent[];
}

/** The answer of `retry_courier_search`. */
export interface DispatchResult {
  outcome: string;
  reason: string | null;
  order: Order;
}

/** The restaurant's counters for the day (`get_restaurant_summary`). */
export interface Summary {
  day: string;
  todayOrders: number;
  todayRevenue?: number;
  newOrders: number;
  preparing: number;
  ready: number;
  awaitingCourier: number;
  totalOrders?: number;
  totalRevenue?: number;
}

export interface OrdersPage {
  orders: Order[];
  nextCursor: string | null;
  fromCache: boolean;
  newOrderIds: string[];
}

export interface NewOrders {
  orderIds: string[];
  soundPlayed: boolean;
}

export interface LiveNudge {
  type: string;
  reason: string;
  offer: string | null;
  at: string;
}

export interface FocusOrder {
  orderId: string | null;
}

export interface RingState {
  ringing: boolean;
  waiting: number;
  enabled: boolean;
}

export const ORDERS_COMMANDS = {
  get_restaurant_state: command<[], PanelState>(),
  get_restaurant_summary: command<[], Summary>(),
  list_orders: command<[], OrdersPage>(),
  list_older_orders: command<[before: string], OrdersPage>("before"),
  get_order: command<[orderId: string], Order>("orderId"),
  accept_order: command<[orderId: string], Order>("orderId"),
  reject_order: command<[orderId: string, reason: string], Order>("orderId", "reason"),
  mark_order_ready: command<[orderId: string], Order>("orderId"),
  cancel_order: command<[orderId: string, reason: string], Order>("orderId", "reason"),
  hand_over_order: command<[orderId: string], Order>("orderId"),
  retry_courier_search: command<[orderId: string], DispatchResult>("orderId"),
  get_connection_status: command<[], ConnectionStatus>(),
  start_live_events: command<[], boolean>(),
  stop_live_events: command<[], null>(),
  diag_order_shown: command<[orderLabel: string], null>("orderLabel"),
};
