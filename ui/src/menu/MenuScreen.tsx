// The restaurant's menu: counters, filters, the dish cards (only those near the view are drawn)
// with their quick in-stock switch, bulk switching of the selection, and the ways into the
// editor, the sections and add-ons.

import { Suspense, useCallback, useMemo, useState } from "react";

import { Toast, type ToastTone } from "../components/Toast";
import { translate } from "../i18n/translate";
import { errorText, type MenuFood } from "../ipc";
import { AddOnsDialog } from "./addons/AddOnsDialog";
import { CardGrid } from "./CardGrid";
import { FoodCard } from "./FoodCard";
import { chunk } from "../lib/chunk";
import { MenuFilterBar } from "./MenuFilterBar";
import { countMenu, DEFAULT_FILTERS, foodCaption, matchesFilters, upsertFood, type MenuFilters } from "./menuModel";
import { BulkBar, MenuCounters, MenuHead, SelectAllLine } from "./MenuParts";
import { SectionsDialog } from "./SectionsDialog";
import { useAvailability } from "./useAvailability";
import { useMenuLoad } from "./useMenuLoad";

// The dish editor is a file of its own, read after the menu's.
const FoodEditor = chunk(() => import("./FoodEditor").then((m) => m.FoodEditor));
export const preloadFoodEditor = FoodEditor.preload;

type Open = { kind: "none" } | { kind: "editor"; food: MenuFood | null } | { kind: "addons"; food: MenuFood } | { kind: "sections" };
interface Notice {
  text: string;
  tone: ToastTone;
}

export function MenuScreen() {
  const { state, loadMenu, changeFoods } = useMenuLoad();
  const [filters, setFilters] = useState<MenuFilters>(DEFAULT_FILTERS);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [open, setOpen] = useState<Open>({ kind: "none" });
  const [notice, setNotice] = useState<Notice | null>(null);
  const dropNotice = useCallback(() => setNotice(null), []);
  const { busy, setAvailability } = useAvailability({
    changeFoods,
    notify: (text, tone) => setNotice({ text, tone }),
    onSwitched: () => setSelected(new Set()),
  });

  const menu = state.kind === "ready" ? state.value : null;
  const foods = useMemo(() => menu?.foods ?? [], [menu]);
  const shown = useMemo(() => foods.filter((f) => matchesFilters(f, filters)), [foods, filters]);
  const counts = useMemo(() => countMenu(foods), [foods]);
  const sectionName = useCallback((id: string) => menu?.sections.find((s) => s.id === id)?.name, [menu]);

  const allShownSelected = shown.length > 0 && shown.every((f) => selected.has(f.id));
  const toggleAll = () => setSelected(allShownSelected ? new Set() : new Set(shown.map((f) => f.id)));
  const select = (id: string, on: boolean) =>
    setSelected((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  return (
    <div className="flex flex-col gap-5" data-testid="menu-screen">
      <MenuHead
        ready={menu !== null}
        onRefresh={() => void loadMenu()}
        onSections={() => setOpen({ kind: "sections" })}
        onAdd={() => setOpen({ kind: "editor", food: null })}
      />

      {state.kind === "loading" && <p className="text-[15px] text-muted">{translate("menu.loading")}</p>}
      {state.kind === "error" && (
        <section role="alert" className="card flex flex-wrap items-center justify-between gap-4 p-5" data-testid="menu-error">
          <p className="font-semibold text-danger">{errorText(state.error)}</p>
          <button type="button" className="btn btn-ghost min-h-10" onClick={() => void loadMenu()}>
            {translate("menu.retry")}
          </button>
        </section>
      )}

      {menu && (
        <>
          <MenuCounters counts={counts} />

          <div className="sticky top-0 z-10 -mx-1 flex flex-col gap-3 bg-ivory px-1 pb-1">
            <MenuFilterBar menu={menu} filters={filters} onChange={setFilters} />
            {selected.size > 0 && (
              <BulkBar
                count={selected.size}
                onSoldOut={() => void setAvailability([...selected], false)}
                onOnSale={() => void setAvailability([...selected], true)}
                onClear={() => setSelected(new Set())}
              />
            )}
          </div>

          <SelectAllLine
            checked={allShownSelected}
            disabled={shown.length === 0}
            shown={shown.length}
            total={foods.length}
            onToggle={toggleAll}
          />

          {foods.length === 0 ? (
            <p className="card p-6 text-center text-muted" data-testid="menu-empty">
              {translate("menu.empty")}
            </p>
          ) : shown.length === 0 ? (
            <p className="card p-6 text-center text-muted" data-testid="menu-nomatch">
              {translate("menu.noMatch")}
            </p>
          ) : (
            <CardGrid
              items={shown}
              keyOf={(food) => food.id}
              testId="menu-grid"
              render={(food) => (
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
              )}
            />
          )}
        </>
      )}

      {open.kind === "editor" && menu && (
        <Suspense fallback={null}>
          <FoodEditor.Component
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
        </Suspense>
      )}
      {open.kind === "addons" && <AddOnsDialog food={open.food} onClose={() => setOpen({ kind: "none" })} />}
      {open.kind === "sections" && menu && (
        <SectionsDialog sections={menu.sections} onChanged={loadMenu} onClose={() => setOpen({ kind: "none" })} />
      )}
      {notice && <Toast message={notice.text} tone={notice.tone} onDone={dropNotice} />}
    </div>
  );
}
