// The add-on records of one dish (the published configuration and its proposal).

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
