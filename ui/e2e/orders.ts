// A restaurant's evening in orders, as the native side writes them. Times are
// relative to the moment the scenario is built (now, unless a scenario names its moment).

import type { CurrentWeather, Order, OrdersPage, Summary } from "../src/ipc";
import { ordersPage } from "../src/test/orders";

export interface ItemPlan {
  name: string;
  quantity: number;
  unitPrice: number;
  basePrice?: number;
  modifiers?: { group: string; name: string; priceDelta: number }[];
}

export interface OrderPlan {
  id: string;
  orderNumber: string;
  status: string;
  ageMinutes: number;
  items: ItemPlan[];
  pickup?: boolean;
  customer?: { fullName: string; phone: string };
  address?: Partial<Record<"line" | "entrance" | "floor" | "apartment" | "comment", string>>;
  deliveryFee?: number;
  discount?: number;
  promoCode?: string;
  paymentMethod?: string;
  courier?: { fullName: string; phone: string };
  readyMinutesAgo?: number;
  updatedMinutesAgo?: number;
  statusReason?: string;
  estimatedReadyInMinutes?: number;
  timeline?: { status: string; actorKind: string; actorName?: string; minutesAgo: number; note?: string }[];
}

export function order(plan: OrderPlan, now = Date.now()): Order {
  const minutesAgo = (m: number) => new Date(now - m * 60_000).toISOString();
  const subtotal = plan.items.reduce((sum, i) => sum + i.quantity * i.unitPrice, 0);
  const deliveryFee = plan.pickup ? 0 : (plan.deliveryFee ?? 12_000);
  const discount = plan.discount ?? 0;
  const total = subtotal + deliveryFee - discount;
  const method = plan.paymentMethod ?? "cash";
  const result: Order = {
    id: plan.id,
    orderNumber: plan.orderNumber,
    status: plan.status,
    statusReason: plan.statusReason ?? null,
    deliveryType: plan.pickup ? "PICKUP" : "DELIVERY",
    restaurantId: "r-77",
    customer: plan.customer ?? { fullName: "Aziz Rahimov", phone: "+998 93 555 12 40" },
    address: plan.pickup
      ? null
      : {
          line: plan.address?.line ?? "Yunusobod 4-mavze, 12-uy",
          mahalla: null,
          city: "Toshkent",
          district: null,
          street: null,
          house: null,
          apartment: plan.address?.apartment ?? null,
          entrance: plan.address?.entrance ?? null,
          floor: plan.address?.floor ?? null,
          comment: plan.address?.comment ?? null,
        },
    items: plan.items.map((i, n) => ({
      id: `${plan.id}-i${n}`,
      name: i.name,
      quantity: i.quantity,
      unitPrice: i.unitPrice,
      basePrice: i.basePrice ?? null,
      modifiers: i.modifiers ?? [],
    })),
    subtotal,
    deliveryFee,
    discount,
    promoCode: plan.promoCode ?? null,
    total,
    paymentMethod: method,
    payment:
      method === "cash"
        ? {
            method: "cash",
            status: "PENDING",
            label: "Naqd — yetkazilganda",
            collectOnDelivery: total,
            refundedAmount: 0,
            providerLabel: null,
          }
        : { method, status: "PAID", label: "To'langan", collectOnDelivery: 0, refundedAmount: 0, providerLabel: "Payme" },
    courierId: plan.courier ? `c-${plan.id}` : null,
    courier: plan.courier ? { ...plan.courier, transportType: "BIKE" } : null,
    preparationTimeMinutes: plan.status === "PENDING" ? null : 25,
    estimatedReadyAt: plan.estimatedReadyInMinutes === undefined ? null : minutesAgo(-plan.estimatedReadyInMinutes),
    confirmedAt: plan.status === "PENDING" ? null : minutesAgo(plan.ageMinutes - 1),
    readyAt: plan.readyMinutesAgo === undefined ? null : minutesAgo(plan.readyMinutesAgo),
    courierArrivedAt: null,
    pickedUpAt: null,
    deliveredAt: null,
    createdAt: minutesAgo(plan.ageMinutes),
    updatedAt: minutesAgo(plan.updatedMinutesAgo ?? plan.ageMinutes - 1),
    reassignment: null,
  };
  if (plan.timeline) {
    result.timeline = plan.timeline.map((t, n) => ({
      id: `${plan.id}-t${n}`,
      status: t.status,
      actorKind: t.actorKind,
      actorName: t.actorName ?? null,
      note: t.note ?? null,
      at: minutesAgo(t.minutesAgo),
    }));
  }
  return result;
}

