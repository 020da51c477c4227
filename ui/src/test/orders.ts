import type { ConnectionStatus, Order, OrderItem, OrdersPage, Summary } from "../ipc";

/** An order as the native side writes it; every field can be overridden. */
export function makeOrder(overrides: Partial<Order> & { id?: string } = {}): Order {
  return {
    id: "QORN-1",
    orderNumber: "TV-100001",
    status: "PENDING",
    statusReason: null,
    deliveryType: "DELIVERY",
    restaurantId: "r-77",
    customer: { fullName: "Malika Yusupova", phone: "+998901234567" },
    address: {
      line: "Chilonzor 9-kvartal, 14-uy",
      mahalla: null,
      city: null,
      district: null,
      street: null,
      house: null,
      apartment: null,
      entrance: null,
      floor: null,
      comment: null,
    },
    items: [item()],
    subtotal: 76_000,
    deliveryFee: 12_000,
    discount: 0,
    promoCode: null,
    total: 88_000,
    paymentMethod: "cash",
    payment: null,
    courierId: null,
    courier: null,
    preparationTimeMinutes: null,
    estimatedReadyAt: null,
    confirmedAt: null,
    readyAt: null,
    courierArrivedAt: null,
    pickedUpAt: null,
    deliveredAt: null,
    createdAt: "2026-05-01T10:00:00Z",
    updatedAt: "2026-05-01T10:00:00Z",
    reassignment: null,
    ...overrides,
  };
}

export function item(overrides: Partial<OrderItem> = {}): OrderItem {
  return { id: "i-1", name: "Osh", quantity: 2, unitPrice: 38_000, basePrice: null, modifiers: [], ...overrides };
}

export function ordersPage(orders: Order[], newOrderIds: string[] = [], nextCursor: string | null = null): OrdersPage {
  return { orders, nextCursor, fromCache: false, newOrderIds };
}

export const CONNECTED: ConnectionStatus = { online: true, sse: "connected", lastSuccessAt: null, lastErrorKind: null };

export const SUMMARY: Summary = {
  day: "2026-05-01",
  todayOrders: 12,
  todayRevenue: 1_250_000,
  newOrders: 1,
  preparing: 2,
  ready: 1,
  awaitingCourier: 0,
};
