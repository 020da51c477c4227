// Reads the answer type of every command, the payload type of every event and
// the type of every argument that ipc/ declares, with the TypeScript compiler,
// and holds each against the shape the native table gives it: the same keys,
// each optional and nullable as the native side writes it (or, for what the
// page sends, as the native side reads it), of the same JSON type, nested
// records and lists included.

import ts from "typescript";
import { declaredArguments, sameSet } from "./declaredArguments";
import { ipcProgram } from "./ipcProgram";
import { written, type NativeArgument, type NativeShape, type NativeValue } from "./nativeTable";

const isNull = (t: ts.Type) => (t.flags & ts.TypeFlags.Null) !== 0;
const isUndefined = (t: ts.Type) => (t.flags & (ts.TypeFlags.Undefined | ts.TypeFlags.Void)) !== 0;
const membersOf = (t: ts.Type): readonly ts.Type[] => (t.isUnion() ? t.types : [t]);

/** A text: `string`, a text literal, or a branded text such as `string & {}`. */
function isText(t: ts.Type): boolean {
  if (t.flags & ts.TypeFlags.StringLike) return true;
  return t.isIntersection() && t.types.some((part) => (part.flags & ts.TypeFlags.StringLike) !== 0);
}

/**
 * Who reads a value, and so how closely its declaration must follow the native
 * shape. The interface reads answers and payloads: their declarations say
 * exactly what the native side writes. The native side reads what the page
 * sends: a declaration may promise more than the reader needs (a key always
 * sent, never null, fewer of the texts it takes) but never less, for the reader
 * drops a key it does not know and refuses a missing required key, a null it
 * does not take and a text that is not one of its choices.
 */
export type Reader = "interface" | "native";

/** Compares one type with the native side's shapes; each difference is one line naming its place. */
export class ShapeComparer {
  constructor(private readonly checker: ts.TypeChecker) {}

  /** A whole answer or payload. */
  value(native: NativeValue, type: ts.Type, at: string): string[] {
    const members = membersOf(type).filter((t) => !isUndefined(t));
    if (native === null) {
      return members.length > 0 && members.every(isNull) ? [] : [`${at}: always null, declared ${this.text(type)}`];
    }
    const out: string[] = [];
    const nullable = members.some(isNull);
    if (nullable !== native.nullable) out.push(`${at}: ${native.nullable ? "may be null" : "never null"}, declared ${this.text(type)}`);
    out.push(
      ...this.shape(
        native.type,
        members.filter((t) => !isNull(t)),
        at,
        "interface",
      ),
    );
    return out;
  }

  /**
   * A value the page sends, as the native side reads it. Whether the argument
   * itself may be left out is the command table's own check.
   */
  sent(native: NativeShape, type: ts.Type, at: string): string[] {
    const members = membersOf(type).filter((t) => !isUndefined(t) && !isNull(t));
    return this.shape(native, members, at, "native");
  }

  private shape(native: NativeShape, members: readonly ts.Type[], at: string, reader: Reader): string[] {
    const mismatch = () => [`${at}: ${written(native)}, declared ${members.map((t) => this.text(t)).join(" | ") || "nothing"}`];
    if (members.length === 0) return mismatch();
    if (members.some((t) => t.flags & (ts.TypeFlags.Any | ts.TypeFlags.Unknown))) return [];
    if (typeof native === "string") {
      switch (native) {
        case "any":
          return [];
        case "text":
          return members.every(isText) ? [] : mismatch();
        case "bool":
          return members.every((t) => t.flags & ts.TypeFlags.BooleanLike) ? [] : mismatch();
        case "whole":
        case "number":
          return members.every((t) => t.flags & ts.TypeFlags.NumberLike) ? [] : mismatch();
        default:
          return mismatch();
      }
    }
    if ("choice" in native) {
      const texts = members.filter((t) => t.isStringLiteral()).map((t) => t.value);
      if (reader === "native") {
        // The page may send only texts the reader takes.
        return texts.length === members.length && texts.every((t) => native.choice.includes(t)) ? [] : mismatch();
      }
      // A plain text takes every choice; a union of texts must name exactly these.
      if (members.every(isText) && members.some((t) => !t.isStringLiteral())) return [];
      return texts.length === members.length && sameSet(texts, native.choice) ? [] : mismatch();
    }
    if ("list" in native) {
      const list = members[0];
      if (members.length !== 1 || !list || !this.checker.isArrayType(list)) return mismatch();
      const element = this.checker.getTypeArguments(list as ts.TypeReference)[0];
      if (!element) return mismatch();
      const elements = membersOf(element);
      const out = elements.some(isNull) ? [`${at}[]: a list holds no nulls, declared ${this.text(element)}`] : [];
      return [
        ...out,
        ...this.shape(
          native.list,
          elements.filter((t) => !isNull(t)),
          `${at}[]`,
          reader,
        ),
      ];
    }
    return this.record(native, members, at, reader);
  }

