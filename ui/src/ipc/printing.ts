// Printing: printers and paper, the preferences, a print's begin, run and PDF save.

import { command } from "./commandEntry";

export type PaperSize = "A4" | "80" | "58";

export type PrintKind = "kitchen" | "receipt";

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
  { outcome: "saved"; path: string; bytes: number } | { outcome: "cancelled" } | { outcome: "failed"; reason: SaveFailureReason };

export const PRINTING_COMMANDS = {
  print_prefs: command<[], PrintPrefs>(),
  print_set_prefs: command<[prefs: PrintPrefs], PrintPrefs>("prefs"),
  print_printers: command<[], PrintersResult>(),
  print_begin: command<[orderId: string, kind: PrintKind, automatic: boolean], PrintBeginResult>("orderId", "kind", "automatic"),
  print_cancel: command<[jobId: string], null>("jobId"),
  print_run: command<[jobId: string, contentHeightMm: number], PrintRunResult>("jobId", "contentHeightMm"),
  print_pdf_save: command<[jobId: string, contentHeightMm: number, kind: PrintKind, orderLabel: string], SaveOutcome>(
    "jobId",
    "contentHeightMm",
    "kind",
    "orderLabel",
  ),
  print_paper_support: command<[printer?: string | null], PaperSupport>("printer"),
};
