// The menu screen's rules: a dish's moderation and sale states, the counters over the whole
// menu, the search and the filters, and how an answered dish joins the list.

import type { MenuFood } from "../ipc";

export type ModerationState = "pending" | "rejected" | "revisionPending" | "revisionRejected" | "approved";
export type SaleState = "notPublic" | "inactive" | "onSale" | "soldOut";

export function moderationState(food: MenuFood): ModerationState {
  if (food.approvalStatus === "PENDING") return "pending";
  if (food.approvalStatus === "REJECTED") return "rejected";
  if (food.revision?.status === "PENDING") return "revisionPending";
  if (food.revision?.status === "REJECTED") return "revisionRejected";
  return "approved";
}

/** The reason shown with a rejected state, or null. */
export function rejectionReason(food: MenuFood): string | null {
  const state = moderationState(food);
  if (state === "rejected") return food.rejectionReason;
  if (state === "revisionRejected") return food.revision?.rejectionReason ?? null;
  return null;
}

export function saleState(food: MenuFood): SaleState {
  if (food.approvalStatus !== "APPROVED") return "notPublic";
  if (!food.isActive) return "inactive";
  return food.isAvailable ? "onSale" : "soldOut";
}

export type Tone = "neutral" | "pending" | "info" | "success" | "danger" | "warn" | "brand";

export const SALE_BADGE: Readonly<Record<SaleState, { key: string; tone: Tone }>> = {
  notPublic: { key: "menu.sale.notPublic", tone: "neutral" },
  inactive: { key: "menu.sale.inactive", tone: "neutral" },
  onSale: { key: "menu.sale.onSale", tone: "success" },
  soldOut: { key: "menu.sale.soldOut", tone: "warn" },
};

export const MODERATION_BADGE: Readonly<Record<Exclude<ModerationState, "approved">, { key: string; tone: Tone }>> = {
  pending: { key: "menu.moderation.pending", tone: "info" },
  rejected: { key: "menu.moderation.rejected", tone: "danger" },
  revisionPending: { key: "menu.moderation.revisionPending", tone: "info" },
  revisionRejected: { key: "menu.moderation.revisionRejected", tone: "danger" },
};

/** The proposed price to show beside the live one: only for a pending change of the price. */
export function proposedPrice(food: MenuFood): number | null {
  if (moderationState(food) !== "revisionPending") return null;
  const price = food.revision?.price;
  return price !== null && price !== undefined && price !== food.price ? price : null;
}

export interface MenuCounts {
  total: number;
  onSale: number;
  soldOut: number;
  pending: number;
  rejected: number;
}

export function countMenu(foods: readonly MenuFood[]): MenuCounts {
  const counts: MenuCounts = { total: 0, onSale: 0, soldOut: 0, pending: 0, rejected: 0 };
  for (const food of foods) {
    counts.total += 1;
    if (saleState(food) === "onSale") counts.onSale += 1;
    if (food.isActive && !food.isAvailable) counts.soldOut += 1;
    const moderation = moderationState(food);
    if (moderation === "pending" || moderation === "revisionPending") counts.pending += 1;
    if (moderation === "rejected" || moderation === "revisionRejected") counts.rejected += 1;
  }
  return counts;
}

const APOSTROPHES = /[\u02bb\u02bc\u2018\u2019\u0060\u0027]/g;

/** Lower case, every apostrophe of Uzbek writing as ', white space runs as one space, trimmed. */
export function normalizeSearch(text: string): string {
  return text.toLowerCase().replace(APOSTROPHES, "'").replace(/\s+/gu, " ").trim();
}

export type AvailabilityFilter = "all" | "onSale" | "soldOut" | "inactive";
export type ModerationFilter = "all" | "approved" | "pending" | "rejected";

export interface MenuFilters {
  query: string;
  /** "all", "none" (no section) or a section's id. */
  sectionId: string;
  globalCategoryId: string;
  availability: AvailabilityFilter;
  moderation: ModerationFilter;
}

export const DEFAULT_FILTERS: MenuFilters = {
  query: "",
  sectionId: "all",
  globalCategoryId: "all",
  availability: "all",
  moderation: "all",
};

export function filtersChanged(filters: MenuFilters): boolean {
  return (Object.keys(DEFAULT_FILTERS) as (keyof MenuFilters)[]).some((key) => filters[key] !== DEFAULT_FILTERS[key]);
}

export function matchesFilters(food: MenuFood, filters: MenuFilters): boolean {
  const query = normalizeSearch(filters.query);
  if (query && !normalizeSearch(food.name).includes(query)) return false;
  if (filters.sectionId === "none") {
    if (food.categoryId) return false;
  } else if (filters.sectionId !== "all" && food.categoryId !== filters.sectionId) {
    return false;
  }
  if (filters.globalCategoryId !== "all" && food.foodCategoryId !== filters.globalCategoryId) return false;
  switch (filters.availability) {
    case "onSale":
      if (saleState(food) !== "onSale") return false;
      break;
    case "soldOut":
      if (!food.isActive || food.isAvailable) return false;
      break;
    case "inactive":
      if (food.isActive) return false;
      break;
    default:
      break;
  }
  const moderation = moderationState(food);
  switch (filters.moderation) {
    case "approved":
      return moderation === "approved";
    case "pending":
      return moderation === "pending" || moderation === "revisionPending";
    case "rejected":
      return moderation === "rejected" || moderation === "revisionRejected";
    default:
      return true;
  }
}

/** The dish replaces the one with its id in place; a dish new to the list comes first. */
export function upsertFood(foods: readonly MenuFood[], food: MenuFood): MenuFood[] {
  const at = foods.findIndex((f) => f.id === food.id);
  if (at < 0) return [food, ...foods];
  const next = foods.slice();
  next[at] = food;
  return next;
}

/** "Platform category · Section", or the one that is known, or null. */
export function foodCaption(food: MenuFood, sectionName: (id: string) => string | undefined): string | null {
  const parts = [food.foodCategoryName, food.categoryId ? sectionName(food.categoryId) : undefined].filter(
    (part): part is string => !!part,
  );
  return parts.length ? parts.join(" · ") : null;
}
