// The side panel in which a dish is created, changed, re-photographed or deleted. New dishes
// and changes of the moderated fields go to review; the panel says so, and says which of its
// saves went there.

import { useRef, useState, type FormEvent, type ReactNode } from "react";

import { ConfirmDialog, Dialog } from "../components/Dialog";
import { translate } from "../i18n/translate";
import { commandApi, errorText } from "../ipc";
import { formatMoney } from "../lib/format";
import { useLatest } from "../lib/useLatest";
import { useApiErrorHandler } from "../session/SessionProvider";
import { FoodImage } from "./FoodImage";
import {
  NAME_MAX,
  NAME_TOO_LONG,
  DESCRIPTION_MAX,
  blankForm,
  checkForm,
  formFromFood,
  hasPendingProposal,
  nameAtLimit,
  patchOf,
  payloadOf,
  savedMessageKey,
  typedMinutes,
  typedPrice,
  type CheckedField,
  type FieldErrors,
  type FoodForm,
} from "./foodEditorModel";
import { ACCEPT_ATTRIBUTE, ImagePrepError, prepareDishImage } from "./prepareDishImage";
import type { GlobalCategory, MenuFood, MenuSection } from "../ipc";

export interface FoodEditorProps {
  food: MenuFood | null;
  sections: readonly MenuSection[];
  categories: readonly GlobalCategory[];
  onSaved: (food: MenuFood, text: string) => void;
  onDeleted: (foodId: string, text: string) => void;
  onClose: () => void;
}

type Photo =
  | { phase: "idle" }
  | { phase: "preparing" }
  | { phase: "uploading" }
  | { phase: "done"; preview: string }
  | { phase: "error"; text: string };

