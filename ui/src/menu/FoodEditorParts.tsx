// The dish editor's parts: the notices above the fields, the photo with its
// picker, and the fields of the form.

import type { ReactNode } from "react";
import { translate } from "../i18n/translate";
import type { GlobalCategory, MenuFood, MenuSection } from "../ipc";
import { FoodImage } from "./FoodImage";
import {
  DESCRIPTION_MAX,
  NAME_MAX,
  NAME_TOO_LONG,
  nameAtLimit,
  typedMinutes,
  type CheckedField,
  type FieldErrors,
  type FoodForm,
} from "./foodEditorModel";
import { foodNotices, photoStatus, type Photo } from "./foodNotices";
import { ACCEPT_ATTRIBUTE } from "./prepareDishImage";
import type { PhotoUpload } from "./usePhotoUpload";

function Notice({ tone, testId, children }: { tone: "info" | "danger"; testId?: string; children: ReactNode }) {
  const colours = tone === "info" ? "bg-info-tint text-info" : "bg-danger-tint text-danger";
  return (
    <p className={`rounded-control px-4 py-3 text-[13.5px] leading-relaxed ${colours}`} data-testid={testId}>
      {children}
    </p>
  );
}

export function FoodNotices({ food }: { food: MenuFood | null }) {
  return (
    <>
      {foodNotices(food).map((n) => (
        <Notice key={n.text} tone={n.tone} {...(n.testId === undefined ? {} : { testId: n.testId })}>
          {n.text}
        </Notice>
      ))}
    </>
  );
}

export interface PhotoPickerProps {
  form: FoodForm;
  photo: Photo;
  picker: PhotoUpload["picker"];
  onPick: (file: File | undefined) => void;
  busy: boolean;
}

export function PhotoPicker({ form, photo, picker, onPick, busy }: PhotoPickerProps) {
  return (
    <div className="flex gap-4">
      <FoodImage
        src={photo.phase === "done" ? photo.preview : form.image}
        alt={form.name || translate("food.image")}
        className="size-28 shrink-0 rounded-control"
      />
      <div className="flex min-w-0 flex-col gap-1.5">
        <p className="font-semibold text-ink">{translate("food.image")}</p>
        <p className="text-[12.5px] text-muted">{translate("food.imageHint")}</p>
        <div>
          <button type="button" className="btn btn-ghost min-h-9 px-3 text-[14px]" disabled={busy} onClick={() => picker.current?.click()}>
            {translate(form.image ? "food.imageChange" : "food.imagePick")}
          </button>
          <input
            ref={picker}
            type="file"
            hidden
            accept={ACCEPT_ATTRIBUTE}
            onChange={(e) => onPick(e.target.files?.[0])}
            data-testid="food-image-input"
          />
        </div>
        <p
          aria-live="polite"
          className={`min-h-5 text-[13px] font-semibold ${photo.phase === "error" ? "text-danger" : "text-ink-soft"}`}
          data-testid="food-image-state"
        >
          {photoStatus(photo)}
        </p>
      </div>
    </div>
  );
}

interface FieldProps {
  id: string;
  label: string;
  hint?: string;
  error?: string | undefined;
  children: ReactNode;
}

function Field({ id, label, hint, error, children }: FieldProps) {
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={id} className="text-[13.5px] font-semibold text-ink-soft">
        {label}
      </label>
      {children}
      {error ? (
        <p id={`${id}-error`} className="text-[13px] font-semibold text-danger">
          {error}
        </p>
      ) : (
        hint && <p className="text-[12.5px] text-muted">{hint}</p>
      )}
    </div>
  );
}

export interface FoodFieldsProps {
  form: FoodForm;
  errors: FieldErrors;
  sections: readonly MenuSection[];
  categories: readonly GlobalCategory[];
  edit: <K extends keyof FoodForm>(key: K, value: FoodForm[K]) => void;
}

export function FoodFields({ form, errors, sections, categories, edit }: FoodFieldsProps) {
  const invalid = (field: CheckedField) =>
    errors[field] ? { "aria-invalid": true as const, "aria-describedby": `food-${field}-error` } : {};
  const offeredCategories = categories.filter((c) => c.isActive || c.id === form.foodCategoryId);
  return (
    <>
      <Field id="food-name" label={translate("food.name")} error={errors.name}>
        <input
          id="food-name"
          className="field"
          maxLength={NAME_MAX}
          autoFocus
          value={form.name}
          onChange={(e) => edit("name", e.target.value)}
          data-testid="food-name"
          {...invalid("name")}
        />
        {!errors.name && nameAtLimit(form.name) && (
          <p role="status" className="text-[12.5px] font-semibold text-warn" data-testid="food-name-limit">
            {NAME_TOO_LONG}
          </p>
        )}
      </Field>
      <Field
        id="food-description"
        label={translate("food.description")}
        hint={translate("food.descriptionHint")}
        error={errors.description}
      >
        <textarea
          id="food-description"
          className="field min-h-24 py-2.5"
          maxLength={DESCRIPTION_MAX}
          value={form.description}
          onChange={(e) => edit("description", e.target.value)}
          data-testid="food-description"
          {...invalid("description")}
        />
      </Field>
      <div className="grid grid-cols-2 gap-3">
        <Field id="food-price" label={translate("food.price")} error={errors.price}>
          <input
            id="food-price"
            className="field"
            inputMode="numeric"
            value={form.price}
            onChange={(e) => edit("price", e.target.value)}
            data-testid="food-price"
            {...invalid("price")}
          />
        </Field>
        <Field id="food-prep" label={translate("food.prep")} error={errors.preparationTimeMinutes}>
          <input
            id="food-prep"
            className="field"
            inputMode="numeric"
            value={form.preparationTimeMinutes}
            onChange={(e) => edit("preparationTimeMinutes", typedMinutes(e.target.value))}
            data-testid="food-prep"
            {...invalid("preparationTimeMinutes")}
          />
        </Field>
      </div>
      <Field id="food-category" label={translate("food.category")} hint={translate("food.categoryHint")} error={errors.foodCategoryId}>
        <select
          id="food-category"
          className="field"
          value={form.foodCategoryId}
          onChange={(e) => edit("foodCategoryId", e.target.value)}
          data-testid="food-category"
          {...invalid("foodCategoryId")}
        >
          <option value="">{translate("food.categoryPick")}</option>
          {offeredCategories.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
      </Field>
      <Field id="food-section" label={translate("food.section")}>
        <select
          id="food-section"
          className="field"
          value={form.categoryId}
          onChange={(e) => edit("categoryId", e.target.value)}
          data-testid="food-section"
        >
          <option value="">{translate("food.sectionNone")}</option>
          {sections.map((s) => (
            <option key={s.id} value={s.id}>
              {s.name}
            </option>
          ))}
        </select>
      </Field>
      <label className="flex items-center gap-2.5 text-[14.5px] text-ink">
        <input
          type="checkbox"
          className="size-4 accent-brand"
          checked={form.isActive}
          onChange={(e) => edit("isActive", e.target.checked)}
          data-testid="food-active"
        />
        {translate("food.active")}
      </label>
      <label className="flex items-center gap-2.5 text-[14.5px] text-ink">
        <input
          type="checkbox"
          className="size-4 accent-brand"
          checked={form.isAvailable}
          onChange={(e) => edit("isAvailable", e.target.checked)}
          data-testid="food-available"
        />
        {translate("food.available")}
      </label>
    </>
  );
}
