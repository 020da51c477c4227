// One dish of the menu screen: photo, sale and moderation state, price, preparation time, the
// quick in-stock switch and the ways into the editor and the add-ons.

import { useId } from "react";
import { Chip } from "../components/Chip";
import { translate } from "../i18n/translate";
import { formatMoney } from "../lib/format";
import { nameWith } from "../lib/nameWith";
import { FoodImage } from "./FoodImage";
import { MODERATION_BADGE, SALE_BADGE, moderationState, proposedPrice, rejectionReason, saleState } from "./menuModel";
import type { MenuFood } from "../ipc";

export interface FoodCardProps {
  food: MenuFood;
  caption: string | null;
  selected: boolean;
  busy: boolean;
  onSelect: (selected: boolean) => void;
  onToggleAvailability: () => void;
  onEdit: () => void;
  onAddOns: () => void;
}

function ClockIcon() {
  return (
    <svg
      width={14}
      height={14}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      aria-hidden="true"
      focusable="false"
    >
      <circle cx="12" cy="12" r="9" />
      <path d="M12 7v5l3 2" />
    </svg>
  );
}

export function FoodCard({ food, caption, selected, busy, onSelect, onToggleAvailability, onEdit, onAddOns }: FoodCardProps) {
  const sale = SALE_BADGE[saleState(food)];
  const moderation = moderationState(food);
  const reason = rejectionReason(food);
  const proposed = proposedPrice(food);
  const dimmed = !food.isAvailable;
  const id = useId();
  const nameId = `${id}name`;
  return (
    <article
      className="card flex flex-col overflow-hidden"
      data-testid="food-card"
      data-food-id={food.id}
      data-available={String(food.isAvailable)}
    >
      {/* A dish that ran out is told by its photo, greyed and shaded; its text and buttons keep their contrast. */}
      <div className="relative aspect-[4/3] w-full">
        <FoodImage src={food.image} alt={food.name} lazy className={`h-full w-full ${dimmed ? "grayscale" : ""}`} />
        {dimmed && <div className="pointer-events-none absolute inset-0 bg-brand-deep/35" aria-hidden="true" />}
        <label className="absolute top-2.5 left-2.5 flex size-8 cursor-pointer items-center justify-center rounded-lg bg-white/90 shadow-card">
          <input
            type="checkbox"
            className="size-4 accent-brand"
            checked={selected}
            title={translate("menu.select", { name: food.name })}
            aria-label={translate("menu.select", { name: food.name })}
            onChange={(e) => onSelect(e.target.checked)}
          />
        </label>
        <span className="absolute top-2.5 right-2.5">
          <Chip tone={sale.tone} testId="sale-badge">
            {translate(sale.key)}
          </Chip>
        </span>
      </div>

      <div className="flex flex-1 flex-col gap-2 p-4">
        <div>
          <button
            type="button"
            onClick={onEdit}
            className="text-left font-display text-[15px] leading-snug font-semibold text-ink hover:text-brand"
            id={nameId}
            data-testid="food-card-name"
          >
            {food.name}
          </button>
          {caption && <p className="text-[12.5px] text-muted">{caption}</p>}
        </div>
        {food.description && <p className="line-clamp-2 text-[13px] text-ink-soft">{food.description}</p>}
        {moderation !== "approved" && (
          <div className="flex flex-col gap-1">
            <span>
              <Chip tone={MODERATION_BADGE[moderation].tone} testId="moderation-badge">
                {translate(MODERATION_BADGE[moderation].key)}
              </Chip>
            </span>
            {reason && (
              <p className="text-[12.5px] text-danger" data-testid="rejection-reason">
                {translate("menu.reason", { reason })}
              </p>
            )}
          </div>
        )}
        <div className="mt-auto flex flex-wrap items-center gap-x-3 gap-y-1 pt-1">
          <span className="font-display text-[16px] font-bold text-brand" data-testid="food-card-price">
            {formatMoney(food.price)}
          </span>
          {proposed !== null && (
            <span className="text-[13px] font-semibold text-info" data-testid="proposed-price">
              → {formatMoney(proposed)}
            </span>
          )}
          {food.preparationTimeMinutes ? (
            <span
              className="ml-auto inline-flex items-center gap-1 rounded-chip bg-cream px-2 py-0.5 text-[12px] font-semibold text-ink-soft"
              data-testid="food-card-prep"
            >
              <ClockIcon />
              {translate("menu.minutes", { minutes: food.preparationTimeMinutes })}
            </span>
          ) : null}
        </div>
        <button
          type="button"
          disabled={busy}
          onClick={onToggleAvailability}
          data-testid="availability-toggle"
          {...nameWith(`${id}availability`, nameId)}
          className={`btn min-h-10 w-full text-[14px] ${
            food.isAvailable
              ? "bg-warn-tint text-warn hover:not-disabled:bg-sun-tint"
              : "bg-success text-white hover:not-disabled:bg-success-ink"
          }`}
        >
          {busy && <span aria-hidden="true" className="size-3.5 animate-spin rounded-full border-2 border-current border-t-transparent" />}
          {translate(busy ? "menu.quick.busy" : food.isAvailable ? "menu.quick.toSoldOut" : "menu.quick.toOnSale")}
        </button>
        <div className="flex items-center justify-between gap-2 text-[13.5px] font-semibold">
          <button
            type="button"
            className="text-brand hover:underline"
            onClick={onEdit}
            data-testid="food-edit"
            {...nameWith(`${id}edit`, nameId)}
          >
            {translate("menu.edit")}
          </button>
          <button
            type="button"
            className="text-brand-ink hover:underline"
            onClick={onAddOns}
            data-testid="food-addons"
            {...nameWith(`${id}addons`, nameId)}
          >
            {translate("addons.open")}
          </button>
        </div>
      </div>
    </article>
  );
}
