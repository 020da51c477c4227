// The reports screen's rules, kept apart from its components: periods and
// their query, the custom range check, and the texts of values.

import { translate } from "../i18n/translate";
import { formatDay } from "../lib/format";
import type { MethodRow, PaymentStatus, ReportPreset, ReportQuery } from "../ipc";

export const REPORT_PRESETS: readonly ReportPreset[] = ["today", "yesterday", "last7", "last30", "thisMonth", "lastMonth"];

/** The longest custom period, counting its first and its last day. */
export const MAX_REPORT_DAYS = 92;

export type ReportPeriod = { kind: "preset"; preset: ReportPreset } | { kind: "custom"; from: string; to: string };

export const REPORT_TABS = ["overview", "methods", "balance", "dishes"] as const;
export type ReportTab = (typeof REPORT_TABS)[number];

export function isReportTab(value: string | null | undefined): value is ReportTab {
  return (REPORT_TABS as readonly string[]).includes(value ?? "");
}

export function toReportQuery(period: ReportPeriod): ReportQuery {
  return period.kind === "preset" ? { preset: period.preset } : { from: period.from, to: period.to };
}

const TASHKENT_OFFSET_MS = 5 * 60 * 60 * 1000;
const DAY_MS = 86_400_000;

/** Today's date in Tashkent (UTC+5) as YYYY-MM-DD. */
export function tashkentToday(moment: Date = new Date()): string {
  return new Date(moment.getTime() + TASHKENT_OFFSET_MS).toISOString().slice(0, 10);
}

const DATE = /^\d{4}-\d{2}-\d{2}$/;

/** The message of the first rule a custom range breaks, or null when it passes. */
export function checkReportRange(from: string, to: string, today: string = tashkentToday()): string | null {
  if (!DATE.test(from) || !DATE.test(to)) return translate("reports.range.missing");
  if (to < from) return translate("reports.range.order");
  if (to > today) return translate("reports.range.future");
  const days = Math.round((Date.parse(`${to}T00:00:00Z`) - Date.parse(`${from}T00:00:00Z`)) / DAY_MS) + 1;
  if (days > MAX_REPORT_DAYS) return translate("reports.range.max");
  return null;
}

export type MethodStatus = "connected" | "notConnected" | "unknown";

const BASIC_METHODS: ReadonlySet<string> = new Set(["cash", "card"]);

/** Whether a payment method works: its own flag first, then its switch. */
export function methodStatus(row: MethodRow, status: PaymentStatus | null | undefined): MethodStatus {
  if (!row.integrated) return "notConnected";
  if (!status) return "unknown";
  const switches = BASIC_METHODS.has(row.key) ? status.methods : status.catalog;
  const entry = switches.find((s) => s.id === row.key);
  if (!entry) return "unknown";
  return entry.available ? "connected" : "notConnected";
}

/** Basis points as a per cent with a decimal comma: 1250 → "12,5 %", 1200 → "12 %". */
export function formatRate(bps: number): string {
  const percent = bps / 100;
  if (Number.isInteger(percent)) return `${percent} %`;
  const text = percent.toFixed(2).replace(/0$/, "");
  return `${text.replace(".", ",")} %`;
}

/** "2024-05-01" as "01.05.2024"; any other text unchanged. */
export const formatReportDay = formatDay;

/** A median in minutes: "12,5 daq", or "ma'lumot yo'q" without data. */
export function formatMedian(minutes: number | null): string {
  if (minutes === null) return translate("reports.timing.none");
  return translate("reports.timing.minutes", { value: String(minutes).replace(".", ",") });
}

/** The dictionary's word for a ledger kind, else the kind as the platform sent it. */
export function ledgerKindText(kind: string): string {
  const key = `reports.ledger.kind.${kind}`;
  const text = translate(key);
  return text === key ? kind : text;
}
