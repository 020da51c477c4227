// Records that cross the command bridge, as the native side writes them.
// Areas that are still to come describe their own records in full; until then
// their answers are typed loosely where they are passed on untouched.

export type RestaurantRole = "MANAGER" | "STAFF";

export interface SessionUser {
  id: string;
  role: string;
  fullName: string;
  phone: string | null;
  restaurantId: string;
  restaurantRole: RestaurantRole;
}

/** The signed-in user, as `login`, `restore_session` and `get_current_user` answer. */
export interface SessionInfo {
  user: SessionUser;
  expiresAt: string | null;
}

/** The answer of `app_info`. */
export interface AppInfo {
  version: string;
  apiBaseUrl: string;
  updaterEnabled: boolean;
  debug: boolean;
}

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

/** The district's current weather (`weather_current`). */
export interface CurrentWeather {
  temperatureC: number;
  feelsLikeC: number | null;
  windKmh: number | null;
  humidityPct: number | null;
  condition: string;
  isDay: boolean | null;
  observedAt: string;
  fetchedAt: string;
  provider: string;
  stale: boolean;
}

export type NotificationSetting =
  | "enabled"
  | "disabledForApplication"
  | "disabledForUser"
  | "disabledByGroupPolicy"
  | "disabledByManifest"
  | "unavailable";

export interface NotificationStatus {
  setting: NotificationSetting;
  /** Whether a notification server answers on the desktop; absent from older answers. */
  server?: "present" | "absent" | "unknown";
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

/** Why the ring cannot be heard. */
export type SoundFailure = "noServer" | "noDevice" | "failed";

/** Whether the ring can be heard ("alert:sound"); the reason is null while it can. */
export interface SoundOutput {
  audible: boolean;
  reason: SoundFailure | null;
}

export interface UpdateProgress {
  downloaded: number;
  total: number | null;
}

export interface Settings {
  soundEnabled: boolean;
}

export type PaperSize = "A4" | "80" | "58";
export type PrintKind = "kitchen" | "receipt";
export type UpdateChannel = "stable" | "pilot";

export interface PrintPrefs {
  printerName: string | null;
  paper: PaperSize;
  autoPrint: boolean;
  autoKitchen: boolean;
  autoReceipt: boolean;
}

export type PrinterState = "ready" | "offline" | "paused" | "paperOut" | "paperJam" | "doorOpen" | "error";

/** One printer of `print_printers`. */
export interface PrinterEntry {
  name: string;
  state: PrinterState;
  /** The printer makes a file (a PDF writer) instead of paper. */
  filePrinter: boolean;
}

/** The answer of `print_printers`. */
export interface PrintersResult {
  printers: string[];
  defaultPrinter: string | null;
  statuses: PrinterEntry[];
}

/** The answer of `print_paper_support`. */
export interface PaperSupport {
  known: boolean;
  a4: boolean;
  mm80: boolean;
  mm58: boolean;
}

/** The answer of `print_begin`. */
export type PrintBeginResult =
  | { outcome: "ready"; jobId: string; reprint: boolean; printedBefore: number }
  | { outcome: "skipped"; reason: "inProgress" | "alreadyPrinted" };

export type PrintStatus = "sent" | "printerUnavailable" | "failed" | "needsPerson";

/** The answer of `print_run`. */
export interface PrintRunResult {
  status: PrintStatus;
  printer: string | null;
  printerState: PrinterState | null;
}

export type SaveFailureReason = "engine" | "dialog" | "noAccess" | "diskFull" | "inUse" | "other";

/** The answer of `print_pdf_save`. */
export type SaveOutcome =
  | { outcome: "saved"; path: string; bytes: number }
  | { outcome: "cancelled" }
  | { outcome: "failed"; reason: SaveFailureReason };

/** The changes `menuSectionUpdate` sends; a missing entry is sent as null. */
export interface SectionChanges {
  name?: string | null;
  isActive?: boolean | null;
}

// ---- finance and reports ----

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
