import type { ReactNode } from "react";

export type StatTone = "neutral" | "brand" | "pending" | "info" | "success";

const CARD: Record<StatTone, string> = {
  neutral: "bg-white border-border",
  brand: "bg-brand border-brand text-white",
  pending: "bg-sun-tint border-sun-tint",
  info: "bg-info-tint border-info-tint",
  success: "bg-success-tint border-success-tint",
};

const LABEL: Record<StatTone, string> = {
  neutral: "text-muted",
  brand: "text-white/75",
  pending: "text-warn",
  info: "text-info",
  success: "text-success-ink",
};

const VALUE: Record<StatTone, string> = {
  neutral: "text-ink",
  brand: "text-sun",
  pending: "text-ink",
  info: "text-ink",
  success: "text-ink",
};

/** Long values step down in size so they stay on one line. */
export function valueSizeClass(text: string): string {
  const n = text.length;
  if (n > 13) return "text-[16px] 2xl:text-[20px]";
  if (n > 11) return "text-[18px] 2xl:text-[22px]";
  if (n > 8) return "text-[20px] 2xl:text-[24px]";
  return "text-[28px]";
}

export interface StatCardProps {
  label: string;
  value: string | number | null;
  tone?: StatTone;
  hint?: ReactNode;
  /** Shown instead of the value when it is null and not loading. */
  restricted?: string;
  loading?: boolean;
  icon?: ReactNode;
  testId?: string;
}

export function StatCard({ label, value, tone = "neutral", hint, restricted, loading = false, icon, testId }: StatCardProps) {
  let body: ReactNode;
  if (value !== null) {
    const text = String(value);
    body = (
      <span
        className={`font-display leading-tight font-bold ${VALUE[tone]} ${valueSizeClass(text)}`}
        data-testid={testId && `${testId}-value`}
      >
        {text}
      </span>
    );
  } else if (loading) {
    body = <span aria-hidden="true" className="animate-pulse block h-7 w-24 rounded-lg bg-current/10" />;
  } else {
    body = (
      <span className="text-[14px] font-semibold opacity-80" data-testid={testId && `${testId}-restricted`}>
        {restricted ?? "—"}
      </span>
    );
  }
  return (
    <section
      className={`flex min-h-[112px] flex-col gap-2 rounded-card border p-4 shadow-card ${CARD[tone]}`}
      data-testid={testId}
      aria-busy={value === null && loading ? true : undefined}
    >
      <header className={`flex items-center justify-between gap-2 text-[13px] font-semibold ${LABEL[tone]}`}>
        <span>{label}</span>
        {icon}
      </header>
      <div className="flex-1">{body}</div>
      {hint !== undefined && <p className={`text-[12.5px] ${LABEL[tone]}`}>{hint}</p>}
    </section>
  );
}
