import { describe, expect, it } from "vitest";

import { blankForm, checkForm, formFromFood, patchOf, payloadOf, savedMessageKey, typedMinutes, type FoodForm } from "./foodEditorModel";
import { dish, revision } from "../test/dishes";

const filled = (changes: Partial<FoodForm> = {}): FoodForm => ({
  ...blankForm(),
  name: "Manti",
  price: "32 000",
  foodCategoryId: "gc_milliy",
  ...changes,
});

describe("the form", () => {
  it("starts a new dish with 20 minutes, both switches on and nothing chosen", () => {
    expect(blankForm()).toEqual({
      name: "",
      description: "",
      price: "",
      preparationTimeMinutes: "20",
      foodCategoryId: "",
      categoryId: "",
      image: null,
      isActive: true,
      isAvailable: true,
    });
  });

  it("goes on from a pending proposal, the live values standing where it proposes none", () => {
    const food = dish({
      name: "Lavash",
      price: 36000,
      description: "Eski",
      image: "/api/media/old",
      preparationTimeMinutes: null,
      revision: revision({ status: "PENDING", name: "Lavash katta", price: 38000 }),
    });
    expect(formFromFood(food)).toMatchObject({
      name: "Lavash katta",
      price: "38000",
      description: "Eski",
      image: "/api/media/old",
      preparationTimeMinutes: "20",
    });
    const rejected = dish({ name: "Lavash", revision: revision({ status: "REJECTED", name: "Boshqa" }) });
    expect(formFromFood(rejected).name).toBe("Lavash");
  });
});

describe("checks", () => {
  it("show every field's error at once", () => {
    expect(checkForm(blankForm())).toEqual({
      name: "Taom nomini kiriting.",
      price: "Narx 1 dan 100 000 000 so'mgacha butun son bo'lsin.",
      foodCategoryId: "Kategoriyani tanlang.",
    });
  });

  it.each([
    ["0", true],
    ["241", true],
    ["", true],
    [" 240 ", false],
    ["1", false],
  ])("preparation time %j refused: %s", (minutes, refused) => {
    expect("preparationTimeMinutes" in checkForm(filled({ preparationTimeMinutes: minutes }))).toBe(refused);
  });

  it("counts characters as code points", () => {
    expect(checkForm(filled({ name: "\u{1F35A}".repeat(120) })).name).toBeUndefined();
    expect(checkForm(filled({ name: "\u{1F35A}".repeat(121) })).name).toBe("Nomi 120 belgidan oshmasin.");
    expect(checkForm(filled({ description: "x".repeat(1001) })).description).toBe("Tavsif 1000 belgidan oshmasin.");
  });

  it("takes a price with spaces between its thousands, up to the limit", () => {
    expect(checkForm(filled({ price: "100 000 000" })).price).toBeUndefined();
    expect(checkForm(filled({ price: "100 000 001" })).price).toBeDefined();
    expect(payloadOf(filled({ price: " 32\u00a0000 " })).price).toBe(32000);
    expect(typedMinutes(" 2x5")).toBe("25");
  });
});

describe("the patch", () => {
  const food = dish({ categoryId: "s1", image: "/api/media/m1" });
  const start = formFromFood(food);

  it("is empty when only white space changed", () => {
    expect(patchOf(start, { ...start, name: ` ${start.name} `, price: start.price.replace(/(\d)(\d{3})$/, "$1 $2") })).toEqual({});
  });

  it("takes the dish out of its section with null", () => {
    expect(patchOf(start, { ...start, categoryId: "" })).toEqual({ categoryId: null });
  });

  it("never removes the photo", () => {
    expect(patchOf(start, { ...start, image: null })).toEqual({});
    expect(patchOf(start, { ...start, image: "/api/media/m2" })).toEqual({ image: "/api/media/m2" });
  });

  it("answers with the review message only for a moderated field of an approved dish", () => {
    expect(savedMessageKey(food, patchOf(start, { ...start, price: "50000" }))).toBe("food.savedReview");
    expect(savedMessageKey(food, patchOf(start, { ...start, isAvailable: false }))).toBe("food.saved");
    expect(savedMessageKey(dish({ approvalStatus: "PENDING" }), { price: 1 })).toBe("food.saved");
  });
});
