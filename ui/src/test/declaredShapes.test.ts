import ts from "typescript";
import { beforeAll, describe, expect, it } from "vitest";
import { ShapeComparer } from "./declaredShapes";
import { COMPILER_OPTIONS } from "./ipcProgram";
import type { NativeShape, NativeValue } from "./nativeTable";

const field = (key: string, type: NativeShape, optional = false, nullable = false) => ({ key, type, optional, nullable });

/** The native record the cases are held against. */
const SAMPLE: NativeValue = {
  nullable: false,
  type: {
    record: "Sample",
    fields: [
      field("id", "text"),
      field("note", "text", false, true),
      field("after", "whole", true),
      field("light", { choice: ["green", "red"] }),
      field("tags", { list: "text" }),
      field("inner", { record: "Inner", fields: [field("on", "bool")] }, false, true),
    ],
  },
};

// The library's declarations are parsed once for all the cases: each case
// compiles a program of its own, and parsing them again made every case slow
// on a busy machine.
const libraries = new Map<string, ts.SourceFile | undefined>();

/** The type `T` declared in TypeScript, with the checker that reads it. */
function declared(declaration: string): { checker: ts.TypeChecker; type: ts.Type } {
  const file = "/virtual/sample.ts";
  const host = ts.createCompilerHost(COMPILER_OPTIONS);
  const read = host.getSourceFile.bind(host);
  host.getSourceFile = (name, version, ...rest) => {
    if (name === file) return ts.createSourceFile(name, declaration, version);
    if (!libraries.has(name)) libraries.set(name, read(name, version, ...rest));
    return libraries.get(name);
  };
  const program = ts.createProgram([file], COMPILER_OPTIONS, host);
  const checker = program.getTypeChecker();
  const source = program.getSourceFile(file);
  const alias = source?.statements.find(ts.isTypeAliasDeclaration);
  if (!alias) throw new Error("no type T");
  return { checker, type: checker.getTypeAtLocation(alias) };
}

/** The differences of `T` from the native value, as an answer the interface reads. */
function drift(declaration: string, native: NativeValue = SAMPLE): string[] {
  const { checker, type } = declared(declaration);
  return new ShapeComparer(checker).value(native, type, "answer");
}

/** The differences of `T` from the native record, as an argument the native side reads. */
function sentDrift(declaration: string, native: NativeShape): string[] {
  const { checker, type } = declared(declaration);
  return new ShapeComparer(checker).sent(native, type, "input");
}

const SAME = `{ id: string; note: string | null; after?: number; light: "green" | "red"; tags: string[]; inner: { on: boolean } | null }`;

