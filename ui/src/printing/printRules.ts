// The rules of printing in the interface, apart from the screens: the ticket's width and page
// rule, what each outcome of a print says, which orders print by themselves, and the sample
// order of the test prints.

import { translate } from "../i18n/translate";
import type { Order, PaperSize, PrinterState, PrintKind, PrintPrefs, PrintRunResult, SaveOutcome } from "../ipc";
import { waitsForAnswer } from "../lib/orderRules";

/** The width of the ticket block in millimetres, by paper. */
export const TICKET_WIDTH_MM: Readonly<Record<PaperSize, number>> = { A4: 120, "80": 76, "58": 54 };

export const DEFAULT_PRINT_PREFS: PrintPrefs = {
  printerName: null,
  paper: "80",
  autoPrint: false,
  autoKitchen: true,
  autoReceipt: false,
};

/** Statuses into which an order leaving PENDING is not printed by itself. */
export const NO_AUTO_PRINT_STATUSES: ReadonlySet<string> = new Set(["PENDING", "AWAITING_PAYMENT", "REJECTED", "CANCELLED"]);

/** CSS pixels to millimetres. */
export const PX_TO_MM = 25.4 / 96;

/** The tallest page the native side prints on a roll; a longer ticket runs onto more pages. */
export const MAX_PAGE_MM = 1500;

export type PrintResult =
  | { kind: "sent"; printer: string | null }
  | { kind: "printerUnavailable"; printer: string | null; state: PrinterState | null }
  | { kind: "needsPerson"; printer: string | null }
  | { kind: "failed" }
  | { kind: "skipped"; reason: string }
  | { kind: "dialog" }
  | { kind: "pdfSaved"; path: string }
  | { kind: "pdfCancelled" }
  | { kind: "pdfFailed"; reason: string };

export type ResultTone = "success" | "danger" | "info";

export interface ResultText {
  text: string;
  tone: ResultTone;
}

const PDF_FAILURES: ReadonlySet<string> = new Set(["noAccess", "diskFull", "inUse", "engine", "dialog"]);

/** The name people read for a ticket kind. */
export function ticketName(kind: PrintKind): string {
  return translate(kind === "kitchen" ? "print.kitchen" : "print.receipt");
}

function printerOrDefault(printer: string | null): string {
  return printer ?? translate("print.settings.default");
}

/** The text and tone shown for one outcome; `what` names the printed thing. */
export function printResultText(result: PrintResult, what: string): ResultText {
  switch (result.kind) {
    case "sent": {
      const sent = result.printer ? translate("print.sent", { what, printer: result.printer }) : translate("print.sentDefault", { what });
      return { text: `${sent} ${translate("print.sentNote")}`, tone: "success" };
    }
    case "printerUnavailable":
      return result.state
        ? {
            text: translate("print.printerState", {
              printer: printerOrDefault(result.printer),
              state: translate(`print.state.${result.state}`),
            }),
            tone: "danger",
          }
        : { text: translate("print.printerUnavailable", { printer: printerOrDefault(result.printer) }), tone: "danger" };
    case "needsPerson":
      return { text: translate("print.needsPerson", { printer: result.printer ?? "" }), tone: "danger" };
    case "pdfSaved":
      return { text: translate("print.pdf.saved", { what, path: result.path }), tone: "success" };
    case "pdfCancelled":
      return { text: translate("print.pdf.cancelled"), tone: "info" };
    case "pdfFailed":
      return {
        text: translate(`print.pdf.failed.${PDF_FAILURES.has(result.reason) ? result.reason : "other"}`),
        tone: "danger",
      };
    case "skipped":
      return {
        text: translate(result.reason === "alreadyPrinted" ? "print.skipped.alreadyPrinted" : "print.skipped.inProgress"),
        tone: "info",
      };
    case "dialog":
      return { text: translate("print.dialogClosed"), tone: "info" };
    case "failed":
      return { text: translate("print.failed"), tone: "danger" };
  }
}

/**
 * The print media page rule for a ticket measured `heightMm` high: A4 sheets, or a roll page
 * as wide as the roll and as tall as the ticket plus 8 mm (at least 40 mm; no taller than the
 * native page, so that what is longer runs onto further pages the same way).
 */
