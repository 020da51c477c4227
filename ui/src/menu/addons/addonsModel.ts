// The add-ons dialog's rules: new entries, the draft a proposal state starts from, what the
// proposal box shows, the price field, the draft's own check and the draft's edits.

import type { AddOnConfig, AddOnDiffCounts, AddOnEditor, AddOnGroup, AddOnOption, AddOnProposal } from "../../ipc";
import { readWholeSum } from "../../lib/typedMoney";
import { formatMoney } from "../../lib/format";

export const MAX_GROUPS = 10;
export const MAX_OPTIONS = 20;
export const TITLE_MAX = 80;
/** The dearest an option may make a dish, in so'm: the platform takes no more. */
export const PRICE_DELTA_MAX = 10_000_000;

export function newAddOnOption(): AddOnOption {
  return {
    id: null,
    title: "",
    titleUzCyrl: null,
    titleRu: null,
    description: null,
    descriptionUzCyrl: null,
    descriptionRu: null,
    priceDelta: 0,
    image: null,
    isDefault: false,
  };
}

export function newAddOnGroup(): AddOnGroup {
  return {
    id: null,
    title: "",
    titleUzCyrl: null,
    titleRu: null,
    description: null,
    descriptionUzCyrl: null,
    descriptionRu: null,
    selectionMode: "SINGLE",
    isRequired: false,
    minSelections: 0,
    maxSelections: 1,
    options: [newAddOnOption()],
  };
}

export type BoxTone = "neutral" | "highlight" | "warning";

export interface ProposalView {
  /** The box of the proposal, or none (the last approval line stands instead). */
  box: BoxTone | null;
  canWithdraw: boolean;
  editLabelKey: "addons.propose" | "addons.editProposal";
  /** Where a new draft starts from. */
  draftSource: "published" | "proposal";
}

/** A proposal that still counts: none, or approved or withdrawn ones, leave the published view. */
export function liveProposal(editor: AddOnEditor): AddOnProposal | null {
  const proposal = editor.proposal;
  if (!proposal || proposal.status === "APPROVED" || proposal.status === "WITHDRAWN") return null;
  return proposal;
}

export function proposalView(editor: AddOnEditor): ProposalView {
  const proposal = liveProposal(editor);
  if (!proposal) return { box: null, canWithdraw: false, editLabelKey: "addons.propose", draftSource: "published" };
  switch (proposal.status) {
    case "DRAFT":
      return { box: "neutral", canWithdraw: true, editLabelKey: "addons.editProposal", draftSource: "proposal" };
    case "PENDING_REVIEW":
      return { box: "highlight", canWithdraw: true, editLabelKey: "addons.editProposal", draftSource: "proposal" };
    case "REJECTED":
      return { box: "warning", canWithdraw: false, editLabelKey: "addons.editProposal", draftSource: "proposal" };
    default:
      return { box: "neutral", canWithdraw: false, editLabelKey: "addons.editProposal", draftSource: "proposal" };
  }
}

/** The create, update and delete counts of the proposal's summary, when it has them. */
export function diffCounts(proposal: AddOnProposal): AddOnDiffCounts | null {
  const diff = proposal.diff;
  if (!diff || typeof diff !== "object" || !("counts" in diff)) return null;
  const counts = diff.counts;
  if (!counts || typeof counts !== "object") return null;
  const read = (key: string) => {
    const value = (counts as Record<string, unknown>)[key];
    return typeof value === "number" ? value : 0;
  };
  return { create: read("create"), update: read("update"), delete: read("delete") };
}

function normaliseGroup(group: AddOnGroup): AddOnGroup {
  return {
    ...group,
    selectionMode: "SINGLE",
    minSelections: group.isRequired ? 1 : 0,
    maxSelections: 1,
    options: group.options.map(({ isAvailable: _availability, ...option }) => option),
  };
}

/** The draft an edit starts from: the proposal's or the published groups, one choice each, no availability. */
export function draftFromEditor(editor: AddOnEditor): AddOnConfig {
  const proposal = liveProposal(editor);
  const source = proposal ? proposal.config.groups : editor.published;
  return { groups: source.map(normaliseGroup) };
}

/**
 * The price typed into a field: whole so'm (an empty field is a free option, 0); anything else,
 * "12,5" or "-3" alike, is NaN, which the check refuses instead of sending another price.
 */
export function parsePriceInput(text: string): number {
  if (text.trim() === "") return 0;
  return readWholeSum(text) ?? Number.NaN;
}

/**
 * What a price field shows for a price it did not type itself: plain digits; nothing for a free
 * option (its placeholder reads 0, and a price typed in is not joined to a 0 already there) or an
 * invalid price.
 */
export function priceFieldText(price: number): string {
  return Number.isFinite(price) && price !== 0 ? String(price) : "";
}

