// The add-on records of one dish (the published configuration and its proposal) and the
// add-on commands. An option's `isAvailable` alone may be left out.

import { command } from "./commandEntry";

export interface AddOnOption {
  id: string | null;
  title: string;
  titleUzCyrl: string | null;
  titleRu: string | null;
  description: string | null;
  descriptionUzCyrl: string | null;
  descriptionRu: string | null;
  priceDelta: number;
  image: string | null;
  isDefault: boolean;
  /** Left out when the platform gave none: on sale. */
  isAvailable?: boolean;
}

export interface AddOnGroup {
  id: string | null;
  title: string;
  titleUzCyrl: string | null;
  titleRu: string | null;
  description: string | null;
  descriptionUzCyrl: string | null;
  descriptionRu: string | null;
  selectionMode: string;
  isRequired: boolean;
  minSelections: number;
  maxSelections: number;
  options: AddOnOption[];
}

export interface AddOnConfig {
  groups: AddOnGroup[];
}

export interface AddOnFood {
  id: string;
  name: string;
  price: number;
  image: string | null;
  approvalStatus: string | null;
}

export interface AddOnDiffCounts {
  create: number;
  update: number;
  delete: number;
}

export interface AddOnProposal {
  id: string;
  status: string;
  config: AddOnConfig;
  /** The platform's summary; only `counts` is read. */
  diff: unknown;
  baseVersion: number;
  submittedAt: string | null;
  submittedByName: string | null;
  reviewedAt: string | null;
  reviewedByName: string | null;
  rejectionReason: string | null;
  updatedAt: string | null;
}

export interface AddOnEditor {
  food: AddOnFood;
  version: number;
  published: AddOnGroup[];
  proposal: AddOnProposal | null;
  lastApprovedAt: string | null;
  lastApprovedByName: string | null;
}

export interface OptionAvailability {
  id: string;
  isAvailable: boolean;
}

export const ADDONS_COMMANDS = {
  addons_load: command<[foodId: string], AddOnEditor>("foodId"),
  addons_save: command<[foodId: string, config: AddOnConfig, baseVersion: number, submit: boolean], AddOnEditor>(
    "foodId",
    "config",
    "baseVersion",
    "submit",
  ),
  addons_withdraw: command<[foodId: string], AddOnEditor>("foodId"),
  addons_set_option_availability: command<[optionId: string, isAvailable: boolean], OptionAvailability>("optionId", "isAvailable"),
};
