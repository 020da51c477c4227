// The reports' spreadsheet export: one at a time, and a message that says where
// the file went, with a button that shows it in the file manager.

import { useCallback, useMemo, useRef, useState } from "react";
import { DownloadIcon } from "../components/icons";
import { Toast, type ToastTone } from "../components/Toast";
import { translate } from "../i18n/translate";
import { commandApi, errorText } from "../ipc";
import { useOneAtATime } from "../lib/useOneAtATime";
import { useApiErrorHandler } from "../session/SessionProvider";
import { toReportQuery, type ReportPeriod } from "./reportRules";

const t = translate;

interface ToastState {
  id: number;
  message: string;
  tone: ToastTone;
  reveal: boolean;
}

/** Exports the `period`'s report; off while `disabled` or while an export runs. */
export function ExportButton({ period, disabled }: { period: ReportPeriod; disabled: boolean }) {
  const handleError = useApiErrorHandler();
  const { busy: exporting, run } = useOneAtATime();
  const [toast, setToast] = useState<ToastState | null>(null);
  const toastCount = useRef(0);
  const showToast = (message: string, tone: ToastTone, reveal: boolean) => setToast({ id: ++toastCount.current, message, tone, reveal });

  const exportReport = () =>
    run(() => commandApi.reportExport(toReportQuery(period)), {
      done: (saved) => showToast(t("reports.exported", { file: saved.fileName }), "success", true),
      failed: (failure) => showToast(errorText(handleError(failure)), "danger", false),
    });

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

  return (
    <>
      <button
        type="button"
        className="btn btn-cta min-h-10"
        disabled={disabled || exporting}
        onClick={exportReport}
        data-testid="reports-export"
      >
        <DownloadIcon size={17} />
        {t(exporting ? "reports.exporting" : "reports.export")}
      </button>
      {toast && <Toast key={toast.id} message={toast.message} tone={toast.tone} onDone={closeToast} action={toastAction} />}
    </>
  );
}
