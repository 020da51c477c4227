// The report on paper: all four tabs laid out beside the application while the
// page prints, and taken away once it has.

import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { translate } from "../i18n/translate";
import { PeriodLine, TabBody } from "./ReportTabs";
import { REPORT_TABS } from "./reportRules";
import type { ReportData } from "./useReportLoader";

/** How long the print area stays after the print call returns, when the page reports no "afterprint". */
export const PRINT_FALLBACK_MS = 1_000;
/** While the report prints, the print style sheet shows it alone (index.css). */
const PRINTING_REPORT_CLASS = "printing-report";
/** The report's paper: A4 across, with a margin the printer never cuts into. */
const REPORT_PAGE_RULE = "@media print { @page { size: A4 landscape; margin: 12mm; } }";

/** Whether the report is being printed, and the way to print it. */
export function useReportPrint(): { printing: boolean; print: () => void } {
  const [printing, setPrinting] = useState(false);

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

  return { printing, print: () => setPrinting(true) };
}

/** Every tab of the report, for the paper. */
export function ReportPrintArea({ data }: { data: ReportData }) {
  // Beside the application rather than inside it, so the paper gets the report in the
  // page's own flow: pages break between its rows, not through them.
  return createPortal(
    <div className="print-only print-report flex flex-col gap-4" data-testid="reports-print-area">
      <style>{REPORT_PAGE_RULE}</style>
      <h1 className="font-display text-[20px] font-bold">{translate("reports.printTitle")}</h1>
      <PeriodLine data={data} pulsing={false} />
      {REPORT_TABS.map((v) => (
        <TabBody key={v} tab={v} data={data} plain />
      ))}
    </div>,
    document.body,
  );
}
