// The dish editor's rules: the form a dish or a new dish starts from, the payload and the
// patch made from it, the checks with their texts, and the message after a save.

import type { FoodInput, FoodPatch, MenuFood } from "../ipc";
import { readWholeSum } from "../lib/typedMoney";

export interface FoodForm {
  name: string;
  description: string;
  /** As typed; the check reads it as whole so'm. */
  price: string;
  preparationTimeMinutes: string;
  /** Empty: none chosen. */
  foodCategoryId: string;
  /** Empty: in no section. */
  categoryId: string;
  image: string | null;
  isActive: boolean;
  isAvailable: boolean;
}

export type CheckedField = "name" | "description" | "price" | "preparationTimeMinutes" | "foodCategoryId";
export type FieldErrors = Partial<Record<CheckedField, string>>;

export const NAME_MAX = 120;
export const DESCRIPTION_MAX = 1000;
export const PRICE_MAX = 100_000_000;
export const PREP_MAX = 240;

export const MODERATED_FIELDS = ["name", "description", "image", "price", "foodCategoryId"] as const;

export function blankForm(): FoodForm {
  return {
    name: "",
    description: "",
    price: "",
    preparationTimeMinutes: "20",
    foodCategoryId: "",
    categoryId: "",
    image: null,
    isActive: true,
    isAvailable: true,
  };
}

/** An approved dish whose change waits for review: the editor goes on from the proposal. */
export function hasPendingProposal(food: MenuFood): boolean {
  return food.approvalStatus === "APPROVED" && food.revision?.status === "PENDING";
}

export function formFromFood(food: MenuFood): FoodForm {
  const proposal = hasPendingProposal(food) ? food.revision : null;
  return {
    name: proposal?.name ?? food.name,
    description: proposal?.description ?? food.description ?? "",
    price: String(proposal?.price ?? food.price),
    preparationTimeMinutes: food.preparationTimeMinutes === null ? "20" : String(food.preparationTimeMinutes),
    foodCategoryId: proposal?.foodCategoryId ?? food.foodCategoryId ?? "",
    categoryId: food.categoryId ?? "",
    image: proposal?.image ?? food.image ?? null,
    isActive: food.isActive,
    isAvailable: food.isAvailable,
  };
}

/** Code points, as the native side counts. */
export function charCount(text: string): number {
  return [...text].length;
}

const DIGITS = /^[0-9]+$/;

/** What typing leaves in the preparation-time field: digits. */
export function typedMinutes(text: string): string {
  return text.replace(/[^0-9]/g, "");
}

export const NAME_TOO_LONG = "Nomi 120 belgidan oshmasin.";

/** The name field stops taking characters here, so the field says why a paste was cut. */
export function nameAtLimit(name: string): boolean {
  return name.length >= NAME_MAX;
}

export function checkForm(form: FoodForm): FieldErrors {
  const errors: FieldErrors = {};
  const name = form.name.trim();
  if (!name) errors.name = "Taom nomini kiriting.";
  else if (charCount(name) > NAME_MAX) errors.name = NAME_TOO_LONG;
  if (charCount(form.description.trim()) > DESCRIPTION_MAX) errors.description = "Tavsif 1000 belgidan oshmasin.";
  const price = readWholeSum(form.price);
  if (price === null || price < 1 || price > PRICE_MAX) {
    errors.price = "Narx 1 dan 100 000 000 so'mgacha butun son bo'lsin.";
  }
  const minutes = form.preparationTimeMinutes.trim();
  if (!DIGITS.test(minutes) || Number(minutes) < 1 || Number(minutes) > PREP_MAX) {
    errors.preparationTimeMinutes = "Tayyorlash vaqti 1\u2013240 daqiqa.";
  }
  if (!form.foodCategoryId) errors.foodCategoryId = "Kategoriyani tanlang.";
  return errors;
}

export function payloadOf(form: FoodForm): FoodInput {
  return {
    name: form.name.trim(),
    description: form.description.trim(),
    // Sent only once the check passed; an unreadable price never becomes a number here.
    price: readWholeSum(form.price) ?? Number.NaN,
    preparationTimeMinutes: Number(form.preparationTimeMinutes.trim()),
    foodCategoryId: form.foodCategoryId,
    categoryId: form.categoryId || null,
    image: form.image,
    isActive: form.isActive,
    isAvailable: form.isAvailable,
  };
}

/** The members whose payload values differ; the image only when one is set (never removed). */
export function patchOf(start: FoodForm, current: FoodForm): FoodPatch {
  const before = payloadOf(start);
  const after = payloadOf(current);
  const patch: FoodPatch = {};
  const keys = ["name", "description", "price", "preparationTimeMinutes", "foodCategoryId", "isActive", "isAvailable"] as const;
  for (const key of keys) {
    if (before[key] !== after[key]) (patch as Record<string, unknown>)[key] = after[key];
  }
  if (before.categoryId !== after.categoryId) patch.categoryId = after.categoryId;
  if (before.image !== after.image && after.image !== null) patch.image = after.image;
  return patch;
}

export function touchesModeration(patch: FoodPatch): boolean {
  return MODERATED_FIELDS.some((key) => key in patch);
}

/** The dictionary key of the message after a change was saved. */
export function savedMessageKey(food: MenuFood, patch: FoodPatch): "food.savedReview" | "food.saved" {
  return touchesModeration(patch) && food.approvalStatus === "APPROVED" ? "food.savedReview" : "food.saved";
}
