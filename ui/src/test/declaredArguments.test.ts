import { describe, expect, it } from "vitest";
import { fitsNativeType, type ArgumentShape } from "./declaredArguments";

describe("fitsNativeType", () => {
  it.each<[string, ArgumentShape, boolean]>([
    ["text", { kind: "text" }, true],
    ["a truth value", { kind: "text" }, false],
    ['"kitchen" or "receipt"', { kind: "choice", values: ["receipt", "kitchen"] }, true],
    ['"kitchen" or "receipt"', { kind: "choice", values: ["kitchen"] }, false],
    ['"stable" or "pilot"', { kind: "choice", values: ["stable", "beta"] }, false],
    ["text", { kind: "choice", values: ["OPEN", "PAUSED"] }, true],
    ["a truth value", { kind: "truth" }, true],
    ["a number", { kind: "number" }, true],
    ["a whole number", { kind: "number" }, true],
    ["text", { kind: "number" }, false],
    ["a list of texts", { kind: "texts" }, true],
    ["a list of bytes", { kind: "texts" }, false],
    ["a list of bytes", { kind: "bytes" }, true],
    ["ReportQuery", { kind: "record", name: "ReportQuery" }, true],
    ["a PrintPrefs record", { kind: "record", name: "PrintPrefs" }, true],
    ["FoodInput", { kind: "record", name: "FoodPatch" }, false],
  ])("%s takes %j: %s", (native, shape, fits) => {
    expect(fitsNativeType(native, { type: "", optional: false, shape })).toBe(fits);
  });
});
