// The restaurant's menu: counters, filters, the dish cards with their quick in-stock switch,
// bulk switching of the selection, and the ways into the editor, the sections and add-ons.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { RefreshIcon } from "../components/icons";
import { SegmentedControl } from "../components/SegmentedControl";
import { Toast, type ToastTone } from "../components/Toast";
import { translate } from "../i18n/translate";
import { commandApi, errorText, type ApiError } from "../ipc";
import { useApiErrorHandler } from "../session/SessionProvider";
import { AddOnsDialog } from "./addons/AddOnsDialog";
import { FoodCard } from "./FoodCard";
import { FoodEditor } from "./FoodEditor";
import {
  DEFAULT_FILTERS,
  countMenu,
  filtersChanged,
  foodCaption,
  matchesFilters,
  upsertFood,
  type AvailabilityFilter,
  type MenuCounts,
  type MenuFilters,
  type ModerationFilter,
} from "./menuModel";
import { SectionsDialog } from "./SectionsDialog";
import type { MenuFood, MenuLoad } from "../ipc";

type Load = { phase: "loading" } | { phase: "ready"; menu: MenuLoad } | { phase: "error"; error: ApiError };
type Open = { kind: "none" } | { kind: "editor"; food: MenuFood | null } | { kind: "addons"; food: MenuFood } | { kind: "sections" };
interface Notice {
  text: string;
  tone: ToastTone;
}

const COUNTERS: readonly { key: keyof MenuCounts; tone: string }[] = [
  { key: "total", tone: "" },
  { key: "onSale", tone: "" },
  { key: "soldOut", tone: "text-warn" },
  { key: "pending", tone: "text-info" },
  { key: "rejected", tone: "text-danger" },
];

const AVAILABILITY: readonly AvailabilityFilter[] = ["all", "onSale", "soldOut", "inactive"];
const MODERATION: readonly ModerationFilter[] = ["all", "approved", "pending", "rejected"];

/** A filter's whole choice as its tooltip, for a name the narrowed list cuts short. */
function filterTitle(id: string, entries: readonly { id: string; name: string }[]): string | undefined {
  return entries.find((e) => e.id === id)?.name;
}

