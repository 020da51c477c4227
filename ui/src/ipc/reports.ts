// Finance and reports: the period argument, the sales report, the finance page and the export.

import { command } from "./commandEntry";

/** The period argument of the reports' commands: a preset, or a first and a last day (YYYY-MM-DD). */
export type ReportQuery = { preset: ReportPreset } | { from: string; to: string };

export type ReportPreset = "today" | "yesterday" | "last7" | "last30" | "thisMonth" | "lastMonth";

/** The period as the platform resolved it. */
export interface Period {
  from: string;
  to: string;
  days: number;
}

export interface CountAmount {
  count: number;
  amount: number;
}

export interface ByMethod {
  method: string;
  label: string;
  orders: number;
  total: number;
}

export interface ProviderRow {
  provider: string;
  label: string;
  orders: number;
  paid: number;
  refunded: number;
  net: number;
}

export interface ReportTotals {
  orders: number;
  delivered: number;
  cancelled: number;
  rejected: number;
  noCourier: number;
  active: number;
}

export interface ReportMoney {
  deliveredSubtotal: number;
  deliveredDeliveryFee: number;
  deliveredDiscount: number;
  deliveredTotal: number;
  averageCheck: number;
  byMethod: ByMethod[];
  cashByCourier: number;
  cashAtCounter: number;
  online: {
    paid: number;
    refunded: number;
    net: number;
    refundsPending: CountAmount;
    byProvider: ProviderRow[];
  };
}

/** A median duration in minutes (null: no data) with the platform's count. */
export interface Timing {
  median: number | null;
  count: number;
}

export interface Timings {
  accept: Timing;
  kitchen: Timing;
  deliveryLeg: Timing;
  total: Timing;
}

export interface ReasonRow {
  reason: string;
  count: number;
}

export interface ActorRow {
  actor: string;
  label: string;
  cancelled: number;
  rejected: number;
}

export interface DayRow {
  day: string;
  orders: number;
  delivered: number;
  cancelled: number;
  rejected: number;
  deliveredTotal: number;
  cash: number;
  onlineNet: number;
}

export interface DishRow {
  foodId: string | null;
  name: string;
  quantity: number;
  amount: number;
  orders: number;
}

export interface PromoRow {
  code: string;
  orders: number;
  discount: number;
}

/** The sales report of one period (`report_load`). */
export interface Report {
  period: Period;
  generatedAt: string;
  totals: ReportTotals;
  money: ReportMoney;
  timing: Timings;
  closed: { byActor: ActorRow[]; reasons: ReasonRow[] };
  days: DayRow[];
  dishes: DishRow[];
  promos: PromoRow[];
}

export interface MethodRow {
  key: string;
  label: string;
  integrated: boolean;
  deliveredOrders: number;
  takings: number;
  cancelledOrders: number;
  failedPayments: number;
  refunds: number;
  net: number;
}

export interface RestaurantFinance {
  currentRateBps: number;
  deliveredOrders: number;
  cancelledOrders: number;
  gross: number;
  settledOrders: number;
  commissionableBase: number;
  commission: number;
  restaurantShare: number;
  unsettledDelivered: number;
  refunds: number;
  methods: MethodRow[];
  balance: number;
  ledger: { topUps: number; commissions: number; reversals: number; adjustments: number };
}

export interface LedgerLine {
  id: string;
  kind: string;
  amount: number;
  balanceBefore: number | null;
  balanceAfter: number | null;
  reversesId: string | null;
  reversedBy: string | null;
  orderId: string | null;
  orderNumber: string | null;
  rateBps: number | null;
  baseAmount: number | null;
  reason: string | null;
  actorName: string | null;
  createdAt: string;
}

export interface PaymentSwitch {
  id: string;
  available: boolean;
}

export interface PaymentStatus {
  methods: PaymentSwitch[];
  catalog: PaymentSwitch[];
}

/** The finance page of one period with the payment switches (`finance_load`). */
export interface Finance {
  period: Period;
  rules: string[];
  restaurant: RestaurantFinance | null;
  ledger: LedgerLine[];
  paymentStatus: PaymentStatus | null;
}

/** Where `report_export` saved the period's spreadsheet. */
export interface ExportedReport {
  fileName: string;
  folder: string;
  bytes: number;
}

export const REPORTS_COMMANDS = {
  report_load: command<[query: ReportQuery], Report>("query"),
  finance_load: command<[query: ReportQuery], Finance>("query"),
  report_export: command<[query: ReportQuery], ExportedReport>("query"),
  report_reveal_export: command<[], null>(),
};
