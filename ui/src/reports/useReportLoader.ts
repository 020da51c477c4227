// Loads the report and the finance page of one period together. Only the
// newest load may change what the screen shows, so a quick change of period
// never leaves the figures of an older request on screen.

import { useCallback, useEffect, useRef, useState } from "react";
import { commandApi, type ApiError, type Finance, type Report } from "../ipc";
import { useApiErrorHandler } from "../session/SessionProvider";
import { toReportQuery, type ReportPeriod } from "./reportRules";

export interface ReportData {
  report: Report;
  finance: Finance;
}

export type ReportState =
  | { kind: "loading" }
  | { kind: "ready"; data: ReportData; refreshing: boolean }
  | { kind: "error"; error: ApiError };

export function useReportLoader(): { state: ReportState; load: (period: ReportPeriod) => void } {
  const [state, setState] = useState<ReportState>({ kind: "loading" });
  const generation = useRef(0);
  const mounted = useRef(true);
  const handleError = useApiErrorHandler();

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const load = useCallback(
    (period: ReportPeriod) => {
      const mine = ++generation.current;
      const current = () => mounted.current && mine === generation.current;
      setState((s) => (s.kind === "ready" ? { ...s, refreshing: true } : { kind: "loading" }));
      const query = toReportQuery(period);
      Promise.all([commandApi.reportLoad(query), commandApi.financeLoad(query)]).then(
        ([report, finance]) => {
          if (current()) setState({ kind: "ready", data: { report, finance }, refreshing: false });
        },
        (failure: unknown) => {
          // A lost session ends the sign-in even when a newer load has started since.
          const error = handleError(failure);
          if (current()) setState({ kind: "error", error });
        },
      );
    },
    [handleError],
  );

  return { state, load };
}
