// The native build's command table and event table as the interface's drift
// tests read them: every command's arguments and answer, every event's
// payload, each in the native side's machine tags.

import { readNativeBuildFile } from "./nativeBuild";

/**
 * A value's shape: "text", "bool", "whole", "number", "any", "null", "bytes",
 * one of a few texts, a list, or a record with its fields (for an argument, as
 * the native side reads them).
 */
export type NativeShape = string | { choice: string[] } | { list: NativeShape } | { record: string; fields: NativeField[] };

export interface NativeField {
  key: string;
  type: NativeShape;
  /** The key may be left out. */
  optional: boolean;
  /** The value may be null. */
  nullable: boolean;
}

/** A whole answer or payload; null where it is always null. */
export type NativeValue = { type: NativeShape; nullable: boolean } | null;

export interface NativeArgument {
  key: string;
  type: NativeShape;
  optional: boolean;
}

export interface NativeCommand {
  name: string;
  mode: "sync" | "async";
  args: NativeArgument[];
  answer: NativeValue;
}

export interface NativeEvent {
  name: string;
  payload: NativeValue;
}

export const nativeCommands = () =>
  readNativeBuildFile<NativeCommand[]>({
    what: "command table",
    file: "command-table.json",
    envVar: "TAVRENA_COMMAND_TABLE",
  });

export const nativeEvents = () =>
  readNativeBuildFile<NativeEvent[]>({ what: "event table", file: "event-table.json", envVar: "TAVRENA_EVENT_TABLE" });

/** The shape as one line, for a failure's text. */
export function written(shape: NativeShape): string {
  if (typeof shape === "string") return shape;
  if ("choice" in shape) return shape.choice.map((c) => JSON.stringify(c)).join(" | ");
  if ("list" in shape) return `${written(shape.list)}[]`;
  return shape.record;
}
