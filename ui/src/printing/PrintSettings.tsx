import { useEffect, useRef, useState } from "react";
import { SegmentedControl } from "../components/SegmentedControl";
import { translate } from "../i18n/translate";
import {
  commandApi,
  errorText,
  toApiError,
  type PaperSize,
  type PaperSupport,
  type PrintersResult,
  type PrintKind,
  type PrintPrefs,
} from "../ipc";
import { useLoad } from "../lib/useLoad";
import { useOneAtATime } from "../lib/useOneAtATime";
import { PrintStatusLine } from "./PrintBar";
import { usePrinting } from "./PrintProvider";
import { printResultText, sampleOrder, ticketName, type PrintResult, type ResultText } from "./printRules";

const PAPERS: readonly PaperSize[] = ["80", "58", "A4"];
const NO_PRINTERS: PrintersResult = { printers: [], defaultPrinter: null, statuses: [] };

/** Whether the driver lists the paper; true when it told nothing. */
export function paperFits(support: PaperSupport | null, paper: PaperSize): boolean {
  if (!support || !support.known) return true;
  return paper === "A4" ? support.a4 : paper === "80" ? support.mm80 : support.mm58;
}

/** The printer choices: the chosen name first when the computer no longer has it. */
export function printerChoices(listing: PrintersResult | null, chosen: string | null): string[] {
  const names = listing?.printers ?? [];
  return chosen && !names.includes(chosen) ? [chosen, ...names] : names;
}

interface ChoiceProps {
  listing: PrintersResult | null;
  chosen: string | null;
  /** The printer that prints: the one chosen, else the computer's default. */
  effective: string | null;
  /** The chosen printer is not on the computer's list. */
  missing: boolean;
  saving: boolean;
  onChoose: (name: string | null) => void;
  onRefresh: () => void;
}

/** The printer drop-down, and what is known of the printer that prints. */
function PrinterChoice({ listing, chosen, effective, missing, saving, onChoose, onRefresh }: ChoiceProps) {
  const entry = effective ? (listing?.statuses.find((s) => s.name === effective) ?? null) : null;
  const defaultLabel = listing?.defaultPrinter
    ? translate("print.settings.defaultNamed", { name: listing.defaultPrinter })
    : translate("print.settings.default");
  return (
    <>
      <label className="text-[13px] font-semibold text-muted" htmlFor="print-printer">
        {translate("print.settings.printer")}
      </label>
      {/* The drop-down keeps room for the default printer's whole name; the button wraps below it. */}
      <div className="flex flex-wrap items-center gap-2">
        <select
          id="print-printer"
          className="field min-w-[min(100%,360px)] flex-1"
          value={chosen ?? ""}
          disabled={saving}
          onChange={(e) => onChoose(e.target.value === "" ? null : e.target.value)}
          data-testid="print-printer"
        >
          <option value="">{defaultLabel}</option>
          {printerChoices(listing, chosen).map((name) => (
            <option key={name} value={name}>
              {name}
            </option>
          ))}
        </select>
        <button type="button" className="btn btn-ghost" onClick={onRefresh} data-testid="print-printers-refresh">
          {translate("print.settings.refresh")}
        </button>
      </div>
      {listing && listing.printers.length === 0 && (
        <p className="text-[14px] font-semibold text-danger" data-testid="print-printers-none">
          {translate("print.settings.none")}
        </p>
      )}
      {missing && (
        <p className="text-[14px] font-semibold text-danger" data-testid="print-printer-missing">
          {translate("print.settings.missing", { name: chosen })}
        </p>
      )}
      {entry?.filePrinter && (
        <p className="text-[14px] text-warn" data-testid="print-printer-file">
          {translate("print.settings.fileHint")}
        </p>
      )}
      {entry && (
        <p
          className={`text-[14px] ${entry.state === "ready" ? "text-success-ink" : "font-semibold text-danger"}`}
          data-testid="print-printer-status"
          data-state={entry.state}
        >
          {translate("print.settings.status", { name: effective, state: translate(`print.state.${entry.state}`) })}
        </p>
      )}
    </>
  );
}

/** The paper, with a warning when the driver of the printer that prints does not list it. */
function PaperChoice({
  paper,
  fits,
  printer,
  onChoose,
}: {
  paper: PaperSize;
  fits: boolean;
  printer: string | null;
  onChoose: (paper: PaperSize) => void;
}) {
  return (
    <>
      <span className="mt-1 text-[13px] font-semibold text-muted">{translate("print.settings.paper")}</span>
      <div>
        <SegmentedControl
          value={paper}
          options={PAPERS.map((value) => ({ value, label: translate(`print.settings.paper.${value}`) }))}
          onChange={onChoose}
          label={translate("print.settings.paper")}
          testId="print-paper"
        />
      </div>
      {!fits && (
        <p className="text-[14px] text-warn" data-testid="print-paper-warning">
          {translate("print.settings.paperNotListed", { printer: printer ?? "" })}
        </p>
      )}
    </>
  );
}

const KINDS: readonly PrintKind[] = ["kitchen", "receipt"];

