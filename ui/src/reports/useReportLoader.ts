// The report and the finance page of one period, loaded together. Only the
// newest period's answer is shown, so a quick change of period never leaves the
// figures of an older request on screen.

import { commandApi, type Finance, type Report } from "../ipc";
import { useLoad, type Load } from "../lib/useLoad";
import { useApiErrorHandler } from "../session/SessionProvider";
import { toReportQuery, type ReportPeriod } from "./reportRules";

export interface ReportData {
  report: Report;
  finance: Finance;
}

/** The period's figures, loaded again whenever `period` is another object. */
export function useReportLoader(period: ReportPeriod): Load<ReportData> {
  return useLoad(
    () => {
      const query = toReportQuery(period);
      return Promise.all([commandApi.reportLoad(query), commandApi.financeLoad(query)]).then(([report, finance]) => ({ report, finance }));
    },
    [period],
    { onError: useApiErrorHandler() },
  );
}
