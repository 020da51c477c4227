// The menu's records as the native side hands them over: every key present, absent values
// as null (an add-on option's `isAvailable` alone may be left out).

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
