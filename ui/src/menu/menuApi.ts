// The menu's commands with the types of their answers.

import { commandApi, type SectionChanges } from "../ipc";
import type { AddOnConfig, AddOnEditor, OptionAvailability } from "./addons/types";
import type {
  DeleteResult,
  FoodInput,
  FoodPatch,
  MenuFood,
  MenuLoad,
  MenuSection,
  UploadedImage,
} from "./types";

export const menuApi = {
  menuLoad: () => commandApi.menuLoad() as Promise<MenuLoad>,
  menuCreate: (input: FoodInput) => commandApi.menuCreate(input) as Promise<MenuFood>,
  menuUpdate: (foodId: string, patch: FoodPatch) => commandApi.menuUpdate(foodId, patch) as Promise<MenuFood>,
  menuDelete: (foodId: string) => commandApi.menuDelete(foodId) as Promise<DeleteResult>,
  menuSetAvailability: (foodIds: readonly string[], isAvailable: boolean) =>
    commandApi.menuSetAvailability(foodIds, isAvailable) as Promise<MenuFood[]>,
  menuUploadImage: (image: ArrayLike<number>, thumb: ArrayLike<number>) =>
    commandApi.menuUploadImage(image, thumb) as Promise<UploadedImage>,
  menuImage: (src: string, thumb: boolean) => commandApi.menuImage(src, thumb),
  menuSectionCreate: (name: string) => commandApi.menuSectionCreate(name) as Promise<MenuSection>,
  menuSectionUpdate: (sectionId: string, changes: SectionChanges) =>
    commandApi.menuSectionUpdate(sectionId, changes) as Promise<null>,
  menuSectionDelete: (sectionId: string) => commandApi.menuSectionDelete(sectionId),
  menuSectionsOrder: (ids: readonly string[]) => commandApi.menuSectionsOrder(ids),
  addonsLoad: (foodId: string) => commandApi.addonsLoad(foodId) as Promise<AddOnEditor>,
  addonsSave: (foodId: string, config: AddOnConfig, baseVersion: number, submit: boolean) =>
    commandApi.addonsSave(foodId, config, baseVersion, submit) as Promise<AddOnEditor>,
  addonsWithdraw: (foodId: string) => commandApi.addonsWithdraw(foodId) as Promise<AddOnEditor>,
  addonsSetOptionAvailability: (optionId: string, isAvailable: boolean) =>
    commandApi.addonsSetOptionAvailability(optionId, isAvailable) as Promise<OptionAvailability>,
};
