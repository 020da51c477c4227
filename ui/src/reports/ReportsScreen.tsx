// The reports section: the sales report and the finance page of one period on
// four tabs, with the period control, printing and the spreadsheet export.
// Managers only; every figure comes from the platform.

import { useEffect, useState } from "react";
import { PrintIcon, RefreshIcon } from "../components/icons";
import { ManagerOnly } from "../components/ManagerOnly";
import { ScreenHeader } from "../components/ScreenHeader";
import { SegmentedControl } from "../components/SegmentedControl";
import { translate } from "../i18n/translate";
import { errorText, type RestaurantRole } from "../ipc";
import { useOptionalNavigation } from "../navigation/NavigationProvider";
import { PeriodBar } from "./PeriodBar";
import { ExportButton } from "./ReportExport";
import { ReportPrintArea, useReportPrint } from "./ReportPrint";
import { PeriodLine, TabBody } from "./ReportTabs";
import { REPORT_TABS, isReportTab, type ReportPeriod, type ReportTab } from "./reportRules";
import { REPORTS_TAB_LINK, reportsTabIn } from "./reportsLink";
import { useReportLoader } from "./useReportLoader";

export { PRINT_FALLBACK_MS } from "./ReportPrint";

const t = translate;

export function ReportsScreen({ role }: { role: RestaurantRole }) {
  if (role !== "MANAGER") return <ManagerOnly testId="reports-manager-only" />;
  return <ManagerReports />;
}

/** The tab shown: the overview, or one asked for from outside (the balance card), each request used once. */
function useReportTab(): [ReportTab, (tab: ReportTab) => void] {
  const navigation = useOptionalNavigation();
  const askedTab = navigation ? reportsTabIn(navigation.links) : null;
  const [tab, setTab] = useState<ReportTab>(() => (isReportTab(askedTab) ? askedTab : "overview"));
  const setLink = navigation?.setLink;
  const [takenTab, setTakenTab] = useState<string | null>(askedTab);
  if (askedTab !== null && askedTab !== takenTab) {
    setTakenTab(askedTab);
    if (isReportTab(askedTab)) setTab(askedTab);
  }
  useEffect(() => {
    if (askedTab !== null && setLink) setLink(REPORTS_TAB_LINK, null);
  }, [askedTab, setLink]);
  return [tab, setTab];
}

function ManagerReports() {
  const [applied, setApplied] = useState<ReportPeriod>({ kind: "preset", preset: "today" });
  const { state, value: data, reload } = useReportLoader(applied);
  const [tab, setTab] = useReportTab();
  const { printing, print } = useReportPrint();
  const refreshing = state.kind === "ready" && state.refreshing;
  const load = () => void reload();

  return (
    <div className="flex flex-col gap-5" data-testid="reports-screen">
      <ScreenHeader
        className="no-print"
        title={t("reports.title")}
        subtitle={t("reports.subtitle")}
        actions={
          <>
            <button
              type="button"
              className="btn btn-ghost min-h-10"
              disabled={state.kind === "loading"}
              onClick={load}
              data-testid="reports-refresh"
            >
              <RefreshIcon size={17} spinning={state.kind === "loading" || refreshing} />
              {t("reports.refresh")}
            </button>
            <button
              type="button"
              className="btn btn-ghost min-h-10"
              title={t("reports.printHint")}
              disabled={!data || printing}
              onClick={print}
              data-testid="reports-print"
            >
              <PrintIcon size={17} />
              {t("reports.print")}
            </button>
            <ExportButton period={applied} disabled={!data} />
          </>
        }
      />

      <PeriodBar applied={applied} onApply={setApplied} />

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
            <PeriodLine data={data} pulsing={refreshing} />
          </div>
          <div className="no-print" data-testid="reports-tab-body">
            <TabBody tab={tab} data={data} />
          </div>
        </>
      )}

      {printing && data && <ReportPrintArea data={data} />}
    </div>
  );
}
