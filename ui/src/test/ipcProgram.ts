// The interface's ipc/ as the TypeScript compiler reads it, for the tests that
// hold its declared types against the native table. Compiled once per test file.

import { resolve } from "node:path";
import ts from "typescript";

export const COMMANDS_FILE = resolve(import.meta.dirname, "../ipc/commands.ts");
export const EVENTS_FILE = resolve(import.meta.dirname, "../ipc/events.ts");

/** The options of the interface's own build that decide how types read. */
export const COMPILER_OPTIONS: ts.CompilerOptions = {
  target: ts.ScriptTarget.ES2022,
  module: ts.ModuleKind.ESNext,
  moduleResolution: ts.ModuleResolutionKind.Bundler,
  jsx: ts.JsxEmit.ReactJSX,
  strict: true,
  exactOptionalPropertyTypes: true,
  skipLibCheck: true,
  noEmit: true,
  types: [],
  lib: ["lib.es2022.d.ts"],
};

export interface IpcProgram {
  checker: ts.TypeChecker;
  commands: ts.SourceFile;
  events: ts.SourceFile;
}

let compiled: IpcProgram | undefined;

export function ipcProgram(): IpcProgram {
  if (compiled) return compiled;
  const program = ts.createProgram([COMMANDS_FILE, EVENTS_FILE], COMPILER_OPTIONS);
  const commands = program.getSourceFile(COMMANDS_FILE);
  const events = program.getSourceFile(EVENTS_FILE);
  if (!commands || !events) throw new Error("ipc/commands.ts or ipc/events.ts did not compile");
  compiled = { checker: program.getTypeChecker(), commands, events };
  return compiled;
}
