import { describe, expect, it } from "vitest";
import { fitsNativeType, type ArgumentShape } from "./declaredArguments";
import type { NativeShape } from "./nativeTable";

describe("fitsNativeType", () => {
  it.each<[NativeShape, ArgumentShape, boolean]>([
    ["text", { kind: "text" }, true],
    ["bool", { kind: "text" }, false],
    [{ choice: ["kitchen", "receipt"] }, { kind: "choice", values: ["receipt", "kitchen"] }, true],
    [{ choice: ["kitchen", "receipt"] }, { kind: "choice", values: ["kitchen"] }, false],
    [{ choice: ["stable", "pilot"] }, { kind: "choice", values: ["stable", "beta"] }, false],
    ["text", { kind: "choice", values: ["OPEN", "PAUSED"] }, true],
    ["bool", { kind: "truth" }, true],
    ["number", { kind: "number" }, true],
    ["whole", { kind: "number" }, true],
    ["text", { kind: "number" }, false],
    [{ list: "text" }, { kind: "texts" }, true],
    ["bytes", { kind: "texts" }, false],
    ["bytes", { kind: "bytes" }, true],
    [{ record: "ReportQuery", fields: [] }, { kind: "record", name: "ReportQuery" }, true],
    [{ record: "PrintPrefs", fields: [] }, { kind: "record", name: "PrintPrefs" }, true],
    [{ record: "FoodInput", fields: [] }, { kind: "record", name: "FoodPatch" }, false],
    ["FoodInput", { kind: "record", name: "FoodInput" }, false],
  ])("%j takes %j: %s", (native, shape, fits) => {
    expect(fitsNativeType(native, shape)).toBe(fits);
  });
});
