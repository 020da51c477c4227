import { describe, expect, it } from "vitest";

import {
  DEFAULT_FILTERS,
  countMenu,
  filtersChanged,
  foodCaption,
  matchesFilters,
  moderationState,
  normalizeSearch,
  proposedPrice,
  rejectionReason,
  saleState,
  upsertFood,
  type MenuFilters,
} from "./menuModel";
import { dish, revision } from "../test/dishes";

describe("a dish's states", () => {
  it.each([
    ["PENDING", null, "pending"],
    ["REJECTED", null, "rejected"],
    ["APPROVED", "PENDING", "revisionPending"],
    ["APPROVED", "REJECTED", "revisionRejected"],
    ["APPROVED", null, "approved"],
    ["PENDING", "REJECTED", "pending"],
    ["SOMETHING_NEW", null, "approved"],
  ])("approval %s with a revision %s is %s", (approvalStatus, revisionStatus, state) => {
    const food = dish({ approvalStatus, revision: revisionStatus ? revision({ status: revisionStatus }) : null });
    expect(moderationState(food)).toBe(state);
  });

  it.each([
    [{ approvalStatus: "PENDING", isActive: true, isAvailable: true }, "notPublic"],
    [{ isActive: false, isAvailable: true }, "inactive"],
    [{ isActive: true, isAvailable: true }, "onSale"],
    [{ isActive: true, isAvailable: false }, "soldOut"],
  ])("%o is on sale as %s", (fields, state) => {
    expect(saleState(dish(fields))).toBe(state);
  });

  it("shows the reason of the rejection that holds", () => {
    expect(rejectionReason(dish({ approvalStatus: "REJECTED", rejectionReason: "Rasm yo'q" }))).toBe("Rasm yo'q");
    expect(rejectionReason(dish({ revision: revision({ status: "REJECTED", rejectionReason: "Narx" }) }))).toBe("Narx");
    expect(rejectionReason(dish({ rejectionReason: "eski" }))).toBeNull();
  });

  it("shows a proposed price only when it differs from the live one", () => {
    expect(proposedPrice(dish({ price: 30000, revision: revision({ status: "PENDING", price: 32000 }) }))).toBe(32000);
    expect(proposedPrice(dish({ price: 30000, revision: revision({ status: "PENDING", price: 30000 }) }))).toBeNull();
    expect(proposedPrice(dish({ price: 30000, revision: revision({ status: "REJECTED", price: 32000 }) }))).toBeNull();
  });
});

describe("counters", () => {
  it("count the whole menu by their rules", () => {
    const foods = [
      dish({ isAvailable: false }),
      dish({ approvalStatus: "PENDING", isAvailable: false }),
      dish({ revision: revision({ status: "REJECTED", rejectionReason: "x" }) }),
      dish({ approvalStatus: "REJECTED" }),
      dish({ revision: revision({ status: "PENDING" }) }),
      dish({ isActive: false, isAvailable: false }),
    ];
    expect(countMenu(foods)).toEqual({ total: 6, onSale: 2, soldOut: 2, pending: 2, rejected: 2 });
  });
});

describe("search and filters", () => {
  const with_ = (changes: Partial<MenuFilters>): MenuFilters => ({ ...DEFAULT_FILTERS, ...changes });

  it("normalises apostrophes, case and white space", () => {
    expect(normalizeSearch("  Qo\u2018Y   GO\u02bcSHTI ")).toBe("qo'y go'shti");
    expect(normalizeSearch("`a\u2019b\u02bbc")).toBe("'a'b'c");
  });

  it("finds a name written with another apostrophe", () => {
    const food = dish({ name: "Qo`y go'shti  shashlik" });
    expect(matchesFilters(food, with_({ query: "QO\u2018Y  GO\u2019SHTI" }))).toBe(true);
    expect(matchesFilters(food, with_({ query: "tovuq" }))).toBe(false);
  });

  it("tells dishes in no section apart", () => {
    expect(matchesFilters(dish({ categoryId: null }), with_({ sectionId: "none" }))).toBe(true);
    expect(matchesFilters(dish({ categoryId: "" }), with_({ sectionId: "none" }))).toBe(true);
    expect(matchesFilters(dish({ categoryId: "s1" }), with_({ sectionId: "none" }))).toBe(false);
    expect(matchesFilters(dish({ categoryId: "s1" }), with_({ sectionId: "s1" }))).toBe(true);
    expect(matchesFilters(dish({ categoryId: "s1" }), with_({ sectionId: "s2" }))).toBe(false);
  });

  it("filters availability and moderation", () => {
    const pendingSoldOut = dish({ approvalStatus: "PENDING", isAvailable: false });
    expect(matchesFilters(pendingSoldOut, with_({ availability: "soldOut" }))).toBe(true);
    expect(matchesFilters(pendingSoldOut, with_({ availability: "onSale" }))).toBe(false);
    expect(matchesFilters(pendingSoldOut, with_({ moderation: "pending" }))).toBe(true);
    expect(matchesFilters(dish({ isActive: false }), with_({ availability: "inactive" }))).toBe(true);
    const revisionRejected = dish({ revision: revision({ status: "REJECTED" }) });
    expect(matchesFilters(revisionRejected, with_({ moderation: "rejected" }))).toBe(true);
    expect(matchesFilters(revisionRejected, with_({ moderation: "approved" }))).toBe(false);
    expect(matchesFilters(dish({ foodCategoryId: "g1" }), with_({ globalCategoryId: "g2" }))).toBe(false);
  });

  it("knows when any filter differs from its default", () => {
    expect(filtersChanged(DEFAULT_FILTERS)).toBe(false);
    expect(filtersChanged(with_({ moderation: "rejected" }))).toBe(true);
  });
});

describe("the list", () => {
  it("replaces a known dish in place and puts a new one first", () => {
    const a = dish({ id: "a" });
    const b = dish({ id: "b" });
    expect(upsertFood([a, b], { ...b, price: 1 }).map((f) => [f.id, f.price])).toEqual([
      ["a", a.price],
      ["b", 1],
    ]);
    expect(upsertFood([a, b], dish({ id: "c" })).map((f) => f.id)).toEqual(["c", "a", "b"]);
  });

  it("captions a dish with its category and section", () => {
    const names = (id: string) => ({ s1: "Issiq taomlar" })[id];
    expect(foodCaption(dish({ foodCategoryName: "Milliy", categoryId: "s1" }), names)).toBe("Milliy · Issiq taomlar");
    expect(foodCaption(dish({ foodCategoryName: null, categoryId: "s1" }), names)).toBe("Issiq taomlar");
    expect(foodCaption(dish({ foodCategoryName: null, categoryId: null }), names)).toBeNull();
  });
});
