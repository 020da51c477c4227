import { useCallback, useEffect, useRef, useState } from "react";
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

/** The settings' "printing" tab: printer, paper, automatic printing and test prints. */
export function PrintSettings() {
  const { prefs, setPrefs, print, savePdf, busy, activity } = usePrinting();
  const [listing, setListing] = useState<PrintersResult | null>(null);
  const [support, setSupport] = useState<PaperSupport | null>(null);
  const [status, setStatus] = useState<ResultText | null>(null);
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);
  const mounted = useRef(true);
  const question = useRef(0);
  const statusLine = useRef<HTMLDivElement>(null);
  const [showResult, setShowResult] = useState(0);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const loadPrinters = useCallback(() => {
    commandApi
      .printPrinters()
      .then((answer) => mounted.current && setListing(answer))
      .catch(() => mounted.current && setListing(NO_PRINTERS));
  }, []);
  useEffect(loadPrinters, [loadPrinters]);

  // The paper the chosen printer's driver lists; an answer to an older question is dropped.
  const chosen = prefs.printerName;
  useEffect(() => {
    if (!listing) return;
    const asked = ++question.current;
    commandApi
      .printPaperSupport(chosen)
      .then((answer) => {
        if (mounted.current && asked === question.current) setSupport(answer);
      })
      .catch(() => {
        if (mounted.current && asked === question.current) setSupport(null);
      });
  }, [chosen, listing]);

  const save = async (next: PrintPrefs) => {
    if (savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    try {
      await setPrefs(next);
      if (mounted.current) setStatus({ text: translate("print.settings.saved"), tone: "success" });
    } catch (e) {
      if (mounted.current) setStatus({ text: errorText(toApiError(e)), tone: "danger" });
    } finally {
      savingRef.current = false;
      if (mounted.current) setSaving(false);
    }
  };

  const testPrint = async (run: () => Promise<PrintResult>) => {
    if (busy) return;
    setStatus(null);
    const result = await run();
    if (!mounted.current) return;
    setStatus(printResultText(result, translate("print.settings.test")));
    setShowResult((n) => n + 1);
  };

  // After the result is drawn: the line moves into sight (no jump when it is already there).
  useEffect(() => {
    if (showResult > 0) statusLine.current?.scrollIntoView?.({ block: "nearest" });
  }, [showResult]);

  const effective = chosen ?? listing?.defaultPrinter ?? null;
  const entry = effective ? listing?.statuses.find((s) => s.name === effective) ?? null : null;
  const missing = listing !== null && chosen !== null && !listing.printers.includes(chosen);
  const defaultLabel = listing?.defaultPrinter
    ? translate("print.settings.defaultNamed", { name: listing.defaultPrinter })
    : translate("print.settings.default");
  const kinds: readonly PrintKind[] = ["kitchen", "receipt"];

  return (
    <div className="grid grid-cols-1 items-start gap-4 xl:grid-cols-2">
      <section className="card flex flex-col gap-3 p-5" data-testid="print-settings">
        <h2 className="font-display text-[16px] font-semibold text-ink">{translate("print.settings.title")}</h2>
        <p className="text-[14px] leading-relaxed text-ink-soft">{translate("print.settings.hint")}</p>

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
            onChange={(e) => void save({ ...prefs, printerName: e.target.value === "" ? null : e.target.value })}
            data-testid="print-printer"
          >
            <option value="">{defaultLabel}</option>
            {printerChoices(listing, chosen).map((name) => (
              <option key={name} value={name}>
                {name}
              </option>
            ))}
          </select>
          <button type="button" className="btn btn-ghost" onClick={loadPrinters} data-testid="print-printers-refresh">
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

        <span className="mt-1 text-[13px] font-semibold text-muted">{translate("print.settings.paper")}</span>
        <div>
          <SegmentedControl
            value={prefs.paper}
            options={PAPERS.map((value) => ({ value, label: translate(`print.settings.paper.${value}`) }))}
            onChange={(paper) => void save({ ...prefs, paper })}
            label={translate("print.settings.paper")}
            testId="print-paper"
          />
        </div>
        {!paperFits(support, prefs.paper) && !missing && (
          <p className="text-[14px] text-warn" data-testid="print-paper-warning">
            {translate("print.settings.paperNotListed", { printer: effective ?? "" })}
          </p>
        )}

        <div className="mt-2 grid grid-cols-1 gap-2 sm:grid-cols-2">
          {kinds.map((kind) => (
            <button
              key={kind}
              type="button"
              className="btn btn-ghost min-h-10 px-3 text-[14px]"
              disabled={busy}
              onClick={() => void testPrint(() => print(sampleOrder(), kind, { sample: true }))}
              data-testid={`print-test-${kind}`}
            >
              {`${translate("print.settings.test")}: ${ticketName(kind)}`}
            </button>
          ))}
          {kinds.map((kind) => (
            <button
              key={kind}
              type="button"
              className="btn btn-ghost min-h-10 px-3 text-[14px]"
              disabled={busy}
              onClick={() => void testPrint(() => savePdf(sampleOrder(), kind, { sample: true }))}
              data-testid={`pdf-test-${kind}`}
            >
              {`${translate("print.settings.testPdf")}: ${ticketName(kind)}`}
            </button>
          ))}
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
        <p className="text-[13px] text-muted">{translate("print.settings.testHint")}</p>
      </section>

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
            onChange={(value) => void save({ ...prefs, autoPrint: value === "on" })}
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
                onChange={(e) => void save({ ...prefs, [key]: e.target.checked })}
                data-testid={testId}
              />
              {translate(label)}
            </label>
          ))}
        </div>
      </section>
    </div>
  );
}
