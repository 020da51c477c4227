// The restaurant's own menu sections: create, rename, show or hide, delete and reorder, one
// change at a time; the menu is loaded afresh after each.

import { useId, useState, type FormEvent } from "react";

import { Dialog } from "../components/Dialog";
import { translate } from "../i18n/translate";
import { commandApi, errorText } from "../ipc";
import { nameWith } from "../lib/nameWith";
import { useOneAtATime } from "../lib/useOneAtATime";
import { useApiErrorHandler } from "../session/SessionProvider";
import type { MenuSection } from "../ipc";

export interface SectionsDialogProps {
  sections: readonly MenuSection[];
  onChanged: () => Promise<void>;
  onClose: () => void;
}

export const SECTION_NAME_MAX = 60;

/** By their place, ties by name in the reader's language. */
export function sortSections(sections: readonly MenuSection[]): MenuSection[] {
  return sections.slice().sort((a, b) => a.sortOrder - b.sortOrder || a.name.localeCompare(b.name));
}

function Arrow({ path }: { path: string }) {
  return (
    <svg
      width={18}
      height={18}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.8}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d={path} />
    </svg>
  );
}

const ROW_BUTTON = "rounded-lg px-2.5 py-1.5 text-[13px] font-semibold text-brand hover:not-disabled:bg-brand-tint disabled:opacity-40";

export function SectionsDialog({ sections, onChanged, onClose }: SectionsDialogProps) {
  const handleError = useApiErrorHandler();
  const [name, setName] = useState("");
  const ids = useId();
  const [error, setError] = useState<string | null>(null);
  const [renaming, setRenaming] = useState<{ id: string; name: string } | null>(null);
  const one = useOneAtATime();
  const { busy } = one;
  const rows = sortSections(sections);

  /** Runs one change and then loads the menu afresh; `taken` follows when the platform took it. */
  const run = (change: () => Promise<unknown>, taken: () => void = () => {}) => {
    const started = one.run(() => change().then(onChanged), {
      done: taken,
      failed: (failure) => setError(errorText(handleError(failure))),
    });
    if (started) setError(null);
  };

  const create = (e: FormEvent) => {
    e.preventDefault();
    const trimmed = name.trim();
    if (!trimmed) return;
    run(
      () => commandApi.menuSectionCreate(trimmed),
      () => setName(""),
    );
  };

  const rename = (e: FormEvent, section: MenuSection) => {
    e.preventDefault();
    const trimmed = (renaming?.name ?? "").trim();
    if (!trimmed || trimmed === section.name) {
      setRenaming(null);
      return;
    }
    run(
      () => commandApi.menuSectionUpdate(section.id, { name: trimmed }),
      () => setRenaming(null),
    );
  };

  const move = (index: number, by: -1 | 1) => {
    const ids = rows.map((s) => s.id);
    const other = index + by;
    [ids[index], ids[other]] = [ids[other] as string, ids[index] as string];
    run(() => commandApi.menuSectionsOrder(ids));
  };

  return (
    <Dialog title={translate("sections.title")} onClose={onClose} busy={busy} width={720} testId="sections-dialog">
      <div className="flex flex-col gap-4">
        <p className="text-[13.5px] text-muted">{translate("sections.hint")}</p>
        <form className="flex gap-2" onSubmit={create}>
          <input
            className="field min-h-10 flex-1"
            placeholder={translate("sections.newName")}
            aria-label={translate("sections.newName")}
            maxLength={SECTION_NAME_MAX}
            value={name}
            onChange={(e) => setName(e.target.value)}
            data-testid="section-name"
          />
          <button type="submit" className="btn btn-cta min-h-10" disabled={busy || !name.trim()} data-testid="section-add">
            {translate("sections.add")}
          </button>
        </form>
        {error && (
          <p
            role="alert"
            className="rounded-control bg-danger-tint px-4 py-3 text-[14px] font-semibold text-danger"
            data-testid="sections-error"
          >
            {error}
          </p>
        )}
        {rows.length === 0 ? (
          <p className="text-muted">{translate("sections.empty")}</p>
        ) : (
          <ul className="flex flex-col divide-y divide-border rounded-control border border-border">
            {rows.map((section, index) => {
              const id = `${ids}${index}`;
              const named = (what: string) => nameWith(`${id}${what}`, `${id}name`);
              return (
                <li key={section.id} className="flex flex-wrap items-center gap-2 px-3 py-2.5" data-testid="section-row">
                  {renaming?.id === section.id ? (
                    <form className="flex flex-1 gap-2" onSubmit={(e) => rename(e, section)}>
                      <input
                        className="field min-h-9 flex-1"
                        aria-label={translate("sections.rename")}
                        maxLength={SECTION_NAME_MAX}
                        autoFocus
                        value={renaming.name}
                        onChange={(e) => setRenaming({ id: section.id, name: e.target.value })}
                      />
                      <button type="submit" className="btn btn-ghost min-h-9 px-3" disabled={busy}>
                        OK
                      </button>
                    </form>
                  ) : (
                    <div className="min-w-[200px] flex-1">
                      <p
                        id={`${id}name`}
                        className={`font-semibold break-words ${section.isActive ? "text-ink" : "text-muted line-through"}`}
                      >
                        {section.name}
                      </p>
                      <p className="text-[12.5px] text-muted">
                        {translate("sections.count", { count: section.foodCount ?? 0 })}
                        {!section.isActive && ` · ${translate("sections.hidden")}`}
                      </p>
                    </div>
                  )}
                  <div className="ml-auto flex shrink-0 items-center gap-0.5">
                    <button
                      type="button"
                      className={ROW_BUTTON}
                      title={translate("sections.up")}
                      aria-label={translate("sections.up")}
                      disabled={busy || index === 0}
                      onClick={() => move(index, -1)}
                    >
                      <Arrow path="M12 19V5M6 11l6-6 6 6" />
                    </button>
                    <button
                      type="button"
                      className={ROW_BUTTON}
                      title={translate("sections.down")}
                      aria-label={translate("sections.down")}
                      disabled={busy || index === rows.length - 1}
                      onClick={() => move(index, 1)}
                    >
                      <Arrow path="M12 5v14M6 13l6 6 6-6" />
                    </button>
                    <button
                      type="button"
                      className={ROW_BUTTON}
                      disabled={busy}
                      onClick={() => setRenaming({ id: section.id, name: section.name })}
                      {...named("rename")}
                    >
                      {translate("sections.rename")}
                    </button>
                    <button
                      type="button"
                      className={ROW_BUTTON}
                      disabled={busy}
                      onClick={() => run(() => commandApi.menuSectionUpdate(section.id, { isActive: !section.isActive }))}
                      {...named("shown")}
                    >
                      {translate(section.isActive ? "sections.hide" : "sections.show")}
                    </button>
                    <button
                      type="button"
                      className={`${ROW_BUTTON} text-danger hover:not-disabled:bg-danger-tint`}
                      disabled={busy}
                      onClick={() => run(() => commandApi.menuSectionDelete(section.id))}
                      data-testid="section-delete"
                      {...named("delete")}
                    >
                      {translate("sections.delete")}
                    </button>
                  </div>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </Dialog>
  );
}
