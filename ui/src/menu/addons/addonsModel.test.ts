import { describe, expect, it } from "vitest";

import {
  MAX_GROUPS,
  MAX_OPTIONS,
  applyOptionAvailability,
  checkDraft,
  diffCounts,
  draftEdits,
  draftFromEditor,
  newAddOnGroup,
  newAddOnOption,
  parsePriceInput,
  priceFieldText,
  proposalView,
} from "./addonsModel";
import type { AddOnEditor, AddOnGroup, AddOnOption, AddOnProposal } from "../../ipc";
import { formatMoney } from "../../lib/format";

const option = (changes: Partial<AddOnOption> = {}): AddOnOption => ({ ...newAddOnOption(), title: "Pishloq", ...changes });
const group = (changes: Partial<AddOnGroup> = {}): AddOnGroup => ({
  ...newAddOnGroup(),
  title: "Qo'shimchalar",
  options: [option()],
  ...changes,
});
const proposal = (status: string, changes: Partial<AddOnProposal> = {}): AddOnProposal => ({
  id: "p1",
  status,
  config: { groups: [group({ title: "Taklif" })] },
  diff: null,
  baseVersion: 2,
  submittedAt: null,
  submittedByName: null,
  reviewedAt: null,
  reviewedByName: null,
  rejectionReason: null,
  updatedAt: null,
  ...changes,
});
const editor = (changes: Partial<AddOnEditor> = {}): AddOnEditor => ({
  food: { id: "f1", name: "Lavash", price: 32000, image: null, approvalStatus: "APPROVED" },
  version: 2,
  published: [group({ title: "Chop etilgan" })],
  proposal: null,
  lastApprovedAt: null,
  lastApprovedByName: null,
  ...changes,
});

describe("the proposal's state", () => {
  it.each([
    [null, null, false, "addons.propose", "Chop etilgan"],
    ["APPROVED", null, false, "addons.propose", "Chop etilgan"],
    ["WITHDRAWN", null, false, "addons.propose", "Chop etilgan"],
    ["DRAFT", "neutral", true, "addons.editProposal", "Taklif"],
    ["PENDING_REVIEW", "highlight", true, "addons.editProposal", "Taklif"],
    ["REJECTED", "warning", false, "addons.editProposal", "Taklif"],
    ["SOMETHING_ELSE", "neutral", false, "addons.editProposal", "Taklif"],
  ])("%s: box %s, withdraw %s, %s, draft from %s", (status, box, canWithdraw, editLabelKey, firstTitle) => {
    const e = editor({ proposal: status ? proposal(status) : null });
    expect(proposalView(e)).toMatchObject({ box, canWithdraw, editLabelKey });
    expect(draftFromEditor(e).groups[0]?.title).toBe(firstTitle);
  });

  it("reads the counts of the summary when it has them", () => {
    expect(diffCounts(proposal("DRAFT", { diff: { counts: { create: 2, update: 1, delete: 0 } } }))).toEqual({
      create: 2,
      update: 1,
      delete: 0,
    });
    expect(diffCounts(proposal("DRAFT", { diff: [1, 2] }))).toBeNull();
    expect(diffCounts(proposal("DRAFT", { diff: null }))).toBeNull();
  });
});

describe("a new draft", () => {
  it("gets one choice per group and no availability", () => {
    const draft = draftFromEditor(
      editor({
        published: [
          group({
            isRequired: true,
            minSelections: 0,
            maxSelections: 3,
            selectionMode: "MULTI",
            options: [option({ id: "o1", isAvailable: false })],
          }),
        ],
      }),
    );
    const first = draft.groups[0]!;
    expect(first).toMatchObject({ selectionMode: "SINGLE", minSelections: 1, maxSelections: 1 });
    expect("isAvailable" in first.options[0]!).toBe(false);
    expect(first.options[0]!.id).toBe("o1");
  });

  it("starts empty for a dish without add-ons", () => {
    expect(draftFromEditor(editor({ published: [] }))).toEqual({ groups: [] });
  });
});

