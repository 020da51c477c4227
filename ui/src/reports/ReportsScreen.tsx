// The reports section: the sales report and the finance page of one period on
// four tabs, with the period control, printing and the spreadsheet export.
// Managers only; every figure comes from the platform.

import { useCallback, useEffect, useMemo, useRef, useState, type FormEvent } from "react";
import { createPortal } from "react-dom";
import { DownloadIcon, PrintIcon, RefreshIcon } from "../components/icons";
import { ManagerOnly } from "../components/ManagerOnly";
import { SegmentedControl } from "../components/SegmentedControl";
import { Toast, type ToastTone } from "../components/Toast";
import { translate } from "../i18n/translate";
import { commandApi, errorText, type ReportPreset, type RestaurantRole } from "../ipc";
import { formatDateTime } from "../lib/format";
import { useOneAtATime } from "../lib/useOneAtATime";
import { useApiErrorHandler } from "../session/SessionProvider";
import { useOptionalNavigation } from "../navigation/NavigationProvider";
import { BalanceTab, DishesTab, MethodsTab, OverviewTab } from "./ReportTabs";
import {
  REPORT_PRESETS,
  REPORT_TABS,
  checkReportRange,
  formatReportDay,
  isReportTab,
  tashkentToday,
  toReportQuery,
  type ReportPeriod,
  type ReportTab,
} from "./reportRules";
import { REPORTS_TAB_LINK, reportsTabIn } from "./reportsLink";
import { useReportLoader, type ReportData } from "./useReportLoader";

const t = translate;

/** How long the print area stays after the print call returns, when the page reports no "afterprint". */
export const PRINT_FALLBACK_MS = 1_000;
/** While the report prints, the print style sheet shows it alone (index.css). */
const PRINTING_REPORT_CLASS = "printing-report";
/** The report's paper: A4 across, with a margin the printer never cuts into. */
const REPORT_PAGE_RULE = "@media print { @page { size: A4 landscape; margin: 12mm; } }";

type PeriodChoice = ReportPreset | "custom";

interface ToastState {
  id: number;
  message: string;
  tone: ToastTone;
  reveal: boolean;
}

function PeriodLine({ data, pulsing }: { data: ReportData; pulsing: boolean }) {
  const { period, generatedAt } = data.report;
  const line = t("reports.periodLine", {
    from: formatReportDay(period.from),
    to: formatReportDay(period.to),
    days: String(period.days),
  });
  return (
    <p className={`text-[13px] text-muted ${pulsing ? "animate-pulse" : ""}`} data-testid="reports-period-line">
      {`${line} · ${t("reports.generated", { at: formatDateTime(generatedAt) })}`}
    </p>
  );
}

function DateField(props: { label: string; value: string; max: string; onChange: (v: string) => void; testId: string }) {
  return (
    <label className="flex flex-col gap-1 text-[13px] font-semibold text-ink-soft">
      {props.label}
      <input
        type="date"
        className="field min-h-10"
        value={props.value}
        max={props.max}
        onChange={(e) => props.onChange(e.target.value)}
        data-testid={props.testId}
      />
    </label>
  );
}

function TabBody({ tab, data, plain = false }: { tab: ReportTab; data: ReportData; plain?: boolean }) {
  switch (tab) {
    case "overview":
      return <OverviewTab report={data.report} plain={plain} />;
    case "methods":
      return <MethodsTab report={data.report} finance={data.finance} />;
    case "balance":
      return <BalanceTab finance={data.finance} />;
    case "dishes":
      return <DishesTab report={data.report} />;
  }
}

export function ReportsScreen({ role }: { role: RestaurantRole }) {
  if (role !== "MANAGER") return <ManagerOnly testId="reports-manager-only" />;
  return <ManagerReports />;
}

