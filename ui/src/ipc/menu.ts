// The menu's records as the native side hands them over (every key present, absent values
// as null) and its commands: dishes, photos, availability and sections.

import { bytes, command, encoded } from "./commandEntry";

export type ApprovalStatus = "APPROVED" | "PENDING" | "REJECTED" | (string & {});

export interface FoodRevision {
  id: string;
  status: string;
  name: string | null;
  description: string | null;
  image: string | null;
  price: number | null;
  foodCategoryId: string | null;
  submittedAt: string | null;
  reviewedAt: string | null;
  rejectionReason: string | null;
}

export interface MenuFood {
  id: string;
  categoryId: string | null;
  foodCategoryId: string | null;
  foodCategoryName: string | null;
  name: string;
  description: string;
  image: string | null;
  price: number;
  preparationTimeMinutes: number | null;
  isActive: boolean;
  isAvailable: boolean;
  approvalStatus: ApprovalStatus;
  rejectionReason: string | null;
  approvedAt: string | null;
  revision: FoodRevision | null;
  createdAt: string | null;
  updatedAt: string | null;
}

export interface MenuSection {
  id: string;
  name: string;
  sortOrder: number;
  isActive: boolean;
  foodCount: number | null;
}

export interface GlobalCategory {
  id: string;
  name: string;
  icon: string | null;
  sortOrder: number;
  isActive: boolean;
}

export interface MenuLoad {
  foods: MenuFood[];
  sections: MenuSection[];
  globalCategories: GlobalCategory[];
}

/** A new dish as the editor sends it. */
export interface FoodInput {
  name: string;
  description: string;
  price: number;
  preparationTimeMinutes: number;
  foodCategoryId: string;
  categoryId: string | null;
  image: string | null;
  isActive: boolean;
  isAvailable: boolean;
}

/** The members of a dish to change; `categoryId` null takes the dish out of its section. */
export type FoodPatch = Partial<FoodInput>;

export interface DeleteResult {
  mode: string | null;
  message: string | null;
}

export interface UploadedImage {
  id: string;
  url: string;
  width: number | null;
  height: number | null;
}

/** The changes `menuSectionUpdate` sends; a missing entry is sent as null. */
export interface SectionChanges {
  name?: string | null;
  isActive?: boolean | null;
}

export const MENU_COMMANDS = {
  menu_load: command<[], MenuLoad>(),
  menu_create: command<[input: FoodInput], MenuFood>("input"),
  menu_update: command<[foodId: string, patch: FoodPatch], MenuFood>("foodId", "patch"),
  menu_delete: command<[foodId: string], DeleteResult>("foodId"),
  menu_set_availability: command<[foodIds: readonly string[], isAvailable: boolean], MenuFood[]>("foodIds", "isAvailable"),
  menu_upload_image: encoded<[image: ArrayLike<number>, thumb: ArrayLike<number>], UploadedImage>(["image", "thumb"], (image, thumb) => [
    bytes(image),
    bytes(thumb),
  ]),
  menu_image: command<[src: string, thumb: boolean], string>("src", "thumb"),
  menu_sections: command<[], MenuSection[]>(),
  menu_section_create: command<[name: string], MenuSection>("name"),
  menu_section_update: encoded<[sectionId: string, changes: SectionChanges], null>(
    ["sectionId", "name", "isActive"],
    (sectionId, changes) => [sectionId, changes.name ?? null, changes.isActive ?? null],
  ),
  menu_section_delete: command<[sectionId: string], null>("sectionId"),
  menu_sections_order: command<[ids: readonly string[]], null>("ids"),
};
