import { useState } from "react";
import { PrinterIcon } from "../components/icons";
import { translate } from "../i18n/translate";
import type { Order, PrintKind } from "../ipc";
import { usePrinting } from "./PrintProvider";
import { printResultText, ticketName, type ResultText } from "./printRules";

// Compact, and never cut: a button that does not fit moves to the next row whole.
const BUTTON = "btn btn-ghost min-h-8 shrink-0 px-2.5 text-[13.5px] whitespace-nowrap";

const NO_PRINT_STATUSES: ReadonlySet<string> = new Set(["REJECTED", "CANCELLED"]);

const TONE_CLASS: Readonly<Record<ResultText["tone"], string>> = {
  success: "text-success-ink",
  danger: "text-danger",
  info: "text-info",
};

/** Progress or the last result of the print buttons, in the result's colour. */
export function PrintStatusLine({
  busyText,
  result,
  testIds,
}: {
  busyText: string | null;
  result: ResultText | null;
  testIds: { progress: string; result: string };
}) {
  if (busyText) {
    return (
      <p role="status" data-testid={testIds.progress} className="text-[13.5px] text-muted">
        {busyText}
      </p>
    );
  }
  if (!result) return null;
  return (
    <p
      role={result.tone === "danger" ? "alert" : "status"}
      data-testid={testIds.result}
      data-tone={result.tone}
      className={`text-[13.5px] font-semibold ${TONE_CLASS[result.tone]}`}
    >
      {result.text}
    </p>
  );
}

/** The print buttons of one order in its detail. */
export function PrintBar({ order }: { order: Order }) {
  const { print, printDialog, savePdf, busy, activity } = usePrinting();
  const [viaDialog, setViaDialog] = useState(false);
  const [shown, setShown] = useState<{ orderId: string; result: ResultText | null }>({ orderId: order.id, result: null });
  // A result belongs to the order it was printed for: another order starts clean.
  if (shown.orderId !== order.id) setShown({ orderId: order.id, result: null });
  const result = shown.orderId === order.id ? shown.result : null;
  const setResult = (next: ResultText | null) => setShown({ orderId: order.id, result: next });

  if (NO_PRINT_STATUSES.has(order.status)) return null;

  const printTicket = async (kind: PrintKind) => {
    if (busy) return;
    setResult(null);
    const outcome = viaDialog ? await printDialog(order, kind) : await print(order, kind);
    setResult(printResultText(outcome, ticketName(kind)));
  };
  const savePdfTicket = async (kind: PrintKind) => {
    if (busy) return;
    setResult(null);
    setResult(printResultText(await savePdf(order, kind), ticketName(kind)));
  };

  return (
    <div data-testid="print-bar" className="no-print flex flex-col gap-2">
      <div className="flex flex-wrap items-center gap-x-1.5 gap-y-2">
        <span className="text-muted">
          <PrinterIcon />
        </span>
        <button type="button" className={BUTTON} disabled={busy} onClick={() => void printTicket("kitchen")} data-testid="print-kitchen">
          {translate("print.kitchen")}
        </button>
        <button type="button" className={BUTTON} disabled={busy} onClick={() => void printTicket("receipt")} data-testid="print-receipt">
          {translate("print.receipt")}
        </button>
        <span className="mx-0.5 h-6 w-px bg-border" aria-hidden="true" />
        {/* Named by what they show; the tooltip, read as their description, says it whole. */}
        <button
          type="button"
          className={BUTTON}
          disabled={busy}
          title={translate("print.pdf.kitchenLong")}
          onClick={() => void savePdfTicket("kitchen")}
          data-testid="pdf-kitchen"
        >
          {translate("print.pdf.kitchen")}
        </button>
        <button
          type="button"
          className={BUTTON}
          disabled={busy}
          title={translate("print.pdf.receiptLong")}
          onClick={() => void savePdfTicket("receipt")}
          data-testid="pdf-receipt"
        >
          {translate("print.pdf.receipt")}
        </button>
        <label
          className="ml-1 inline-flex items-center gap-1.5 text-[13px] whitespace-nowrap text-ink-soft"
          title={translate("print.dialogHint")}
        >
          <input
            type="checkbox"
            checked={viaDialog}
            onChange={(e) => setViaDialog(e.target.checked)}
            data-testid="print-via-dialog"
            className="size-4 accent-brand"
          />
          {translate("print.dialog")}
        </label>
      </div>
      <PrintStatusLine
        busyText={busy ? translate(activity === "pdf" ? "print.pdf.busy" : "print.busy") : null}
        result={result}
        testIds={{ progress: "print-progress", result: "print-result" }}
      />
    </div>
  );
}
