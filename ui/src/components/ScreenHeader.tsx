import type { ReactNode } from "react";

/**
 * A section's head: its title and the sentence under it on the left, its
 * actions on the right; the actions move under the title as the window narrows.
 */
export function ScreenHeader({
  title,
  subtitle,
  actions,
  className = "",
}: {
  title: string;
  subtitle: string;
  actions?: ReactNode;
  /** Added to the header's own classes ("no-print", say). */
  className?: string;
}) {
  return (
    <header className={`flex flex-wrap items-end justify-between gap-4 ${className}`}>
      <div className="max-w-[720px]">
        <h1 className="font-display text-[22px] font-bold text-ink">{title}</h1>
        <p className="text-[14px] text-muted">{subtitle}</p>
      </div>
      {actions && <div className="flex flex-wrap gap-2">{actions}</div>}
    </header>
  );
}