function ManagerReports() {
  const navigation = useOptionalNavigation();
  const handleError = useApiErrorHandler();
  const [applied, setApplied] = useState<ReportPeriod>({ kind: "preset", preset: "today" });
  const { state, value: data, reload } = useReportLoader(applied);
  const load = () => void reload();
  const [customOpen, setCustomOpen] = useState(false);
  const [from, setFrom] = useState(() => tashkentToday());
  const [to, setTo] = useState(() => tashkentToday());
  const [tab, setTab] = useState<ReportTab>(() => {
    const asked = navigation ? reportsTabIn(navigation.links) : null;
    return isReportTab(asked) ? asked : "overview";
  });
  const { busy: exporting, run } = useOneAtATime();
  const [printing, setPrinting] = useState(false);
  const [toast, setToast] = useState<ToastState | null>(null);
  const toastCount = useRef(0);
  const showToast = (message: string, tone: ToastTone, reveal: boolean) =>
    setToast({ id: ++toastCount.current, message, tone, reveal });
  // A tab asked for from outside (the balance card) is shown, and the request used once.
  const askedTab = navigation ? reportsTabIn(navigation.links) : null;
  const setLink = navigation?.setLink;
  const [takenTab, setTakenTab] = useState<string | null>(askedTab);
  if (askedTab !== null && askedTab !== takenTab) {
    setTakenTab(askedTab);
    if (isReportTab(askedTab)) setTab(askedTab);
  }
  useEffect(() => {
    if (askedTab !== null && setLink) setLink(REPORTS_TAB_LINK, null);
  }, [askedTab, setLink]);


  const choosePeriod = (choice: PeriodChoice) => {
    if (choice === "custom") {
      setCustomOpen(true);
      return;
    }
    setCustomOpen(false);
    // Each period applied is a new object, so the one shown is loaded again too.
    setApplied({ kind: "preset", preset: choice });
  };

  const today = tashkentToday();
  const rangeError = checkReportRange(from, to, today);
  const submitCustom = (e: FormEvent) => {
    e.preventDefault();
    if (rangeError === null) setApplied({ kind: "custom", from, to });
  };


  const exportReport = () =>
    run(() => commandApi.reportExport(toReportQuery(applied)), {
      done: (saved) => showToast(t("reports.exported", { file: saved.fileName }), "success", true),
      failed: (failure) => showToast(errorText(handleError(failure)), "danger", false),
    });

  // Once the print area is in the page, the page is printed; the area goes with "afterprint",
  // or a moment after the print call returns where the page reports none.
  useEffect(() => {
    if (!printing) return;
    const root = document.documentElement;
    root.classList.add(PRINTING_REPORT_CLASS);
    const done = () => setPrinting(false);
    window.addEventListener("afterprint", done);
    window.print();
    const fallback = setTimeout(done, PRINT_FALLBACK_MS);
    return () => {
      window.removeEventListener("afterprint", done);
      clearTimeout(fallback);
      root.classList.remove(PRINTING_REPORT_CLASS);
    };
  }, [printing]);

  const closeToast = useCallback(() => setToast(null), []);
  // The toast's action keeps its identity while the toast is shown, so its time runs on.
  const toastAction = useMemo(
    () =>
      toast?.reveal
        ? {
            label: t("reports.reveal"),
            onClick: () => void commandApi.reportRevealExport().catch(() => undefined),
            testId: "reports-reveal",
          }
        : undefined,
    [toast],
  );
  const periodValue: PeriodChoice = customOpen ? "custom" : applied.kind === "preset" ? applied.preset : "custom";

  return (
    <div className="flex flex-col gap-5" data-testid="reports-screen">
      <header className="no-print flex flex-wrap items-end justify-between gap-4">
        <div className="max-w-[720px]">
          <h1 className="font-display text-[22px] font-bold text-ink">{t("reports.title")}</h1>
          <p className="text-[14px] text-muted">{t("reports.subtitle")}</p>
        </div>
        <div className="flex flex-wrap gap-2">
          <button
            type="button"
            className="btn btn-ghost min-h-10"
            disabled={state.kind === "loading"}
            onClick={load}
            data-testid="reports-refresh"
          >
            <RefreshIcon size={17} spinning={state.kind === "loading" || (state.kind === "ready" && state.refreshing)} />
            {t("reports.refresh")}
          </button>
          <button
            type="button"
            className="btn btn-ghost min-h-10"
            title={t("reports.printHint")}
            disabled={!data || printing}
            onClick={() => setPrinting(true)}
            data-testid="reports-print"
          >
            <PrintIcon size={17} />
            {t("reports.print")}
          </button>
          <button
            type="button"
            className="btn btn-cta min-h-10"
            disabled={!data || exporting}
            onClick={exportReport}
            data-testid="reports-export"
          >
            <DownloadIcon size={17} />
            {t(exporting ? "reports.exporting" : "reports.export")}
          </button>
        </div>
      </header>

      <div className="no-print flex flex-col gap-3">
        <SegmentedControl<PeriodChoice>
          label={t("reports.period")}
          value={periodValue}
          options={[
            ...REPORT_PRESETS.map((p) => ({ value: p, label: t(`reports.preset.${p}`) })),
            { value: "custom" as const, label: t("reports.preset.custom") },
          ]}
          onChange={choosePeriod}
          testId="reports-period"
        />
        {customOpen && (
          <form className="flex flex-wrap items-end gap-3" onSubmit={submitCustom} data-testid="reports-custom">
            <DateField label={t("reports.from")} value={from} max={today} onChange={setFrom} testId="reports-from" />
            <DateField label={t("reports.to")} value={to} max={today} onChange={setTo} testId="reports-to" />
            <button type="submit" className="btn btn-cta min-h-10" disabled={rangeError !== null} data-testid="reports-show">
              {t("reports.show")}
            </button>
            {rangeError !== null && (
              <p role="alert" className="self-center text-[13.5px] font-semibold text-danger" data-testid="reports-range-error">
                {rangeError}
              </p>
            )}
          </form>
        )}
      </div>

      {state.kind === "loading" && (
        <section
          className="card h-64 animate-pulse bg-cream"
          aria-busy="true"
          aria-label={t("reports.loading")}
          data-testid="reports-loading"
        />
      )}

      {state.kind === "error" && (
        <section role="alert" className="card flex flex-wrap items-center gap-4 p-5" data-testid="reports-error">
          <p className="mr-auto text-[14px] font-semibold text-danger">{errorText(state.error)}</p>
          <button type="button" className="btn btn-ghost min-h-10" onClick={load} data-testid="reports-retry">
            <RefreshIcon size={17} />
            {t("reports.refresh")}
          </button>
        </section>
      )}

      {data && (
        <>
          <div className="no-print flex flex-wrap items-center justify-between gap-3">
            <SegmentedControl<ReportTab>
              label={t("reports.title")}
              value={tab}
              options={REPORT_TABS.map((v) => ({ value: v, label: t(`reports.tab.${v}`) }))}
              onChange={setTab}
              testId="reports-tabs"
            />
            <PeriodLine data={data} pulsing={state.kind === "ready" && state.refreshing} />
          </div>
          <div className="no-print" data-testid="reports-tab-body">
            <TabBody tab={tab} data={data} />
          </div>
        </>
      )}

      {printing &&
        data &&
        // Beside the application rather than inside it, so the paper gets the report in the
        // page's own flow: pages break between its rows, not through them.
        createPortal(
          <div className="print-only print-report flex flex-col gap-4" data-testid="reports-print-area">
            <style>{REPORT_PAGE_RULE}</style>
            <h1 className="font-display text-[20px] font-bold">{t("reports.printTitle")}</h1>
            <PeriodLine data={data} pulsing={false} />
            {REPORT_TABS.map((v) => (
              <TabBody key={v} tab={v} data={data} plain />
            ))}
          </div>,
          document.body,
        )}

      {toast && (
        <Toast key={toast.id} message={toast.message} tone={toast.tone} onDone={closeToast} action={toastAction} />
      )}
    </div>
  );
}