describe("the price field", () => {
  it("reads an empty field as a free option and shows a free option's field empty, as an invalid price's", () => {
    expect(parsePriceInput("  ")).toBe(0);
    expect(priceFieldText(0)).toBe("");
    expect(priceFieldText(parsePriceInput("abc"))).toBe("");
    expect(priceFieldText(1500)).toBe("1500");
  });
});

describe("the draft's check", () => {
  it.each([
    [[group({ title: "  " })], false, { key: "addons.err.groupTitle", params: { n: 1 } }],
    [[group(), group({ title: " Sous ", options: [] })], true, { key: "addons.err.noOptions", params: { group: "Sous" } }],
    [
      [group({ title: "Sous", options: [option(), option({ title: " " })] })],
      false,
      { key: "addons.err.optionTitle", params: { group: "Sous", n: 2 } },
    ],
    [
      [group({ options: [option({ title: " Pishloq ", priceDelta: 12.5 })] })],
      false,
      { key: "addons.err.price", params: { option: "Pishloq" } },
    ],
    [[group({ options: [option({ priceDelta: -1 })] })], false, { key: "addons.err.price", params: { option: "Pishloq" } }],
    [[group({ options: [option({ priceDelta: Number.NaN })] })], false, { key: "addons.err.price", params: { option: "Pishloq" } }],
    // Named as the other messages name an option, not by its place in the group.
    [
      [group({ options: [option({ title: "Qazi" }), option({ priceDelta: 10_000_001 })] })],
      false,
      { key: "addons.err.priceTooLarge", params: { option: "Pishloq", max: formatMoney(10_000_000) } },
    ],
  ])("refuses %j (submit %s)", (groups, submit, problem) => {
    expect(checkDraft({ groups }, submit)).toEqual(problem);
  });

  it("lets a draft keep a group without options", () => {
    expect(checkDraft({ groups: [group({ options: [] })] }, false)).toBeNull();
  });
});

describe("edits", () => {
  it("keep one default per group and clear it", () => {
    let draft = { groups: [group({ options: [option({ isDefault: true }), option(), option()] })] };
    draft = draftEdits.setDefault(draft, 0, 2);
    expect(draft.groups[0]!.options.map((o) => o.isDefault)).toEqual([false, false, true]);
    draft = draftEdits.clearDefault(draft, 0);
    expect(draft.groups[0]!.options.some((o) => o.isDefault)).toBe(false);
  });

  it("stop adding at ten groups and twenty options", () => {
    let draft = { groups: Array.from({ length: MAX_GROUPS }, () => group()) };
    expect(draftEdits.addGroup(draft).groups).toHaveLength(MAX_GROUPS);
    draft = { groups: [group({ options: Array.from({ length: MAX_OPTIONS }, () => option()) })] };
    expect(draftEdits.addOption(draft, 0).groups[0]!.options).toHaveLength(MAX_OPTIONS);
  });

  it("set the minimum with the required box and move entries", () => {
    let draft = { groups: [group({ title: "A" }), group({ title: "B" })] };
    draft = draftEdits.setRequired(draft, 1, true);
    expect(draft.groups[1]).toMatchObject({ isRequired: true, minSelections: 1 });
    draft = draftEdits.moveGroup(draft, 1, -1);
    expect(draft.groups.map((g) => g.title)).toEqual(["B", "A"]);
    expect(draftEdits.moveGroup(draft, 0, -1).groups.map((g) => g.title)).toEqual(["B", "A"]);
  });
});

describe("an option's switch", () => {
  it("changes only the published options with that id", () => {
    const e = editor({
      published: [group({ options: [option({ id: "o1" }), option({ id: "o2", isAvailable: true })] })],
      proposal: proposal("DRAFT", { config: { groups: [group({ options: [option({ id: "o1" })] })] } }),
    });
    const after = applyOptionAvailability(e, "o1", false);
    expect(after.published[0]!.options.map((o) => o.isAvailable)).toEqual([false, true]);
    expect(after.proposal).toBe(e.proposal);
  });
});
