// The draft of a dish's add-ons: groups with their options, titles, prices, the required box
// and the one option picked beforehand.

import { useState } from "react";

import { translate } from "../../i18n/translate";
import { MAX_GROUPS, MAX_OPTIONS, TITLE_MAX, draftEdits, parsePriceInput, priceFieldText } from "./addonsModel";
import type { AddOnConfig } from "../../ipc";

export interface DraftEditorProps {
  draft: AddOnConfig;
  onChange: (draft: AddOnConfig) => void;
  busy: boolean;
}

const SMALL =
  "grid size-8 place-items-center rounded-lg text-[14px] font-bold text-brand hover:not-disabled:bg-brand-tint disabled:opacity-35";

/**
 * An option's price: the field keeps the text as typed, so a minus, a comma or a letter stays in
 * sight (and in the draft, where the check refuses it) instead of being read as another price.
 */
function PriceField({ price, onChange }: { price: number; onChange: (price: number) => void }) {
  const [typed, setTyped] = useState({ text: priceFieldText(price), price });
  // The price changed from outside (the option moved or was removed): show the new one.
  if (!Object.is(typed.price, price)) setTyped({ text: priceFieldText(price), price });
  return (
    <input
      className="field min-h-9 w-28 text-right"
      inputMode="numeric"
      aria-label={translate("addons.optionPrice")}
      placeholder="0"
      value={typed.text}
      onChange={(e) => {
        const next = parsePriceInput(e.target.value);
        setTyped({ text: e.target.value, price: next });
        onChange(next);
      }}
      data-testid="addons-option-price"
    />
  );
}

export function DraftEditor({ draft, onChange, busy }: DraftEditorProps) {
  const groups = draft.groups;
  return (
    <section className="flex flex-col gap-4" data-testid="addons-draft">
      <p className="rounded-control bg-sun-tint px-4 py-3 text-[13.5px] text-warn">{translate("addons.draftNote")}</p>
      {groups.map((group, gi) => {
        const groupKey = `${gi}`;
        const hasDefault = group.options.some((o) => o.isDefault);
        return (
          <fieldset key={groupKey} className="card flex flex-col gap-3 p-4" disabled={busy} data-testid="addons-draft-group">
            <legend className="sr-only">{translate("addons.group", { n: gi + 1 })}</legend>
            <div className="flex items-center gap-2">
              <input
                className="field min-h-10 flex-1"
                maxLength={TITLE_MAX}
                placeholder={translate("addons.groupTitle")}
                aria-label={translate("addons.groupTitle")}
                value={group.title}
                onChange={(e) => onChange(draftEdits.setGroupTitle(draft, gi, e.target.value))}
                data-testid="addons-group-title"
              />
              <button
                type="button"
                className={SMALL}
                title={translate("addons.up")}
                aria-label={translate("addons.up")}
                disabled={gi === 0}
                onClick={() => onChange(draftEdits.moveGroup(draft, gi, -1))}
              >
                ↑
              </button>
              <button
                type="button"
                className={SMALL}
                title={translate("addons.down")}
                aria-label={translate("addons.down")}
                disabled={gi === groups.length - 1}
                onClick={() => onChange(draftEdits.moveGroup(draft, gi, 1))}
              >
                ↓
              </button>
              <button
                type="button"
                className={`${SMALL} text-danger`}
                title={translate("addons.removeGroup")}
                aria-label={translate("addons.removeGroup")}
                onClick={() => onChange(draftEdits.removeGroup(draft, gi))}
              >
                ✕
              </button>
            </div>
            <label className="flex items-center gap-2 text-[14px] text-ink">
              <input
                type="checkbox"
                className="size-4 accent-brand"
                checked={group.isRequired}
                onChange={(e) => onChange(draftEdits.setRequired(draft, gi, e.target.checked))}
                data-testid="addons-group-required"
              />
              {translate("addons.required")}
            </label>
            <p className="-mt-2 text-[12.5px] text-muted">{translate(group.isRequired ? "addons.requiredHint" : "addons.optionalHint")}</p>
            <ul className="flex flex-col gap-2">
              {group.options.map((option, oi) => (
                <li
                  key={`${groupKey}-${oi}`}
                  className="flex flex-wrap items-center gap-2 rounded-control bg-cream px-3 py-2"
                  data-testid="addons-draft-option"
                >
                  <input
                    className="field min-h-9 min-w-[160px] flex-1"
                    maxLength={TITLE_MAX}
                    placeholder={translate("addons.optionTitle")}
                    aria-label={translate("addons.optionTitle")}
                    value={option.title}
                    onChange={(e) => onChange(draftEdits.setOptionTitle(draft, gi, oi, e.target.value))}
                    data-testid="addons-option-title"
                  />
                  <span className="flex items-center gap-1 text-[14px] text-ink-soft">
                    +
                    <PriceField price={option.priceDelta} onChange={(price) => onChange(draftEdits.setOptionPrice(draft, gi, oi, price))} />
                    so'm
                  </span>
                  <label className="flex items-center gap-1.5 text-[13px] text-ink-soft" title={translate("addons.defaultHint")}>
                    <input
                      type="radio"
                      name={`default-${gi}`}
                      className="size-4 accent-brand"
                      checked={option.isDefault}
                      onChange={() => onChange(draftEdits.setDefault(draft, gi, oi))}
                    />
                    {translate("addons.default")}
                  </label>
                  <span className="ml-auto flex">
                    <button
                      type="button"
                      className={SMALL}
                      title={translate("addons.up")}
                      aria-label={translate("addons.up")}
                      disabled={oi === 0}
                      onClick={() => onChange(draftEdits.moveOption(draft, gi, oi, -1))}
                    >
                      ↑
                    </button>
                    <button
                      type="button"
                      className={SMALL}
                      title={translate("addons.down")}
                      aria-label={translate("addons.down")}
                      disabled={oi === group.options.length - 1}
                      onClick={() => onChange(draftEdits.moveOption(draft, gi, oi, 1))}
                    >
                      ↓
                    </button>
                    <button
                      type="button"
                      className={`${SMALL} text-danger`}
                      title={translate("addons.removeOption")}
                      aria-label={translate("addons.removeOption")}
                      onClick={() => onChange(draftEdits.removeOption(draft, gi, oi))}
                    >
                      ✕
                    </button>
                  </span>
                </li>
              ))}
            </ul>
            <div className="flex flex-wrap items-center gap-3">
              <button
                type="button"
                className="btn btn-ghost min-h-9 px-3 text-[14px]"
                disabled={group.options.length >= MAX_OPTIONS}
                onClick={() => onChange(draftEdits.addOption(draft, gi))}
                data-testid="addons-add-option"
              >
                + {translate("addons.addOption")}
              </button>
              {hasDefault && (
                <button
                  type="button"
                  className="text-[13px] font-semibold text-brand hover:underline"
                  onClick={() => onChange(draftEdits.clearDefault(draft, gi))}
                >
                  {translate("addons.clearDefault")}
                </button>
              )}
            </div>
          </fieldset>
        );
      })}
      <button
        type="button"
        className="btn btn-ghost min-h-10 self-start"
        disabled={busy || groups.length >= MAX_GROUPS}
        onClick={() => onChange(draftEdits.addGroup(draft))}
        data-testid="addons-add-group"
      >
        + {translate("addons.addGroup")}
      </button>
    </section>
  );
}