describe("ShapeComparer", () => {
  // The first program parses the library's declarations, which takes seconds on a busy machine.
  beforeAll(() => void declared("type T = string;"), 60_000);

  it("finds nothing in a type that is the native record", () => {
    expect(drift(`type T = ${SAME};`)).toEqual([]);
    expect(drift(`type T = ${SAME.replace('"green" | "red"', "string")};`)).toEqual([]);
  });

  it.each<[string, string, string[]]>([
    ["a renamed field", SAME.replace("note:", "notes:"), ["answer.note: missing", "answer.notes: not in the native record"]],
    ["a missing field", SAME.replace("id: string; ", ""), ["answer.id: missing"]],
    ["an extra field", SAME.replace("id: string;", "id: string; extra: number;"), ["answer.extra: not in the native record"]],
    ["a field wrongly optional", SAME.replace("id:", "id?:"), ["answer.id: always there, declared optional"]],
    ["a field wrongly required", SAME.replace("after?:", "after:"), ["answer.after: may be left out, declared required"]],
    ["a field wrongly nullable", SAME.replace("id: string", "id: string | null"), ["answer.id: never null"]],
    ["a field wrongly never null", SAME.replace("note: string | null", "note: string"), ["answer.note: may be null"]],
    ["a field of another type", SAME.replace("id: string", "id: number"), ["answer.id: text, declared number"]],
    ["other choices", SAME.replace('"green" | "red"', '"green" | "blue"'), ["answer.light: "]],
    ["a list of another type", SAME.replace("tags: string[]", "tags: number[]"), ["answer.tags[]: text"]],
    ["a nested record's field", SAME.replace("on: boolean", "off: boolean"), ["answer.inner.on: missing", "answer.inner.off"]],
  ])("finds %s", (_, type, expected) => {
    const found = drift(`type T = ${type};`);
    expect(found).toHaveLength(expected.length);
    expected.forEach((start, i) => expect(found[i]).toContain(start));
  });

  it("reads an outcome's cases as one record whose case members are optional", () => {
    const outcome: NativeValue = {
      nullable: false,
      type: {
        record: "Outcome",
        fields: [field("outcome", { choice: ["ok", "no"] }), field("count", "whole", true), field("reason", "text", true)],
      },
    };
    expect(drift(`type T = { outcome: "ok"; count: number } | { outcome: "no"; reason: string };`, outcome)).toEqual([]);
    expect(drift(`type T = { outcome: "ok"; count: number } | { outcome: "no" };`, outcome)).toEqual([
      expect.stringContaining("answer.reason: missing"),
    ]);
    expect(drift(`type T = { outcome: "ok" | "no"; count: number; reason?: string };`, outcome)).toEqual([
      expect.stringContaining("answer.count: may be left out, declared required"),
    ]);
  });

  describe("for a record the page sends", () => {
    /** What the native side reads: `id` required, `note` left out or null, `light` one of two texts. */
    const READ: NativeShape = {
      record: "Input",
      fields: [
        field("id", "text"),
        field("note", "text", true, true),
        field("count", "whole", true),
        field("light", { choice: ["green", "red"] }, true),
        field("tags", { list: "text" }, true),
      ],
    };
    const SENT = `{ id: string; note: string | null; count?: number; light: "green" | "red"; tags: string[] }`;

    it("takes a declaration that always sends what the reader could do without", () => {
      expect(sentDrift(`type T = ${SENT};`, READ)).toEqual([]);
      expect(sentDrift(`type T = ${SENT.replace("note: string | null", "note?: string")};`, READ)).toEqual([]);
      expect(sentDrift(`type T = ${SENT.replace('"green" | "red"', '"green"')};`, READ)).toEqual([]);
      expect(sentDrift(`type T = ${SENT} | null;`, READ)).toEqual([]);
    });

    it.each<[string, string, string[]]>([
      ["a renamed field", SENT.replace("id:", "key:"), ["input.id: missing", "input.key: not in the native record Input"]],
      ["a missing field", SENT.replace("tags: string[]", ""), ["input.tags: missing"]],
      ["an extra field", SENT.replace("id: string;", "id: string; extra: number;"), ["input.extra: not in the native record Input"]],
      ["a field wrongly optional", SENT.replace("id:", "id?:"), ["input.id: required by the native side, declared optional"]],
      [
        "a null the reader refuses",
        SENT.replace("count?: number", "count?: number | null"),
        ["input.count: never null for the native side"],
      ],
      ["a text the reader does not take", SENT.replace('"green" | "red"', '"green" | "blue"'), ["input.light: "]],
      ["any text where the reader takes a few", SENT.replace('"green" | "red"', "string"), ["input.light: "]],
      ["a field of another type", SENT.replace("id: string", "id: number"), ["input.id: text, declared number"]],
    ])("finds %s", (_, type, expected) => {
      const found = sentDrift(`type T = ${type};`, READ);
      expect(found).toHaveLength(expected.length);
      expected.forEach((start, i) => expect(found[i]).toContain(start));
    });
  });

  it("holds a whole value's null against the native side's", () => {
    expect(drift(`type T = ${SAME} | null;`)).toEqual([expect.stringContaining("answer: never null")]);
    expect(drift(`type T = null;`, null)).toEqual([]);
    expect(drift(`type T = boolean;`, null)).toEqual([expect.stringContaining("answer: always null")]);
    expect(drift(`type T = string | null;`, { type: "text", nullable: true })).toEqual([]);
  });
});
