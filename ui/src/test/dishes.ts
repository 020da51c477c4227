// Dish records for tests: a plain approved dish on sale, changed as a test needs.

import type { FoodRevision, MenuFood } from "../ipc";

let next = 0;

export function dish(changes: Partial<MenuFood> = {}): MenuFood {
  next += 1;
  return {
    id: `dsh_${next}`,
    categoryId: null,
    foodCategoryId: "gc_milliy",
    foodCategoryName: "Milliy taomlar",
    name: "To'y oshi",
    description: "",
    image: null,
    price: 45000,
    preparationTimeMinutes: 25,
    isActive: true,
    isAvailable: true,
    approvalStatus: "APPROVED",
    rejectionReason: null,
    approvedAt: null,
    revision: null,
    createdAt: null,
    updatedAt: null,
    ...changes,
  };
}

export function revision(changes: Partial<FoodRevision> = {}): FoodRevision {
  return {
    id: "rev_1",
    status: "PENDING",
    name: null,
    description: null,
    image: null,
    price: null,
    foodCategoryId: null,
    submittedAt: null,
    reviewedAt: null,
    rejectionReason: null,
    ...changes,
  };
}
