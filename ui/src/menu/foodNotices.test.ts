import { describe, expect, it } from "vitest";
import type { MenuFood } from "../ipc";
import { foodNotices, photoStatus, type Photo } from "./foodNotices";
import { dish, revision } from "../test/dishes";

describe("foodNotices", () => {
  it.each<[string, MenuFood | null, string[]]>([
    ["a new dish goes to review", null, ["info:-"]],
    ["an approved dish's changes go to review", dish(), ["info:review-notice"]],
    ["a dish under first review says nothing", dish({ approvalStatus: "PENDING" }), []],
    ["a rejected dish says why", dish({ approvalStatus: "REJECTED", rejectionReason: "Rasm xira" }), ["danger:rejected-notice"]],
    [
      "an approved dish with a proposal under review names it",
      dish({ revision: revision({ status: "PENDING" }) }),
      ["info:review-notice", "info:proposal-notice"],
    ],
    [
      "an approved dish whose change was rejected says why",
      dish({ revision: revision({ status: "REJECTED", rejectionReason: "Narx" }) }),
      ["info:review-notice", "danger:revision-rejected-notice"],
    ],
  ])("%s", (_, food, expected) => {
    expect(foodNotices(food).map((n) => `${n.tone}:${n.testId ?? "-"}`)).toEqual(expected);
  });

  it.each<[string, MenuFood, string]>([
    ["the reason given", dish({ approvalStatus: "REJECTED", rejectionReason: "Rasm xira" }), "Markaziy Admin rad etdi: Rasm xira"],
    ["no reason given", dish({ approvalStatus: "REJECTED", rejectionReason: null }), "Markaziy Admin rad etdi."],
  ])("a rejection with %s reads as such", (_, food, text) => {
    expect(foodNotices(food).map((n) => n.text)).toEqual([text]);
  });

  it("names what customers still see beside a proposal", () => {
    const notices = foodNotices(dish({ name: "Osh", price: 45_000, revision: revision({ status: "PENDING" }) }));
    expect(notices[1]?.text).toBe("Tasdiq kutayotgan taklifingiz tahrirlanmoqda. Mijozlar hozir ko'radi: Osh — 45 000 so'm");
  });
});

describe("photoStatus", () => {
  it.each<[Photo, string]>([
    [{ phase: "idle" }, ""],
    [{ phase: "preparing" }, "Rasm tayyorlanmoqda…"],
    [{ phase: "uploading" }, "Rasm yuklanmoqda…"],
    [{ phase: "done", preview: "blob:x" }, "Rasm yuklandi."],
    [{ phase: "error", text: "Fayl juda katta" }, "Fayl juda katta"],
  ])("%j reads %j", (photo, text) => {
    expect(photoStatus(photo)).toBe(text);
  });
});