function Notice({ tone, testId, children }: { tone: "info" | "danger"; testId?: string; children: ReactNode }) {
  const colours = tone === "info" ? "bg-info-tint text-info" : "bg-danger-tint text-danger";
  return (
    <p className={`rounded-control px-4 py-3 text-[13.5px] leading-relaxed ${colours}`} data-testid={testId}>
      {children}
    </p>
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

export function FoodEditor({ food, sections, categories, onSaved, onDeleted, onClose }: FoodEditorProps) {
  const handleError = useApiErrorHandler();
  const [start] = useState<FoodForm>(() => (food ? formFromFood(food) : blankForm()));
  const [form, setForm] = useState<FoodForm>(start);
  const [errors, setErrors] = useState<FieldErrors>({});
  const [general, setGeneral] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [photo, setPhoto] = useState<Photo>({ phase: "idle" });
  const guard = useRef(false);
  const picker = useRef<HTMLInputElement>(null);
  // The save reads the form as it stands when it runs; a photo still on its way is waited for
  // and its reference taken from the upload's answer.
  const latestForm = useLatest(form);
  const photoTask = useRef<Promise<string | null> | null>(null);

  const photoBusy = photo.phase === "preparing" || photo.phase === "uploading";
  const busy = saving || deleting || photoBusy;

  const edit = <K extends keyof FoodForm>(key: K, value: FoodForm[K]) => {
    setForm((f) => ({ ...f, [key]: value }));
    if (key in errors) setErrors((e) => ({ ...e, [key]: undefined }));
  };

  const save = async () => {
    if (guard.current) return;
    guard.current = true;
    setSaving(true);
    try {
      // A photo still being prepared or uploaded is part of this save: wait for it.
      const uploaded = photoTask.current ? await photoTask.current : null;
      const current = uploaded ? { ...latestForm.current, image: uploaded } : latestForm.current;
      const found = checkForm(current);
      setErrors(found);
      if (Object.keys(found).length > 0) return;
      setGeneral(null);
      if (food) {
        const patch = patchOf(start, current);
        if (Object.keys(patch).length === 0) {
          setGeneral(translate("food.noChanges"));
          return;
        }
        try {
          const saved = await commandApi.menuUpdate(food.id, patch);
          onSaved(saved, translate(savedMessageKey(food, patch)));
        } catch (failure) {
          setGeneral(errorText(handleError(failure)));
        }
      } else {
        try {
          const created = await commandApi.menuCreate(payloadOf(current));
          onSaved(created, translate("food.createdPending", { name: created.name }));
        } catch (failure) {
          setGeneral(errorText(handleError(failure)));
        }
      }
    } finally {
      guard.current = false;
      setSaving(false);
    }
  };

  const pickPhoto = (file: File | undefined) => {
    if (!file) return;
    const task = (async (): Promise<string | null> => {
      setPhoto({ phase: "preparing" });
      try {
        const prepared = await prepareDishImage(file);
        setPhoto({ phase: "uploading" });
        const uploaded = await commandApi.menuUploadImage(prepared.full, prepared.thumb);
        setForm((f) => ({ ...f, image: uploaded.url }));
        setPhoto({ phase: "done", preview: prepared.previewUrl });
        return uploaded.url;
      } catch (failure) {
        setPhoto({
          phase: "error",
          text: failure instanceof ImagePrepError ? failure.message : errorText(handleError(failure)),
        });
        return null;
      } finally {
        if (picker.current) picker.current.value = "";
      }
    })();
    photoTask.current = task;
    void task.finally(() => {
      if (photoTask.current === task) photoTask.current = null;
    });
  };

  const remove = async () => {
    if (!food) return;
    setDeleting(true);
    try {
      const result = await commandApi.menuDelete(food.id);
      onDeleted(food.id, result.message ?? translate("food.deleted"));
    } catch (failure) {
      setGeneral(errorText(handleError(failure)));
      setConfirming(false);
    } finally {
      setDeleting(false);
    }
  };

  const onSubmit = (e: FormEvent) => {
    e.preventDefault();
    void save();
  };

  const invalid = (field: CheckedField) => (errors[field] ? { "aria-invalid": true as const, "aria-describedby": `food-${field}-error` } : {});
  const offeredCategories = categories.filter((c) => c.isActive || c.id === form.foodCategoryId);
  const photoStatus =
    photo.phase === "preparing"
      ? translate("food.imagePreparing")
      : photo.phase === "uploading"
        ? translate("food.imageUploading")
        : photo.phase === "done"
          ? translate("food.imageUploaded")
          : photo.phase === "error"
            ? photo.text
            : "";

  return (
    <Dialog
      title={translate(food ? "food.editTitle" : "food.newTitle")}
      onClose={onClose}
      busy={busy || confirming}
      side
      width={560}
      testId="food-editor"
      footer={
        <div className="flex w-full flex-wrap items-center gap-2">
          {food && (
            <button
              type="button"
              className="btn min-h-10 px-3 text-[14px] text-danger hover:not-disabled:bg-danger-tint"
              disabled={busy}
              onClick={() => setConfirming(true)}
              data-testid="food-delete"
            >
              {translate("food.delete")}
            </button>
          )}
          <span className="flex-1" />
          <button type="button" className="btn btn-ghost min-h-10" disabled={busy} onClick={onClose}>
            {translate("food.cancel")}
          </button>
          <button type="submit" form="food-form" className="btn btn-cta min-h-10" disabled={busy} data-testid="food-save">
            {translate(saving ? "food.saving" : food ? "food.save" : "food.create")}
          </button>
        </div>
      }
    >
      <form id="food-form" noValidate onSubmit={onSubmit} className="flex flex-col gap-4">
        {!food && <Notice tone="info">{translate("food.newNotice")}</Notice>}
        {food?.approvalStatus === "APPROVED" && (
          <Notice tone="info" testId="review-notice">
            {translate("food.reviewNotice")}
          </Notice>
        )}
        {food && hasPendingProposal(food) && (
          <Notice tone="info" testId="proposal-notice">
            {translate("food.proposalNotice")}{" "}
            {translate("food.liveValues", { name: food.name, price: formatMoney(food.price) })}
          </Notice>
        )}
        {food?.approvalStatus === "REJECTED" && (
          <Notice tone="danger" testId="rejected-notice">
            {food.rejectionReason
              ? translate("food.rejectedNotice", { reason: food.rejectionReason })
              : translate("food.rejectedNoReason")}
          </Notice>
        )}
        {food?.approvalStatus === "APPROVED" && food.revision?.status === "REJECTED" && (
          <Notice tone="danger" testId="revision-rejected-notice">
            {food.revision.rejectionReason
              ? translate("food.rejectedNotice", { reason: food.revision.rejectionReason })
              : translate("food.rejectedNoReason")}
          </Notice>
        )}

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
                onChange={(e) => pickPhoto(e.target.files?.[0])}
                data-testid="food-image-input"
              />
            </div>
            <p aria-live="polite" className={`min-h-5 text-[13px] font-semibold ${photo.phase === "error" ? "text-danger" : "text-ink-soft"}`} data-testid="food-image-state">
              {photoStatus}
            </p>
          </div>
        </div>

        <Field id="food-name" label={translate("food.name")} error={errors.name}>
          <input id="food-name" className="field" maxLength={NAME_MAX} autoFocus value={form.name} onChange={(e) => edit("name", e.target.value)} data-testid="food-name" {...invalid("name")} />
          {!errors.name && nameAtLimit(form.name) && (
            <p role="status" className="text-[12.5px] font-semibold text-warn" data-testid="food-name-limit">
              {NAME_TOO_LONG}
            </p>
          )}
        </Field>
        <Field id="food-description" label={translate("food.description")} hint={translate("food.descriptionHint")} error={errors.description}>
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
            <input id="food-price" className="field" inputMode="numeric" value={form.price} onChange={(e) => edit("price", typedPrice(e.target.value))} data-testid="food-price" {...invalid("price")} />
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
          <select id="food-category" className="field" value={form.foodCategoryId} onChange={(e) => edit("foodCategoryId", e.target.value)} data-testid="food-category" {...invalid("foodCategoryId")}>
            <option value="">{translate("food.categoryPick")}</option>
            {offeredCategories.map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </select>
        </Field>
        <Field id="food-section" label={translate("food.section")}>
          <select id="food-section" className="field" value={form.categoryId} onChange={(e) => edit("categoryId", e.target.value)} data-testid="food-section">
            <option value="">{translate("food.sectionNone")}</option>
            {sections.map((s) => (
              <option key={s.id} value={s.id}>
                {s.name}
              </option>
            ))}
          </select>
        </Field>
        <label className="flex items-center gap-2.5 text-[14.5px] text-ink">
          <input type="checkbox" className="size-4 accent-brand" checked={form.isActive} onChange={(e) => edit("isActive", e.target.checked)} data-testid="food-active" />
          {translate("food.active")}
        </label>
        <label className="flex items-center gap-2.5 text-[14.5px] text-ink">
          <input type="checkbox" className="size-4 accent-brand" checked={form.isAvailable} onChange={(e) => edit("isAvailable", e.target.checked)} data-testid="food-available" />
          {translate("food.available")}
        </label>
        {general && (
          <p role="alert" className="rounded-control bg-danger-tint px-4 py-3 text-[14px] font-semibold text-danger" data-testid="food-error">
            {general}
          </p>
        )}
        <button type="submit" tabIndex={-1} aria-hidden="true" className="hidden" />
      </form>
      {confirming && food && (
        <ConfirmDialog
          title={translate("food.delete")}
          body={translate("food.deleteConfirm", { name: food.name })}
          confirmLabel={translate("food.deleteYes")}
          busy={deleting}
          onConfirm={() => void remove()}
          onClose={() => setConfirming(false)}
          testId="food-delete-dialog"
        />
      )}
    </Dialog>
  );
}
