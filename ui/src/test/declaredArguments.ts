// Reads the argument types the interface's command table declares, with the
// TypeScript compiler, so a test can hold them against the types the native
// command table gives ("text", "bool", a record with its fields, …).

import ts from "typescript";
import { ipcProgram } from "./ipcProgram";
import type { NativeShape } from "./nativeTable";

/** What an argument's declared type is, in the native table's terms. */
export type ArgumentShape =
  | { kind: "text" }
  | { kind: "choice"; values: readonly string[] }
  | { kind: "truth" }
  | { kind: "number" }
  | { kind: "texts" }
  | { kind: "bytes" }
  | { kind: "record"; name: string };

export interface DeclaredArgument {
  /** The declared type as TypeScript writes it, for a failure's text. */
  type: string;
  /** Left out or null may be sent. */
  optional: boolean;
  shape: ArgumentShape;
  /** The declared type itself, for a record's comparison field by field. */
  declared: ts.Type;
}

export const sameSet = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && [...a].sort().every((v, i) => v === [...b].sort()[i]);

/**
 * Whether the native side's type takes what the interface declares; a record
 * is the native record of its name, whose fields the contract test compares.
 */
export function fitsNativeType(native: NativeShape, shape: ArgumentShape): boolean {
  switch (shape.kind) {
    case "text":
      return native === "text";
    case "choice":
      // An enumeration may travel as plain text the native side checks itself.
      return native === "text" || (typeof native === "object" && "choice" in native && sameSet(native.choice, shape.values));
    case "truth":
      return native === "bool";
    case "number":
      return native === "number" || native === "whole";
    case "texts":
      return typeof native === "object" && "list" in native && native.list === "text";
    case "bytes":
      return native === "bytes";
    case "record":
      return typeof native === "object" && "record" in native && native.record === shape.name;
  }
}

/** The name a type is written with where it is a plain reference (`FoodPatch`), so an alias keeps its name. */
function writtenName(node: ts.TypeNode | undefined): string | undefined {
  return node && ts.isTypeReferenceNode(node) && !node.typeArguments ? node.typeName.getText() : undefined;
}

function shapeOf(checker: ts.TypeChecker, type: ts.Type, kept: readonly ts.Type[], written?: string): ArgumentShape | null {
  if (kept.length > 0 && kept.every((t) => t.isStringLiteral())) {
    return { kind: "choice", values: kept.map((t) => t.value) };
  }
  if (kept.length > 0 && kept.every((t) => (t.flags & ts.TypeFlags.BooleanLiteral) !== 0)) return { kind: "truth" };
  const one = kept.length === 1 ? kept[0] : undefined;
  if (one && one.flags & ts.TypeFlags.String) return { kind: "text" };
  if (one && one.flags & ts.TypeFlags.Number) return { kind: "number" };
  if (one && checker.isArrayType(one)) {
    const element = checker.getTypeArguments(one as ts.TypeReference)[0];
    return element && element.flags & ts.TypeFlags.String ? { kind: "texts" } : null;
  }
  if (one?.getSymbol()?.name === "ArrayLike") return { kind: "bytes" };
  const name = written ?? type.aliasSymbol?.name ?? one?.aliasSymbol?.name ?? one?.getSymbol()?.name;
  return name ? { kind: "record", name } : null;
}

function declared(checker: ts.TypeChecker, type: ts.Type, optional: boolean, node?: ts.TypeNode): DeclaredArgument {
  const parts = type.isUnion() ? type.types : [type];
  const kept = parts.filter((t) => (t.flags & (ts.TypeFlags.Null | ts.TypeFlags.Undefined)) === 0);
  const shape = shapeOf(checker, type, kept, writtenName(node));
  const text = checker.typeToString(type);
  if (!shape) throw new Error(`an argument of type ${text} has no native counterpart`);
  return { type: text, optional: optional || kept.length !== parts.length, shape, declared: type };
}

/** The keys an entry sends: the texts given to `command`, or the list given to `encoded`. */
function keysOf(call: ts.CallExpression): string[] {
  const literals = (nodes: readonly ts.Expression[]) =>
    nodes.map((n) => {
      if (!ts.isStringLiteral(n)) throw new Error(`an argument key that is not a text: ${n.getText()}`);
      return n.text;
    });
  const first = call.arguments[0];
  if (first && ts.isArrayLiteralExpression(first)) return literals(first.elements);
  return literals(call.arguments);
}

/**
 * For every command of `COMMAND_TABLE`, its argument keys with their declared
 * types: each parameter of the entry's tuple stands for the key at its place,
 * and a record parameter whose fields travel as keys of their own (the changes
 * of a section) stands for those fields.
 */
export function declaredArguments(): Map<string, Map<string, DeclaredArgument>> {
  const { checker, commands: source } = ipcProgram();
  const moduleSymbol = checker.getSymbolAtLocation(source);
  const table = moduleSymbol && checker.getExportsOfModule(moduleSymbol).find((s) => s.name === "COMMAND_TABLE");
  if (!table) throw new Error("COMMAND_TABLE not found in ipc/commands.ts");

  const result = new Map<string, Map<string, DeclaredArgument>>();
  for (const entry of checker.getTypeOfSymbol(table).getProperties()) {
    const node = entry.valueDeclaration ?? entry.declarations?.[0];
    if (!node || !ts.isPropertyAssignment(node) || !ts.isCallExpression(node.initializer)) {
      throw new Error(`${entry.name} is not written as command<…>(…) or encoded<…>(…)`);
    }
    const call = node.initializer;
    const tuple = call.typeArguments?.[0];
    if (!tuple || !ts.isTupleTypeNode(tuple)) throw new Error(`${entry.name} names no parameter list`);
    const keys = keysOf(call);
    const args = new Map<string, DeclaredArgument>();
    let at = 0;
    for (const element of tuple.elements) {
      if (!ts.isNamedTupleMember(element)) throw new Error(`${entry.name} has a parameter without a name`);
      const type = checker.getTypeFromTypeNode(element.type);
      const fields = type.isUnion() || type.getSymbol()?.name === "ArrayLike" ? [] : type.getProperties();
      const spread = keys[at] !== element.name.text && fields.length > 0 && fields.every((f) => keys.includes(f.name));
      if (spread) {
        for (const field of fields) {
          const optional = (field.flags & ts.SymbolFlags.Optional) !== 0;
          args.set(field.name, declared(checker, checker.getTypeOfSymbol(field), optional));
          at += 1;
        }
        continue;
      }
      const key = keys[at];
      if (key !== undefined) args.set(key, declared(checker, type, element.questionToken !== undefined, element.type));
      at += 1;
    }
    result.set(entry.name, args);
  }
  return result;
}