export interface DraftProblem {
  key: string;
  params: Record<string, string | number>;
}

/** The draft's first problem in the order titles, options (when submitting), option titles, prices. */
export function checkDraft(draft: AddOnConfig, submit: boolean): DraftProblem | null {
  for (const [gi, group] of draft.groups.entries()) {
    const title = group.title.trim();
    if (!title) return { key: "addons.err.groupTitle", params: { n: gi + 1 } };
    if (submit && group.options.length === 0) return { key: "addons.err.noOptions", params: { group: title } };
    for (const [oi, option] of group.options.entries()) {
      const optionTitle = option.title.trim();
      if (!optionTitle) return { key: "addons.err.optionTitle", params: { group: title, n: oi + 1 } };
      if (!Number.isInteger(option.priceDelta) || option.priceDelta < 0) {
        return { key: "addons.err.price", params: { option: optionTitle } };
      }
      if (option.priceDelta > PRICE_DELTA_MAX) {
        return { key: "addons.err.priceTooLarge", params: { option: optionTitle, max: formatMoney(PRICE_DELTA_MAX) } };
      }
    }
  }
  return null;
}

/** The published options with that id take the answered state; nothing else changes. */
export function applyOptionAvailability(editor: AddOnEditor, id: string, isAvailable: boolean): AddOnEditor {
  return {
    ...editor,
    published: editor.published.map((group) => ({
      ...group,
      options: group.options.map((option) => (option.id === id ? { ...option, isAvailable } : option)),
    })),
  };
}

// --- edits of a draft --------------------------------------------------------------------------

function move<T>(items: readonly T[], index: number, by: -1 | 1): T[] {
  const to = index + by;
  if (to < 0 || to >= items.length) return items.slice();
  const next = items.slice();
  next[index] = items[to] as T;
  next[to] = items[index] as T;
  return next;
}

function withGroup(draft: AddOnConfig, gi: number, change: (group: AddOnGroup) => AddOnGroup): AddOnConfig {
  return { groups: draft.groups.map((group, i) => (i === gi ? change(group) : group)) };
}

export const draftEdits = {
  addGroup: (draft: AddOnConfig): AddOnConfig =>
    draft.groups.length >= MAX_GROUPS ? draft : { groups: [...draft.groups, newAddOnGroup()] },
  removeGroup: (draft: AddOnConfig, gi: number): AddOnConfig => ({ groups: draft.groups.filter((_, i) => i !== gi) }),
  moveGroup: (draft: AddOnConfig, gi: number, by: -1 | 1): AddOnConfig => ({ groups: move(draft.groups, gi, by) }),
  setGroupTitle: (draft: AddOnConfig, gi: number, title: string): AddOnConfig => withGroup(draft, gi, (group) => ({ ...group, title })),
  setRequired: (draft: AddOnConfig, gi: number, isRequired: boolean): AddOnConfig =>
    withGroup(draft, gi, (group) => ({ ...group, isRequired, minSelections: isRequired ? 1 : 0 })),
  addOption: (draft: AddOnConfig, gi: number): AddOnConfig =>
    withGroup(draft, gi, (group) =>
      group.options.length >= MAX_OPTIONS ? group : { ...group, options: [...group.options, newAddOnOption()] },
    ),
  removeOption: (draft: AddOnConfig, gi: number, oi: number): AddOnConfig =>
    withGroup(draft, gi, (group) => ({ ...group, options: group.options.filter((_, i) => i !== oi) })),
  moveOption: (draft: AddOnConfig, gi: number, oi: number, by: -1 | 1): AddOnConfig =>
    withGroup(draft, gi, (group) => ({ ...group, options: move(group.options, oi, by) })),
  setOptionTitle: (draft: AddOnConfig, gi: number, oi: number, title: string): AddOnConfig =>
    withGroup(draft, gi, (group) => ({
      ...group,
      options: group.options.map((option, i) => (i === oi ? { ...option, title } : option)),
    })),
  setOptionPrice: (draft: AddOnConfig, gi: number, oi: number, priceDelta: number): AddOnConfig =>
    withGroup(draft, gi, (group) => ({
      ...group,
      options: group.options.map((option, i) => (i === oi ? { ...option, priceDelta } : option)),
    })),
  setDefault: (draft: AddOnConfig, gi: number, oi: number): AddOnConfig =>
    withGroup(draft, gi, (group) => ({
      ...group,
      options: group.options.map((option, i) => ({ ...option, isDefault: i === oi })),
    })),
  clearDefault: (draft: AddOnConfig, gi: number): AddOnConfig =>
    withGroup(draft, gi, (group) => ({ ...group, options: group.options.map((option) => ({ ...option, isDefault: false })) })),
};