/** The sample tickets, printed or saved as a PDF, and the line that tells how the last one (or a save) went. */
function TestPrints({ status, setStatus }: { status: ResultText | null; setStatus: (status: ResultText | null) => void }) {
  const { print, savePdf, busy, activity } = usePrinting();
  const statusLine = useRef<HTMLDivElement>(null);
  const [showResult, setShowResult] = useState(0);

  // A print's result that comes after the tab was left sets nothing that is still shown.
  const testPrint = async (start: () => Promise<PrintResult>) => {
    if (busy) return;
    setStatus(null);
    const result = await start();
    setStatus(printResultText(result, translate("print.settings.test")));
    setShowResult((n) => n + 1);
  };

  // After the result is drawn: the line moves into sight (no jump when it is already there).
  useEffect(() => {
    if (showResult > 0) statusLine.current?.scrollIntoView?.({ block: "nearest" });
  }, [showResult]);

  const button = (kind: PrintKind, pdf: boolean) => (
    <button
      key={kind}
      type="button"
      className="btn btn-ghost min-h-10 px-3 text-[14px]"
      disabled={busy}
      onClick={() => void testPrint(() => (pdf ? savePdf : print)(sampleOrder(), kind, { sample: true }))}
      data-testid={`${pdf ? "pdf" : "print"}-test-${kind}`}
    >
      {`${translate(pdf ? "print.settings.testPdf" : "print.settings.test")}: ${ticketName(kind)}`}
    </button>
  );

  return (
    <>
      <div className="mt-2 grid grid-cols-1 gap-2 sm:grid-cols-2">
        {KINDS.map((kind) => button(kind, false))}
        {KINDS.map((kind) => button(kind, true))}
      </div>
      {/* Under the test buttons, scrolled into sight when a test ends: on a short window the
          result would otherwise land below the fold. */}
      <div ref={statusLine}>
        <PrintStatusLine
          busyText={busy ? translate(activity === "pdf" ? "print.pdf.busy" : "print.busy") : null}
          result={status}
          testIds={{ progress: "print-settings-progress", result: "print-settings-status" }}
        />
      </div>
    </>
  );
}

/** Automatic printing and the tickets it prints. */
function AutoPrintCard({ prefs, saving, onSave }: { prefs: PrintPrefs; saving: boolean; onSave: (next: PrintPrefs) => void }) {
  return (
    <section className="card flex flex-col gap-3 p-5" data-testid="print-auto">
      <h2 className="font-display text-[16px] font-semibold text-ink">{translate("print.settings.auto")}</h2>
      <p className="text-[14px] leading-relaxed text-ink-soft" data-testid="print-auto-hint">
        {translate("print.settings.autoHint")}
      </p>
      <div>
        <SegmentedControl
          value={prefs.autoPrint ? "on" : "off"}
          options={[
            { value: "off", label: translate("print.settings.autoOff") },
            { value: "on", label: translate("print.settings.autoOn") },
          ]}
          onChange={(value) => onSave({ ...prefs, autoPrint: value === "on" })}
          label={translate("print.settings.auto")}
          testId="print-auto-toggle"
        />
      </div>
      <div className="flex flex-col gap-2">
        {(
          [
            ["autoKitchen", "print-auto-kitchen", "print.settings.autoKitchen"],
            ["autoReceipt", "print-auto-receipt", "print.settings.autoReceipt"],
          ] as const
        ).map(([key, testId, label]) => (
          <label key={key} className="inline-flex items-center gap-2 text-[14px] text-ink">
            <input
              type="checkbox"
              className="size-4 accent-brand"
              checked={prefs[key]}
              disabled={!prefs.autoPrint || saving}
              onChange={(e) => onSave({ ...prefs, [key]: e.target.checked })}
              data-testid={testId}
            />
            {translate(label)}
          </label>
        ))}
      </div>
    </section>
  );
}

/** The settings' "printing" tab: printer, paper, automatic printing and test prints. */
export function PrintSettings() {
  const { prefs, setPrefs } = usePrinting();
  // A list that cannot be had reads as a computer without printers.
  const printers = useLoad(() => commandApi.printPrinters().catch(() => NO_PRINTERS), []);
  const listing = printers.value;
  const [status, setStatus] = useState<ResultText | null>(null);
  const { busy: saving, run } = useOneAtATime();

  // The paper the chosen printer's driver lists, asked once the printers are known and
  // again with each refresh of them; an answer to an older question is dropped.
  const chosen = prefs.printerName;
  const listed = listing !== null;
  const paper = useLoad(() => (listed ? commandApi.printPaperSupport(chosen).catch(() => null) : Promise.resolve(null)), [chosen, listed]);
  const refreshPrinters = () => void printers.reload().then(paper.reload);

  const save = (next: PrintPrefs) => {
    run(() => setPrefs(next), {
      done: () => setStatus({ text: translate("print.settings.saved"), tone: "success" }),
      failed: (e) => setStatus({ text: errorText(toApiError(e)), tone: "danger" }),
    });
  };

  const effective = chosen ?? listing?.defaultPrinter ?? null;
  const missing = listing !== null && chosen !== null && !listing.printers.includes(chosen);

  return (
    <div className="grid grid-cols-1 items-start gap-4 xl:grid-cols-2">
      <section className="card flex flex-col gap-3 p-5" data-testid="print-settings">
        <h2 className="font-display text-[16px] font-semibold text-ink">{translate("print.settings.title")}</h2>
        <p className="text-[14px] leading-relaxed text-ink-soft">{translate("print.settings.hint")}</p>
        <PrinterChoice
          listing={listing}
          chosen={chosen}
          effective={effective}
          missing={missing}
          saving={saving}
          onChoose={(printerName) => save({ ...prefs, printerName })}
          onRefresh={refreshPrinters}
        />
        <PaperChoice
          paper={prefs.paper}
          fits={paperFits(paper.value, prefs.paper) || missing}
          printer={effective}
          onChoose={(choice) => save({ ...prefs, paper: choice })}
        />
        <TestPrints status={status} setStatus={setStatus} />
        <p className="text-[13px] text-muted">{translate("print.settings.testHint")}</p>
      </section>
      <AutoPrintCard prefs={prefs} saving={saving} onSave={save} />
    </div>
  );
}
