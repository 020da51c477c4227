import { describe, expect, it } from "vitest";
import { availabilityDone, availabilityFailed } from "./availabilityRules";

describe("the in-stock switches' messages", () => {
  it.each<[string, () => string, string]>([
    ["one dish back on sale", () => availabilityDone(true, 1, "Osh"), "«Osh»: Bor"],
    ["one dish sold out", () => availabilityDone(false, 1, "Osh"), "«Osh»: Tugagan"],
    ["a selection, by its count", () => availabilityDone(false, 3), "3 ta taom yangilandi."],
    ["one dish that failed, by name", () => availabilityFailed("Internet yo'q", "Osh"), "«Osh» saqlanmadi: Internet yo'q"],
    ["a selection that failed, with the error alone", () => availabilityFailed("Internet yo'q"), "Internet yo'q"],
  ])("%s", (_, message, expected) => {
    expect(message()).toBe(expected);
  });
});
