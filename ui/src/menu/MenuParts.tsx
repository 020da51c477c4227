// The menu screen's smaller parts: its head with the ways into the sections and
// a new dish, the counters, the bar of the selection, and the line that selects
// every shown dish.

import { RefreshIcon } from "../components/icons";
import { ScreenHeader } from "../components/ScreenHeader";
import { translate } from "../i18n/translate";
import type { MenuCounts } from "./menuModel";

const COUNTERS: readonly { key: keyof MenuCounts; tone: string }[] = [
  { key: "total", tone: "" },
  { key: "onSale", tone: "" },
  { key: "soldOut", tone: "text-warn" },
  { key: "pending", tone: "text-info" },
  { key: "rejected", tone: "text-danger" },
];

export function MenuHead({
  ready,
  onRefresh,
  onSections,
  onAdd,
}: {
  ready: boolean;
  onRefresh: () => void;
  onSections: () => void;
  onAdd: () => void;
}) {
  return (
    <ScreenHeader
      title={translate("menu.title")}
      subtitle={translate("menu.subtitle")}
      actions={
        <>
          <button type="button" className="btn btn-ghost min-h-10" onClick={onRefresh} data-testid="menu-refresh">
            <RefreshIcon size={17} />
            {translate("menu.refresh")}
          </button>
          <button type="button" className="btn btn-ghost min-h-10" disabled={!ready} onClick={onSections} data-testid="menu-sections">
            {translate("menu.sections")}
          </button>
          <button type="button" className="btn btn-cta min-h-10" disabled={!ready} onClick={onAdd} data-testid="menu-add">
            <span aria-hidden="true" className="text-[18px] leading-none">
              +
            </span>
            {translate("menu.add")}
          </button>
        </>
      }
    />
  );
}

export function MenuCounters({ counts }: { counts: MenuCounts }) {
  return (
    <div className="grid grid-cols-[repeat(auto-fit,minmax(150px,1fr))] gap-3" data-testid="menu-counts">
      {COUNTERS.map(({ key, tone }) => (
        <div key={key} className="card px-4 py-3" data-testid={`count-${key}`}>
          <p className="text-[12.5px] font-semibold text-muted">{translate(`menu.count.${key}`)}</p>
          <p className={`font-display text-[22px] font-bold ${counts[key] > 0 && tone ? tone : "text-ink"}`}>{counts[key]}</p>
        </div>
      ))}
    </div>
  );
}

export function BulkBar({
  count,
  onSoldOut,
  onOnSale,
  onClear,
}: {
  count: number;
  onSoldOut: () => void;
  onOnSale: () => void;
  onClear: () => void;
}) {
  return (
    <section
      className="dark-surface flex flex-wrap items-center gap-3 rounded-control bg-brand px-4 py-2.5 text-white"
      data-testid="menu-bulk"
    >
      <span className="font-semibold">{translate("menu.bulk.selected", { count })}</span>
      <button type="button" className="btn min-h-9 bg-warn-tint px-3 text-[14px] text-warn" onClick={onSoldOut} data-testid="bulk-soldout">
        {translate("menu.bulk.soldOut")}
      </button>
      <button type="button" className="btn min-h-9 bg-success px-3 text-[14px] text-white" onClick={onOnSale} data-testid="bulk-onsale">
        {translate("menu.bulk.onSale")}
      </button>
      <button type="button" className="ml-auto text-[14px] font-semibold text-white/85 hover:text-white" onClick={onClear}>
        {translate("menu.bulk.clear")}
      </button>
    </section>
  );
}

export function SelectAllLine({
  checked,
  disabled,
  shown,
  total,
  onToggle,
}: {
  checked: boolean;
  disabled: boolean;
  shown: number;
  total: number;
  onToggle: () => void;
}) {
  return (
    <div className="flex items-center justify-between gap-3 text-[14px] text-muted">
      <label className="flex items-center gap-2 font-semibold text-ink-soft">
        <input
          type="checkbox"
          className="size-4 accent-brand"
          checked={checked}
          disabled={disabled}
          onChange={onToggle}
          data-testid="menu-select-all"
        />
        {translate("menu.selectAll")}
      </label>
      <span data-testid="menu-shown">{translate("menu.shown", { shown, total })}</span>
    </div>
  );
}
