// Reads the JSON files the native build writes into build/ for the interface's
// drift tests. A missing file fails the test: without it the check cannot run.

import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";

export interface NativeBuildFile {
  /** What the file holds, for the failure text: "command table". */
  what: string;
  /** Its name in build/: "command-table.json". */
  file: string;
  /** The environment variable that points at it instead. */
  envVar: string;
}

/** The place of the file: $envVar, else ../build/<file> beside ui/. */
export function nativeBuildPath({ file, envVar }: NativeBuildFile): string {
  return process.env[envVar] ?? resolve(import.meta.dirname, "../../../build", file);
}

export function readNativeBuildFile<T>(file: NativeBuildFile): T {
  const path = nativeBuildPath(file);
  if (!existsSync(path)) {
    throw new Error(
      `The native build's ${file.file} is missing at ${path}. Build the native side first ` +
        `(it writes the ${file.what} there), or point ${file.envVar} at the ${file.what}.`,
    );
  }
  return JSON.parse(readFileSync(path, "utf8")) as T;
}
