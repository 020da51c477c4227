// The menu's filters: the name search, the section and category choices, the
// availability and moderation switches, and the way back to all dishes.

import { SegmentedControl } from "../components/SegmentedControl";
import { translate } from "../i18n/translate";
import type { MenuLoad } from "../ipc";
import { DEFAULT_FILTERS, filtersChanged, type AvailabilityFilter, type MenuFilters, type ModerationFilter } from "./menuModel";

const AVAILABILITY: readonly AvailabilityFilter[] = ["all", "onSale", "soldOut", "inactive"];
const MODERATION: readonly ModerationFilter[] = ["all", "approved", "pending", "rejected"];

/** A filter's whole choice as its tooltip, for a name the narrowed list cuts short. */
function filterTitle(id: string, entries: readonly { id: string; name: string }[]): string | undefined {
  return entries.find((e) => e.id === id)?.name;
}

const filterLabel = (label: string) => `${label}: ${translate("menu.filter.all")}`;

export function MenuFilterBar({
  menu,
  filters,
  onChange,
}: {
  menu: MenuLoad;
  filters: MenuFilters;
  onChange: (filters: MenuFilters) => void;
}) {
  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="menu-filters">
      <div className="flex flex-wrap items-center gap-3">
        <input
          type="search"
          className="field min-h-10 max-w-[320px] min-w-[220px] flex-1"
          placeholder={translate("menu.search")}
          aria-label={translate("menu.search")}
          value={filters.query}
          onChange={(e) => onChange({ ...filters, query: e.target.value })}
          data-testid="menu-search"
        />
        <select
          className="field min-h-10 w-auto max-w-[240px] truncate"
          title={filterTitle(filters.sectionId, menu.sections)}
          aria-label={translate("menu.filter.section")}
          value={filters.sectionId}
          onChange={(e) => onChange({ ...filters, sectionId: e.target.value })}
          data-testid="menu-filter-section"
        >
          <option value="all">{filterLabel(translate("menu.filter.section"))}</option>
          <option value="none">{translate("menu.filter.noSection")}</option>
          {menu.sections.map((s) => (
            <option key={s.id} value={s.id}>
              {s.name}
            </option>
          ))}
        </select>
        <select
          className="field min-h-10 w-auto max-w-[240px] truncate"
          title={filterTitle(filters.globalCategoryId, menu.globalCategories)}
          aria-label={translate("menu.filter.category")}
          value={filters.globalCategoryId}
          onChange={(e) => onChange({ ...filters, globalCategoryId: e.target.value })}
          data-testid="menu-filter-category"
        >
          <option value="all">{filterLabel(translate("menu.filter.category"))}</option>
          {menu.globalCategories.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
        {filtersChanged(filters) && (
          <button type="button" className="text-[14px] font-semibold text-brand hover:underline" onClick={() => onChange(DEFAULT_FILTERS)}>
            {translate("menu.filter.clear")}
          </button>
        )}
      </div>
      <div className="flex flex-wrap items-center gap-x-5 gap-y-2">
        <SegmentedControl
          label={translate("menu.filter.availability")}
          value={filters.availability}
          onChange={(availability) => onChange({ ...filters, availability })}
          options={AVAILABILITY.map((value) => ({ value, label: translate(`menu.availability.${value}`) }))}
          testId="menu-filter-availability"
        />
        <SegmentedControl
          label={translate("menu.filter.moderation")}
          value={filters.moderation}
          onChange={(moderation) => onChange({ ...filters, moderation })}
          options={MODERATION.map((value) => ({ value, label: translate(`menu.moderationFilter.${value}`) }))}
          testId="menu-filter-moderation"
        />
      </div>
    </section>
  );
}