export type OrderRecord = Order;

const OSH = { name: "Osh (to'y oshi)", quantity: 2, unitPrice: 38_000 };
const SALAD = { name: "Achchiq-chuchuk salat", quantity: 1, unitPrice: 12_000 };
const NON = { name: "Tandir non", quantity: 2, unitPrice: 5_000 };

/** The open and finished orders on the desk when the scenario starts. */
export function eveningOrders(): OrderPlan[] {
  return [
    {
      id: "QORN-7f3a21",
      orderNumber: "TV-104213",
      status: "COURIER_SEARCHING",
      ageMinutes: 6,
      items: [{ name: "Qozon kabob", quantity: 1, unitPrice: 62_000 }, NON, { name: "Ko'k choy (choynak)", quantity: 1, unitPrice: 8_000 }],
      customer: { fullName: "Shahnoza Ergasheva", phone: "+998 97 440 18 22" },
      address: { line: "Mirzo Ulug'bek, Buyuk Ipak Yo'li 84", entrance: "3", floor: "5", apartment: "41" },
      estimatedReadyInMinutes: 14,
      timeline: [
        { status: "PENDING", actorKind: "CUSTOMER", actorName: "Shahnoza Ergasheva", minutesAgo: 6 },
        { status: "CONFIRMED", actorKind: "RESTAURANT", actorName: "Sardor Aliyev", minutesAgo: 5 },
        { status: "COURIER_SEARCHING", actorKind: "SYSTEM", minutesAgo: 5, note: "Yaqin atrofda 3 ta kuryer" },
      ],
    },
    {
      id: "QORN-7f3a19",
      orderNumber: "TV-104211",
      status: "COURIER_ASSIGNED",
      ageMinutes: 18,
      items: [OSH, SALAD],
      courier: { fullName: "Jasur Toshmatov", phone: "+998 90 311 07 55" },
      customer: { fullName: "Bekzod Nazarov", phone: "+998 99 870 33 10" },
    },
    {
      id: "QORN-7f3a20",
      orderNumber: "TV-104212",
      status: "READY_FOR_PICKUP",
      ageMinutes: 9,
      pickup: true,
      items: [
        { name: "Lag'mon", quantity: 1, unitPrice: 32_000 },
        { name: "Go'shtli somsa", quantity: 3, unitPrice: 9_000 },
      ],
      readyMinutesAgo: 1,
      customer: { fullName: "Nodira Qodirova", phone: "+998 94 602 77 19" },
    },
    {
      id: "QORN-7f3a17",
      orderNumber: "TV-104209",
      status: "NO_COURIER",
      ageMinutes: 31,
      readyMinutesAgo: 4,
      items: [{ name: "Manti", quantity: 2, unitPrice: 28_000 }, SALAD],
      paymentMethod: "online",
    },
    {
      id: "QORN-7f3a16",
      orderNumber: "TV-104208",
      status: "COURIER_GOING_TO_CUSTOMER",
      ageMinutes: 42,
      items: [OSH, NON],
      courier: { fullName: "Otabek Yo'ldoshev", phone: "+998 91 204 55 90" },
    },
    {
      id: "QORN-7f3a12",
      orderNumber: "TV-104205",
      status: "DELIVERED",
      ageMinutes: 75,
      items: [{ name: "Shashlik (mol go'shti)", quantity: 4, unitPrice: 18_000 }, NON],
      courier: { fullName: "Jasur Toshmatov", phone: "+998 90 311 07 55" },
    },
    {
      id: "QORN-7f3a14",
      orderNumber: "TV-104206",
      status: "CANCELLED",
      ageMinutes: 58,
      statusReason: "Mijoz bekor qilishni so'radi",
      items: [{ name: "Chuchvara", quantity: 2, unitPrice: 26_000 }],
    },
  ];
}

