// Report and finance records as the native side answers them, for the reports
// screen and the balance card.

import type { Finance, LedgerLine, Report, RestaurantFinance } from "../ipc";

export function report(overrides: Partial<Report> = {}): Report {
  return {
    period: { from: "2026-05-01", to: "2026-05-03", days: 3 },
    generatedAt: "2026-05-03T13:30:00Z",
    totals: { orders: 42, delivered: 36, cancelled: 3, rejected: 1, noCourier: 1, active: 1 },
    money: {
      deliveredSubtotal: 2_700_000,
      deliveredDeliveryFee: 320_000,
      deliveredDiscount: 40_000,
      deliveredTotal: 2_980_000,
      averageCheck: 82_778,
      byMethod: [{ method: "cash", label: "Naqd pul", orders: 20, total: 1_600_000 }],
      cashByCourier: 1_400_000,
      cashAtCounter: 200_000,
      online: {
        paid: 900_000,
        refunded: 0,
        net: 900_000,
        refundsPending: { count: 2, amount: 30_000 },
        byProvider: [],
      },
    },
    timing: {
      accept: { median: 2.5, count: 36 },
      kitchen: { median: 18, count: 36 },
      deliveryLeg: { median: 21, count: 30 },
      total: { median: null, count: 0 },
    },
    closed: {
      byActor: [],
      reasons: [
        { reason: "Mijoz fikridan qaytdi", count: 2 },
        { reason: "Taom tugagan", count: 2 },
      ],
    },
    days: [
      {
        day: "2026-05-01",
        orders: 14,
        delivered: 12,
        cancelled: 1,
        rejected: 1,
        deliveredTotal: 1_000_000,
        cash: 500_000,
        onlineNet: 300_000,
      },
      {
        day: "2026-05-02",
        orders: 14,
        delivered: 12,
        cancelled: 1,
        rejected: 0,
        deliveredTotal: 990_000,
        cash: 600_000,
        onlineNet: 300_000,
      },
      {
        day: "2026-05-03",
        orders: 14,
        delivered: 12,
        cancelled: 1,
        rejected: 0,
        deliveredTotal: 990_000,
        cash: 500_000,
        onlineNet: 300_000,
      },
    ],
    dishes: [
      { foodId: "f-1", name: "Lavash tovuqli", quantity: 30, amount: 960_000, orders: 25 },
      { foodId: null, name: "Ayron", quantity: 12, amount: 84_000, orders: 10 },
    ],
    promos: [],
    ...overrides,
  };
}

export function restaurantFinance(overrides: Partial<RestaurantFinance> = {}): RestaurantFinance {
  return {
    currentRateBps: 1250,
    deliveredOrders: 36,
    cancelledOrders: 4,
    gross: 2_980_000,
    settledOrders: 30,
    commissionableBase: 2_660_000,
    commission: 332_500,
    restaurantShare: 2_327_500,
    unsettledDelivered: 6,
    refunds: 0,
    methods: [
      {
        key: "cash",
        label: "Naqd pul",
        integrated: true,
        deliveredOrders: 20,
        takings: 1_600_000,
        cancelledOrders: 2,
        failedPayments: 0,
        refunds: 0,
        net: 1_600_000,
      },
      {
        key: "payme",
        label: "Payme",
        integrated: true,
        deliveredOrders: 10,
        takings: 900_000,
        cancelledOrders: 1,
        failedPayments: 1,
        refunds: 0,
        net: 900_000,
      },
      {
        key: "click",
        label: "Click",
        integrated: true,
        deliveredOrders: 6,
        takings: 480_000,
        cancelledOrders: 1,
        failedPayments: 0,
        refunds: 0,
        net: 480_000,
      },
      {
        key: "uzum",
        label: "Uzum Bank",
        integrated: false,
        deliveredOrders: 0,
        takings: 0,
        cancelledOrders: 0,
        failedPayments: 0,
        refunds: 0,
        net: 0,
      },
    ],
    balance: 1_185_250,
    ledger: { topUps: 1_000_000, commissions: -332_500, reversals: 0, adjustments: 0 },
    ...overrides,
  };
}

export function ledgerLine(overrides: Partial<LedgerLine> = {}): LedgerLine {
  return {
    id: "l-1",
    kind: "RESTAURANT_COMMISSION",
    amount: -11_250,
    balanceBefore: 1_196_500,
    balanceAfter: 1_185_250,
    reversesId: null,
    reversedBy: null,
    orderId: "o-1",
    orderNumber: "TV-1042",
    rateBps: 1250,
    baseAmount: 90_000,
    reason: null,
    actorName: null,
    createdAt: "2026-05-03T09:43:00Z",
    ...overrides,
  };
}

export function finance(overrides: Partial<Finance> = {}): Finance {
  return {
    period: { from: "2026-05-01", to: "2026-05-03", days: 3 },
    rules: ["Komissiya faqat yetkazilgan buyurtmalardan olinadi."],
    restaurant: restaurantFinance(),
    ledger: [
      ledgerLine(),
      ledgerLine({
        id: "l-2",
        kind: "TOP_UP",
        amount: 1_000_000,
        balanceAfter: null,
        orderNumber: null,
        reason: "Bank o'tkazmasi",
        actorName: "Nilufar Saidova",
      }),
      ledgerLine({ id: "l-3", kind: "BONUS", amount: 5_000, orderNumber: null }),
    ],
    paymentStatus: {
      methods: [{ id: "cash", available: true }],
      catalog: [
        { id: "payme", available: true },
        { id: "click", available: false },
      ],
    },
    ...overrides,
  };
}