/** What a print run's answer means for the person. */
export function runResult(ran: PrintRunResult): PrintResult {
  switch (ran.status) {
    case "sent":
      return { kind: "sent", printer: ran.printer };
    case "printerUnavailable":
      return { kind: "printerUnavailable", printer: ran.printer, state: ran.printerState };
    case "needsPerson":
      return { kind: "needsPerson", printer: ran.printer };
    default:
      return { kind: "failed" };
  }
}

/** What a PDF save's answer means for the person. */
export function pdfResult(saved: SaveOutcome): PrintResult {
  if (saved.outcome === "saved") return { kind: "pdfSaved", path: saved.path };
  if (saved.outcome === "cancelled") return { kind: "pdfCancelled" };
  return { kind: "pdfFailed", reason: saved.reason };
}

/** The message after a ticket that printed by itself; none when it was skipped. */
export function autoPrintMessage(result: PrintResult, what: string, order: string): { message: string; tone: "success" | "danger" } | null {
  if (result.kind === "skipped") return null;
  if (result.kind === "sent") return { message: translate("print.auto.sent", { what, order }), tone: "success" };
  if (result.kind === "needsPerson") return { message: translate("print.auto.needsPerson", { what, order }), tone: "danger" };
  return { message: translate("print.auto.failed", { what, order }), tone: "danger" };
}

export function pageRule(paper: PaperSize, heightMm: number): string {
  if (paper === "A4") return "size: A4; margin: 10mm;";
  const height = Math.min(MAX_PAGE_MM, Math.max(40, Math.round(heightMm + 8)));
  return `size: ${paper}mm ${height}mm; margin: 2mm;`;
}

export interface AutoPrint {
  order: Order;
  kind: PrintKind;
}

export type StatusMap = ReadonlyMap<string, string>;

export function statusMap(orders: readonly Order[]): Map<string, string> {
  return new Map(orders.map((o) => [o.id, o.status]));
}

/**
 * The tickets to print by themselves after the list changed from `previous` to `orders`: for
 * every order that waited for an answer and has been taken on, the kitchen ticket and then the
 * receipt, as the preferences ask. Nothing on the first list (`previous` null).
 */
export function autoPrints(previous: StatusMap | null, orders: readonly Order[], prefs: PrintPrefs): AutoPrint[] {
  if (!previous || !prefs.autoPrint || (!prefs.autoKitchen && !prefs.autoReceipt)) return [];
  const out: AutoPrint[] = [];
  for (const order of orders) {
    const before = previous.get(order.id);
    if (before === undefined || !waitsForAnswer({ status: before }) || NO_AUTO_PRINT_STATUSES.has(order.status)) continue;
    if (prefs.autoKitchen) out.push({ order, kind: "kitchen" });
    if (prefs.autoReceipt) out.push({ order, kind: "receipt" });
  }
  return out;
}

/** The made-up order of the test prints, dated `now`. */
export function sampleOrder(now: string = new Date().toISOString()): Order {
  return {
    id: "sample",
    orderNumber: "TV-000000",
    status: "CONFIRMED",
    statusReason: null,
    deliveryType: "DELIVERY",
    restaurantId: null,
    customer: { fullName: "Namuna mijoz", phone: "+998 90 000 00 00" },
    address: {
      line: "Buxoro, namuna ko'chasi 1",
      mahalla: null,
      city: null,
      district: null,
      street: null,
      house: null,
      apartment: "5",
      entrance: "2",
      floor: "3",
      comment: "Piyozsiz",
    },
    items: [
      { id: null, name: "Osh", quantity: 2, unitPrice: 35000, basePrice: null, modifiers: [] },
      {
        id: null,
        name: "Somsa",
        quantity: 3,
        unitPrice: 12000,
        basePrice: 8000,
        modifiers: [{ group: "Ichiga qo'shiladiganlar", name: "Tvarog", priceDelta: 4000 }],
      },
      { id: null, name: "Choy", quantity: 1, unitPrice: 5000, basePrice: null, modifiers: [] },
    ],
    subtotal: 111000,
    deliveryFee: 9000,
    discount: 0,
    promoCode: null,
    total: 120000,
    paymentMethod: "cash",
    payment: null,
    courierId: null,
    courier: null,
    preparationTimeMinutes: 20,
    estimatedReadyAt: null,
    confirmedAt: now,
    readyAt: null,
    courierArrivedAt: null,
    pickedUpAt: null,
    deliveredAt: null,
    createdAt: now,
    updatedAt: now,
    reassignment: null,
  };
}
