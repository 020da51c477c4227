// The side panel in which a dish is created, changed, re-photographed or deleted. New dishes
// and changes of the moderated fields go to review; the panel says so, and says which of its
// saves went there.

import { useState, type FormEvent } from "react";

import { ConfirmDialog, Dialog } from "../components/Dialog";
import { translate } from "../i18n/translate";
import { commandApi, errorText, type GlobalCategory, type MenuFood, type MenuSection } from "../ipc";
import { sameData } from "../lib/sameData";
import { useLatest } from "../lib/useLatest";
import { useOneAtATime } from "../lib/useOneAtATime";
import { useApiErrorHandler } from "../session/SessionProvider";
import { FoodFields, FoodNotices, PhotoPicker } from "./FoodEditorParts";
import {
  blankForm,
  checkForm,
  formFromFood,
  patchOf,
  payloadOf,
  savedMessageKey,
  type FieldErrors,
  type FoodForm,
} from "./foodEditorModel";
import { usePhotoUpload } from "./usePhotoUpload";

export interface FoodEditorProps {
  food: MenuFood | null;
  sections: readonly MenuSection[];
  categories: readonly GlobalCategory[];
  onSaved: (food: MenuFood, text: string) => void;
  onDeleted: (foodId: string, text: string) => void;
  onClose: () => void;
}

export function FoodEditor({ food, sections, categories, onSaved, onDeleted, onClose }: FoodEditorProps) {
  const handleError = useApiErrorHandler();
  const [start] = useState<FoodForm>(() => (food ? formFromFood(food) : blankForm()));
  const [form, setForm] = useState<FoodForm>(start);
  const [errors, setErrors] = useState<FieldErrors>({});
  const [general, setGeneral] = useState<string | null>(null);
  // A save or a delete, one at a time.
  const { running, run } = useOneAtATime<"save" | "delete">();
  const saving = running === "save";
  const [confirming, setConfirming] = useState(false);
  const [discarding, setDiscarding] = useState(false);
  const upload = usePhotoUpload((url) => setForm((f) => ({ ...f, image: url })));
  // The save reads the form as it stands when it runs; a photo still on its way is waited for
  // and its reference taken from the upload's answer.
  const latestForm = useLatest(form);

  const busy = running !== null || upload.busy;
  // Escape or a press beside the panel may be a slip: what was typed is dropped only when asked.
  const unsaved = !sameData(form, start);
  const dismiss = () => (unsaved ? setDiscarding(true) : onClose());

  const edit = <K extends keyof FoodForm>(key: K, value: FoodForm[K]) => {
    setForm((f) => ({ ...f, [key]: value }));
    if (key in errors) setErrors((e) => ({ ...e, [key]: undefined }));
  };

  // The save reads what it sends once the photo on its way has come, and says itself how it went.
  const send = async () => {
    // A photo still being prepared or uploaded is part of this save: wait for it.
    const pending = upload.pending();
    const uploaded = pending ? await pending : null;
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
  };

  const remove = () => {
    if (!food) return;
    run(() => commandApi.menuDelete(food.id), {
      name: "delete",
      done: (result) => onDeleted(food.id, result.message ?? translate("food.deleted")),
      failed: (failure) => {
        setGeneral(errorText(handleError(failure)));
        setConfirming(false);
      },
    });
  };

  const onSubmit = (e: FormEvent) => {
    e.preventDefault();
    run(send, { name: "save" });
  };

  return (
    <Dialog
      title={translate(food ? "food.editTitle" : "food.newTitle")}
      onClose={onClose}
      onDismiss={dismiss}
      busy={busy || confirming || discarding}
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
        <FoodNotices food={food} />
        <PhotoPicker form={form} photo={upload.photo} picker={upload.picker} onPick={upload.pick} busy={busy} />
        <FoodFields form={form} errors={errors} sections={sections} categories={categories} edit={edit} />
        {general && (
          <p
            role="alert"
            className="rounded-control bg-danger-tint px-4 py-3 text-[14px] font-semibold text-danger"
            data-testid="food-error"
          >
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
          busy={running === "delete"}
          onConfirm={remove}
          onClose={() => setConfirming(false)}
          testId="food-delete-dialog"
        />
      )}
      {discarding && (
        <ConfirmDialog
          title={translate("food.discardTitle")}
          body={translate("food.discardBody")}
          confirmLabel={translate("food.discardYes")}
          onConfirm={onClose}
          onClose={() => setDiscarding(false)}
          testId="food-discard-dialog"
        />
      )}
    </Dialog>
  );
}
