// What the dish editor tells above its fields, and what it says of the photo
// on its way: pure, from the dish and the photo's phase.

import { translate } from "../i18n/translate";
import type { MenuFood } from "../ipc";
import { formatMoney } from "../lib/format";
import { hasPendingProposal } from "./foodEditorModel";

export interface FoodNotice {
  tone: "info" | "danger";
  text: string;
  testId?: string;
}

const rejected = (reason: string | null) => (reason ? translate("food.rejectedNotice", { reason }) : translate("food.rejectedNoReason"));

/**
 * A new dish goes to review; an approved one's moderated changes do too; a
 * proposal under review is named with the values customers still see; a
 * rejected dish or a rejected change says why.
 */
export function foodNotices(food: MenuFood | null): FoodNotice[] {
  if (!food) return [{ tone: "info", text: translate("food.newNotice") }];
  const notices: FoodNotice[] = [];
  if (food.approvalStatus === "APPROVED") {
    notices.push({ tone: "info", text: translate("food.reviewNotice"), testId: "review-notice" });
  }
  if (hasPendingProposal(food)) {
    notices.push({
      tone: "info",
      text: `${translate("food.proposalNotice")} ${translate("food.liveValues", { name: food.name, price: formatMoney(food.price) })}`,
      testId: "proposal-notice",
    });
  }
  if (food.approvalStatus === "REJECTED") {
    notices.push({ tone: "danger", text: rejected(food.rejectionReason), testId: "rejected-notice" });
  }
  if (food.approvalStatus === "APPROVED" && food.revision?.status === "REJECTED") {
    notices.push({ tone: "danger", text: rejected(food.revision.rejectionReason), testId: "revision-rejected-notice" });
  }
  return notices;
}

export type Photo =
  | { phase: "idle" }
  | { phase: "preparing" }
  | { phase: "uploading" }
  | { phase: "done"; preview: string }
  | { phase: "error"; text: string };

/** The line under the photo button: what the photo on its way is doing, or why it failed. */
export function photoStatus(photo: Photo): string {
  switch (photo.phase) {
    case "preparing":
      return translate("food.imagePreparing");
    case "uploading":
      return translate("food.imageUploading");
    case "done":
      return translate("food.imageUploaded");
    case "error":
      return photo.text;
    case "idle":
      return "";
  }
}
