// The building blocks of the report's tabs: a titled section that is never
// split across printed pages, and a table of fixed layout whose cells keep to
// one line (on paper a stack of rows, none cut at a page's end).

import type { CSSProperties, ReactNode } from "react";

export function ReportSection({ title, hint, children, testId }: { title: string; hint?: string; children: ReactNode; testId?: string }) {
  return (
    <section className="card flex flex-col gap-3 p-5 print:break-inside-avoid" data-testid={testId}>
      <header>
        <h2 className="font-display text-[16px] font-semibold text-ink">{title}</h2>
        {hint && <p className="mt-1 text-[13px] text-muted">{hint}</p>}
      </header>
      {children}
    </section>
  );
}

export interface ReportColumn {
  /** The header text; a table whose columns have none has no header row. */
  label?: string;
  align?: "left" | "right";
  /** A fixed width ("30%", "120px"); the others share the rest. */
  width?: string;
}

/** A cell with a tooltip or a colour of its own (its class stands in place of the table's ink). */
export interface ReportCell {
  text: ReactNode;
  title?: string;
  className?: string;
}

type Cell = ReactNode | ReportCell;

function isCell(value: Cell): value is ReportCell {
  return typeof value === "object" && value !== null && "text" in value;
}

export function ReportTable({
  columns,
  rows,
  testId,
}: {
  columns: readonly ReportColumn[];
  rows: readonly (readonly Cell[])[];
  testId?: string;
}) {
  const align = (i: number) => (columns[i]?.align === "right" ? "text-right" : "text-left");
  const headed = columns.some((c) => c.label);
  // The columns once more for paper, where each row lays out its own cells (index.css).
  const printColumns = { "--report-columns": columns.map((c) => c.width ?? "1fr").join(" ") } as CSSProperties;
  return (
    <table className="w-full table-fixed border-collapse text-[13.5px] tabular-nums" style={printColumns} data-testid={testId}>
      <colgroup>
        {columns.map((c, i) => (
          <col key={i} style={c.width ? { width: c.width } : undefined} />
        ))}
      </colgroup>
      {headed && (
        <thead>
          <tr className="border-b border-border text-[12px] font-semibold text-muted">
            {columns.map((c, i) => (
              <th key={i} scope="col" className={`truncate px-2 py-2 font-semibold ${align(i)}`}>
                {c.label}
              </th>
            ))}
          </tr>
        </thead>
      )}
      <tbody>
        {rows.map((row, r) => (
          <tr key={r} className="border-b border-border/70 last:border-b-0">
            {row.map((cell, i) => {
              const c = isCell(cell) ? cell : { text: cell };
              return (
                <td key={i} title={c.title} className={`truncate px-2 py-2 ${align(i)} ${c.className ?? "text-ink"}`}>
                  {c.text}
                </td>
              );
            })}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