export function MenuScreen() {
  const handleError = useApiErrorHandler();
  const [load, setLoad] = useState<Load>({ phase: "loading" });
  const [filters, setFilters] = useState<MenuFilters>(DEFAULT_FILTERS);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());
  const inFlight = useRef(new Set<string>());
  const [open, setOpen] = useState<Open>({ kind: "none" });
  const [notice, setNotice] = useState<Notice | null>(null);
  // Only the answer of the newest load is applied: an older one would bring back what the
  // switches and the editor have changed since.
  const loads = useRef(0);
  const dropNotice = useCallback(() => setNotice(null), []);

  const loadMenu = useCallback((): Promise<void> => {
    const mine = ++loads.current;
    return commandApi.menuLoad().then(
      (menu) => {
        if (mine === loads.current) setLoad({ phase: "ready", menu });
      },
      (failure: unknown) => {
        const error = handleError(failure);
        if (mine === loads.current) setLoad({ phase: "error", error });
      },
    );
  }, [handleError]);

  useEffect(() => {
    void loadMenu();
    return () => {
      loads.current += 1;
    };
  }, [loadMenu]);

  const menu = load.phase === "ready" ? load.menu : null;
  const foods = useMemo(() => menu?.foods ?? [], [menu]);
  const shown = useMemo(() => foods.filter((f) => matchesFilters(f, filters)), [foods, filters]);
  const counts = useMemo(() => countMenu(foods), [foods]);
  const sectionName = useCallback((id: string) => menu?.sections.find((s) => s.id === id)?.name, [menu]);

  // Every answer changes the list of the load it belongs to; a newer load started meanwhile wins.
  const changeFoods = (change: (foods: MenuFood[]) => MenuFood[]) =>
    setLoad((current) => (current.phase === "ready" ? { ...current, menu: { ...current.menu, foods: change(current.menu.foods) } } : current));

  const setAvailability = async (ids: readonly string[], target: boolean, single?: string) => {
    const sent = ids.filter((id) => !inFlight.current.has(id));
    if (sent.length === 0) return;
    for (const id of sent) inFlight.current.add(id);
    setBusy((b) => new Set([...b, ...sent]));
    try {
      const answered = await commandApi.menuSetAvailability(sent, target);
      const wanted = new Set(sent);
      changeFoods((list) => answered.filter((f) => wanted.has(f.id)).reduce(upsertFood, list));
      setNotice({
        tone: "success",
        text:
          single !== undefined
            ? translate("menu.quick.done", { name: single, state: translate(target ? "menu.state.available" : "menu.state.soldOut") })
            : translate("menu.bulk.done", { count: sent.length }),
      });
      setSelected(new Set());
    } catch (failure) {
      const text = errorText(handleError(failure));
      setNotice({ tone: "danger", text: single !== undefined ? translate("menu.quick.failed", { name: single, error: text }) : text });
    } finally {
      for (const id of sent) inFlight.current.delete(id);
      setBusy((b) => new Set([...b].filter((id) => !sent.includes(id))));
    }
  };

  const allShownSelected = shown.length > 0 && shown.every((f) => selected.has(f.id));
  const toggleAll = () => setSelected(allShownSelected ? new Set() : new Set(shown.map((f) => f.id)));
  const select = (id: string, on: boolean) =>
    setSelected((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  const filterLabel = (label: string) => `${label}: ${translate("menu.filter.all")}`;

  return (
    <div className="flex flex-col gap-5" data-testid="menu-screen">
      <header className="flex flex-wrap items-end justify-between gap-4">
        <div className="max-w-[640px]">
          <h1 className="font-display text-[22px] font-bold text-ink">{translate("menu.title")}</h1>
          <p className="text-[14px] text-muted">{translate("menu.subtitle")}</p>
        </div>
        <div className="flex flex-wrap gap-2">
          <button type="button" className="btn btn-ghost min-h-10" onClick={() => void loadMenu()} data-testid="menu-refresh">
            <RefreshIcon size={17} />
            {translate("menu.refresh")}
          </button>
          <button
            type="button"
            className="btn btn-ghost min-h-10"
            disabled={!menu}
            onClick={() => setOpen({ kind: "sections" })}
            data-testid="menu-sections"
          >
            {translate("menu.sections")}
          </button>
          <button
            type="button"
            className="btn btn-cta min-h-10"
            disabled={!menu}
            onClick={() => setOpen({ kind: "editor", food: null })}
            data-testid="menu-add"
          >
            <span aria-hidden="true" className="text-[18px] leading-none">+</span>
            {translate("menu.add")}
          </button>
        </div>
      </header>

      {load.phase === "loading" && <p className="text-[15px] text-muted">{translate("menu.loading")}</p>}
      {load.phase === "error" && (
        <section role="alert" className="card flex flex-wrap items-center justify-between gap-4 p-5" data-testid="menu-error">
          <p className="font-semibold text-danger">{errorText(load.error)}</p>
          <button type="button" className="btn btn-ghost min-h-10" onClick={() => void loadMenu()}>
            {translate("menu.retry")}
          </button>
        </section>
      )}

      {menu && (
        <>
          <div className="grid grid-cols-[repeat(auto-fit,minmax(150px,1fr))] gap-3" data-testid="menu-counts">
            {COUNTERS.map(({ key, tone }) => (
              <div key={key} className="card px-4 py-3" data-testid={`count-${key}`}>
                <p className="text-[12.5px] font-semibold text-muted">{translate(`menu.count.${key}`)}</p>
                <p className={`font-display text-[22px] font-bold ${counts[key] > 0 && tone ? tone : "text-ink"}`}>
                  {counts[key]}
                </p>
              </div>
            ))}
          </div>

          <div className="sticky top-0 z-10 -mx-1 flex flex-col gap-3 bg-ivory px-1 pb-1">
            <section className="card flex flex-col gap-3 p-4" data-testid="menu-filters">
              <div className="flex flex-wrap items-center gap-3">
                <input
                  type="search"
                  className="field min-h-10 max-w-[320px] min-w-[220px] flex-1"
                  placeholder={translate("menu.search")}
                  aria-label={translate("menu.search")}
                  value={filters.query}
                  onChange={(e) => setFilters({ ...filters, query: e.target.value })}
                  data-testid="menu-search"
                />
                <select
                  className="field min-h-10 w-auto max-w-[240px] truncate"
                  title={filterTitle(filters.sectionId, menu.sections)}
                  aria-label={translate("menu.filter.section")}
                  value={filters.sectionId}
                  onChange={(e) => setFilters({ ...filters, sectionId: e.target.value })}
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
                  onChange={(e) => setFilters({ ...filters, globalCategoryId: e.target.value })}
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
                  <button type="button" className="text-[14px] font-semibold text-brand hover:underline" onClick={() => setFilters(DEFAULT_FILTERS)}>
                    {translate("menu.filter.clear")}
                  </button>
                )}
              </div>
              <div className="flex flex-wrap items-center gap-x-5 gap-y-2">
                <SegmentedControl
                  label={translate("menu.filter.availability")}
                  value={filters.availability}
                  onChange={(availability) => setFilters({ ...filters, availability })}
                  options={AVAILABILITY.map((value) => ({ value, label: translate(`menu.availability.${value}`) }))}
                  testId="menu-filter-availability"
                />
                <SegmentedControl
                  label={translate("menu.filter.moderation")}
                  value={filters.moderation}
                  onChange={(moderation) => setFilters({ ...filters, moderation })}
                  options={MODERATION.map((value) => ({ value, label: translate(`menu.moderationFilter.${value}`) }))}
                  testId="menu-filter-moderation"
                />
              </div>
            </section>

            {selected.size > 0 && (
              <section className="flex flex-wrap items-center gap-3 rounded-control bg-brand px-4 py-2.5 text-white" data-testid="menu-bulk">
                <span className="font-semibold">{translate("menu.bulk.selected", { count: selected.size })}</span>
                <button type="button" className="btn min-h-9 bg-warn-tint px-3 text-[14px] text-warn" onClick={() => void setAvailability([...selected], false)} data-testid="bulk-soldout">
                  {translate("menu.bulk.soldOut")}
                </button>
                <button type="button" className="btn min-h-9 bg-success px-3 text-[14px] text-white" onClick={() => void setAvailability([...selected], true)} data-testid="bulk-onsale">
                  {translate("menu.bulk.onSale")}
                </button>
                <button type="button" className="ml-auto text-[14px] font-semibold text-white/85 hover:text-white" onClick={() => setSelected(new Set())}>
                  {translate("menu.bulk.clear")}
                </button>
              </section>
            )}
          </div>

          <div className="flex items-center justify-between gap-3 text-[14px] text-muted">
            <label className="flex items-center gap-2 font-semibold text-ink-soft">
              <input
                type="checkbox"
                className="size-4 accent-brand"
                checked={allShownSelected}
                disabled={shown.length === 0}
                onChange={toggleAll}
                data-testid="menu-select-all"
              />
              {translate("menu.selectAll")}
            </label>
            <span data-testid="menu-shown">{translate("menu.shown", { shown: shown.length, total: foods.length })}</span>
          </div>

          {foods.length === 0 ? (
            <p className="card p-6 text-center text-muted" data-testid="menu-empty">
              {translate("menu.empty")}
            </p>
          ) : shown.length === 0 ? (
            <p className="card p-6 text-center text-muted" data-testid="menu-nomatch">
              {translate("menu.noMatch")}
            </p>
          ) : (
            <div className="grid grid-cols-[repeat(auto-fill,minmax(260px,1fr))] gap-4" data-testid="menu-grid">
              {shown.map((food) => (
                <FoodCard
                  key={food.id}
                  food={food}
                  caption={foodCaption(food, sectionName)}
                  selected={selected.has(food.id)}
                  busy={busy.has(food.id)}
                  onSelect={(on) => select(food.id, on)}
                  onToggleAvailability={() => void setAvailability([food.id], !food.isAvailable, food.name)}
                  onEdit={() => setOpen({ kind: "editor", food })}
                  onAddOns={() => setOpen({ kind: "addons", food })}
                />
              ))}
            </div>
          )}
        </>
      )}

      {open.kind === "editor" && menu && (
        <FoodEditor
          food={open.food}
          sections={menu.sections}
          categories={menu.globalCategories}
          onSaved={(food, text) => {
            changeFoods((list) => upsertFood(list, food));
            setOpen({ kind: "none" });
            setNotice({ tone: "success", text });
          }}
          onDeleted={(id, text) => {
            changeFoods((list) => list.filter((f) => f.id !== id));
            setOpen({ kind: "none" });
            setNotice({ tone: "success", text });
          }}
          onClose={() => setOpen({ kind: "none" })}
        />
      )}
      {open.kind === "addons" && <AddOnsDialog food={open.food} onClose={() => setOpen({ kind: "none" })} />}
      {open.kind === "sections" && menu && (
        <SectionsDialog sections={menu.sections} onChanged={loadMenu} onClose={() => setOpen({ kind: "none" })} />
      )}
      {notice && <Toast message={notice.text} tone={notice.tone} onDone={dropNotice} />}
    </div>
  );
}