/** The order that arrives during the scenario. */
export const ARRIVING: OrderPlan = {
  id: "QORN-7f3a24",
  orderNumber: "TV-104215",
  status: "PENDING",
  ageMinutes: 0,
  updatedMinutesAgo: 0,
  items: [
    {
      name: "Osh (to'y oshi)",
      quantity: 2,
      unitPrice: 48_000,
      basePrice: 38_000,
      modifiers: [
        { group: "Qo'shimcha", name: "Qazi", priceDelta: 10_000 },
        { group: "", name: "Piyozsiz", priceDelta: 0 },
      ],
    },
    NON,
    { name: "Ayron 0,5 l", quantity: 1, unitPrice: 9_000 },
    SALAD,
  ],
  customer: { fullName: "Malika Yusupova", phone: "+998 90 123 45 67" },
  address: {
    line: "Chilonzor 9-kvartal, 14-uy",
    entrance: "2",
    floor: "3",
    apartment: "27",
    comment: "Domofon ishlamaydi, kelganda qo'ng'iroq qiling",
  },
  discount: 10_000,
  promoCode: "OSHXONA10",
};

/** The n-th order that arrives in a scenario, as ARRIVING with an id and number of its own. */
export const arriving = (n: number) =>
  order({ ...ARRIVING, id: `QORN-7f3e${String(n).padStart(2, "0")}`, orderNumber: `TV-1046${String(n).padStart(2, "0")}` });

/** `fresh` moved on to `status`, a minute later. */
export const moved = (fresh: Order, status: string): Order => ({
  ...fresh,
  status,
  updatedAt: new Date(Date.now() + 60_000).toISOString(),
});

/** A pickup order the kitchen prepares. */
export const PREPARING_PICKUP: OrderPlan = {
  id: "QORN-7f3c20",
  orderNumber: "TV-104420",
  status: "CONFIRMED",
  ageMinutes: 5,
  pickup: true,
  items: [{ name: "Lag'mon", quantity: 2, unitPrice: 32_000 }],
  timeline: [{ status: "CONFIRMED", actorKind: "RESTAURANT", minutesAgo: 4 }],
};

/** A second order that arrives for pickup. */
export const ARRIVING_PICKUP: OrderPlan = {
  id: "QORN-7f3a25",
  orderNumber: "TV-104216",
  status: "PENDING",
  ageMinutes: 0,
  updatedMinutesAgo: 0,
  pickup: true,
  items: [{ name: "Tovuq shashlik", quantity: 3, unitPrice: 16_000 }, NON],
  customer: { fullName: "Ulug'bek Karimov", phone: "+998 95 100 20 30" },
};

export function page(orders: Order[], newOrderIds: string[] = [], nextCursor: string | null = "1760000000000:QORN-7f3a10"): OrdersPage {
  return ordersPage(orders, newOrderIds, nextCursor);
}

export function summary(overrides: Partial<Summary> = {}): Summary {
  const now = new Date();
  const day = now.toISOString().slice(0, 10);
  return {
    day,
    todayOrders: 47,
    todayRevenue: 3_912_000,
    newOrders: 0,
    preparing: 2,
    ready: 2,
    awaitingCourier: 1,
    ...overrides,
  };
}

export function weather(now = Date.now()): CurrentWeather {
  return {
    temperatureC: 21.5,
    feelsLikeC: 20.2,
    windKmh: 12.4,
    humidityPct: 38,
    condition: "partlyCloudy",
    isDay: true,
    observedAt: new Date(now - 20 * 60_000).toISOString(),
    fetchedAt: new Date(now - 2 * 60_000).toISOString(),
    provider: "visualcrossing",
    stale: false,
  };
}