  /**
   * A record. A union of object types (an outcome with its own members for
   * each case) is read as one record: a key is optional unless every member has
   * it, and its type is what the members give it together.
   */
  private record(native: Extract<NativeShape, { fields: unknown }>, members: readonly ts.Type[], at: string, reader: Reader): string[] {
    if (!members.every((t) => t.flags & ts.TypeFlags.Object && !this.checker.isArrayType(t))) {
      return [`${at}: record ${native.record}, declared ${members.map((t) => this.text(t)).join(" | ")}`];
    }
    const declared = new Map<string, { optional: boolean; types: ts.Type[] }>();
    for (const member of members) {
      for (const property of member.getProperties()) {
        const entry = declared.get(property.name) ?? { optional: false, types: [] };
        if (property.flags & ts.SymbolFlags.Optional) entry.optional = true;
        entry.types.push(...membersOf(this.checker.getTypeOfSymbol(property)).filter((t) => !isUndefined(t)));
        declared.set(property.name, entry);
      }
    }
    for (const [key, entry] of declared) {
      if (!members.every((m) => m.getProperty(key))) entry.optional = true;
    }
    const out: string[] = [];
    for (const field of native.fields) {
      const place = `${at}.${field.key}`;
      const ours = declared.get(field.key);
      if (!ours) {
        out.push(`${place}: missing from the interface's ${this.names(members)}`);
        continue;
      }
      const nullable = ours.types.some(isNull);
      if (reader === "native") {
        if (ours.optional && !field.optional) out.push(`${place}: required by the native side, declared optional`);
        if (nullable && !field.nullable) out.push(`${place}: never null for the native side, declared nullable`);
      } else {
        if (ours.optional !== field.optional) {
          out.push(`${place}: ${field.optional ? "may be left out" : "always there"}, declared ${ours.optional ? "optional" : "required"}`);
        }
        if (nullable !== field.nullable) {
          out.push(`${place}: ${field.nullable ? "may be null" : "never null"}, declared ${nullable ? "nullable" : "never null"}`);
        }
      }
      out.push(
        ...this.shape(
          field.type,
          ours.types.filter((t) => !isNull(t)),
          place,
          reader,
        ),
      );
    }
    const known = new Set(native.fields.map((f) => f.key));
    for (const key of declared.keys()) {
      if (!known.has(key)) out.push(`${at}.${key}: not in the native record ${native.record}`);
    }
    return out;
  }

  private names(members: readonly ts.Type[]): string {
    return members.map((t) => this.text(t)).join(" | ");
  }

  private text(type: ts.Type): string {
    return this.checker.typeToString(type);
  }
}

/** The answer type each command of `COMMAND_TABLE` declares, by command. */
function declaredAnswers(checker: ts.TypeChecker, commands: ts.SourceFile): Map<string, ts.Type> {
  const module = checker.getSymbolAtLocation(commands);
  const table = module && checker.getExportsOfModule(module).find((s) => s.name === "COMMAND_TABLE");
  if (!table) throw new Error("COMMAND_TABLE not found in ipc/commands.ts");
  const out = new Map<string, ts.Type>();
  for (const entry of checker.getTypeOfSymbol(table).getProperties()) {
    const answer = checker.getTypeOfSymbol(entry).getProperty("answer");
    const signature = answer && checker.getNonNullableType(checker.getTypeOfSymbol(answer)).getCallSignatures()[0];
    if (!signature) throw new Error(`${entry.name} declares no answer type`);
    out.set(entry.name, checker.getReturnTypeOfSignature(signature));
  }
  return out;
}

/** The payload type of each event of `EVENTS`, by the event's name ("alert:ring"). */
function declaredPayloads(checker: ts.TypeChecker, events: ts.SourceFile): Map<string, ts.Type> {
  const module = checker.getSymbolAtLocation(events);
  const names = module && checker.getExportsOfModule(module).find((s) => s.name === "EVENTS");
  const payloads = events.statements.find((s): s is ts.InterfaceDeclaration => ts.isInterfaceDeclaration(s) && s.name.text === "Payloads");
  if (!names || !payloads) throw new Error("EVENTS or Payloads not found in ipc/events.ts");
  const payloadType = checker.getTypeAtLocation(payloads);
  const out = new Map<string, ts.Type>();
  for (const key of checker.getTypeOfSymbol(names).getProperties()) {
    const name = checker.getTypeOfSymbol(key);
    const payload = payloadType.getProperty(key.name);
    if (!name.isStringLiteral() || !payload) throw new Error(`the event ${key.name} has no name or no payload type`);
    out.set(name.value, checker.getTypeOfSymbol(payload));
  }
  return out;
}

export interface DeclaredShapes {
  /** How a command's declared answer differs from the native side's; a command the interface lacks is one line. */
  answer(command: string, native: NativeValue): string[];
  /** How an event's declared payload differs from the native side's. */
  payload(event: string, native: NativeValue): string[];
  /** How what the page sends as a command's argument differs from what the native side reads. */
  argument(command: string, native: NativeArgument): string[];
}

export function declaredShapes(): DeclaredShapes {
  const { checker, commands, events } = ipcProgram();
  const compare = new ShapeComparer(checker);
  const answers = declaredAnswers(checker, commands);
  const payloads = declaredPayloads(checker, events);
  const args = declaredArguments();
  return {
    argument: (command, native) => {
      const declared = args.get(command)?.get(native.key);
      return declared
        ? compare.sent(native.type, declared.declared, `${command} ${native.key}`)
        : [`${command} ${native.key}: not in the interface's table`];
    },
    answer: (command, native) => {
      const type = answers.get(command);
      return type ? compare.value(native, type, `${command} answer`) : [`${command}: not in the interface's table`];
    },
    payload: (event, native) => {
      const type = payloads.get(event);
      return type ? compare.value(native, type, `"${event}" payload`) : [`"${event}": not in the interface's catalogue`];
    },
  };
}
