// The reports' period: a preset, or a range of days chosen by hand and checked
// before anything is asked.

import { useState, type FormEvent } from "react";
import { SegmentedControl } from "../components/SegmentedControl";
import { translate } from "../i18n/translate";
import type { ReportPreset } from "../ipc";
import { REPORT_PRESETS, checkReportRange, tashkentToday, type ReportPeriod } from "./reportRules";

const t = translate;

type PeriodChoice = ReportPreset | "custom";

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

/** `onApply` gets a new period object each time, also for the period shown. */
export function PeriodBar({ applied, onApply }: { applied: ReportPeriod; onApply: (period: ReportPeriod) => void }) {
  const [customOpen, setCustomOpen] = useState(false);
  const [from, setFrom] = useState(() => tashkentToday());
  const [to, setTo] = useState(() => tashkentToday());

  const choosePeriod = (choice: PeriodChoice) => {
    setCustomOpen(choice === "custom");
    if (choice !== "custom") onApply({ kind: "preset", preset: choice });
  };

  const today = tashkentToday();
  const rangeError = checkReportRange(from, to, today);
  const submitCustom = (e: FormEvent) => {
    e.preventDefault();
    if (rangeError === null) onApply({ kind: "custom", from, to });
  };
  const periodValue: PeriodChoice = customOpen ? "custom" : applied.kind === "preset" ? applied.preset : "custom";

  return (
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
  );
}
