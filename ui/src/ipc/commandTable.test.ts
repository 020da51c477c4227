// Holds the interface's commands against the command table that the native
// build writes: the same names, and for each the same argument keys in the
// same order, each of the type and optionality the native side checks. The
// table's place is $TAVRENA_COMMAND_TABLE, else ../build/command-table.json
// beside ui/.

import { describe, expect, it } from "vitest";
import { installFakeShell } from "../test/fakeShell";
import { nativeCommands as nativeTable, written as writtenShape, type NativeShape } from "../test/nativeTable";
import { COMMANDS, commandApi } from "./commands";
import { declaredArguments, fitsNativeType } from "../test/declaredArguments";

const camel = (name: string) => name.replace(/_([a-z])/g, (_, c: string) => c.toUpperCase());

const byName = <T extends { name: string }>(list: readonly T[]) => new Map(list.map((c) => [c.name, c]));

describe("the command list and the native command table", () => {
  it("name the same commands", () => {
    const native = nativeTable()
      .map((c) => c.name)
      .sort();
    const ours = COMMANDS.map((c) => c.name).sort();
    expect(ours).toEqual(native);
    expect(new Set(ours).size).toBe(ours.length);
  });

  it("give every command the same argument keys in the same order", () => {
    const ours = byName(COMMANDS);
    const drift = nativeTable()
      .map((n) => ({ name: n.name, native: n.args.map((a) => a.key), ours: ours.get(n.name)?.args }))
      .filter((c) => JSON.stringify(c.native) !== JSON.stringify(c.ours));
    expect(drift).toEqual([]);
  });

  it("give every argument the native side's type and optionality", () => {
    const declared = declaredArguments();
    const written = (a: { type: NativeShape; optional: boolean } | undefined) =>
      a ? `${writtenShape(a.type)}${a.optional ? ", optional" : ""}` : "missing";
    const drift = nativeTable().flatMap((n) =>
      n.args
        .map((a) => ({ command: n.name, key: a.key, native: a, ours: declared.get(n.name)?.get(a.key) }))
        .filter(({ native, ours }) => !ours || ours.optional !== native.optional || !fitsNativeType(native.type, ours.shape))
        .map(({ command, key, native, ours }) => ({ command, key, native: written(native), ours: written(ours) })),
    );
    expect(drift).toEqual([]);
  }, 30_000);
});

// Values a wrapper needs to be called at all; every other parameter gets a
// text. What is sent is then compared key by key with the list.
const SAMPLE_CALLS: Partial<Record<keyof typeof commandApi, unknown[]>> = {
  menuUploadImage: [new Uint8Array([1]), new Uint8Array([2])],
  menuSectionUpdate: ["s-1", {}],
};

describe("commandApi", () => {
  it("has one wrapper per command, named in lower camel case", () => {
    expect(Object.keys(commandApi).sort()).toEqual(COMMANDS.map((c) => camel(c.name)).sort());
  });

  it.each(COMMANDS.map((c) => [c.name, c.args] as const))("%s sends exactly its listed keys, in order", async (name, keys) => {
    const shell = installFakeShell({ [name]: null });
    const wrapper = commandApi[camel(name) as keyof typeof commandApi] as (...args: unknown[]) => Promise<unknown>;
    const params = SAMPLE_CALLS[camel(name) as keyof typeof commandApi] ?? keys.map((k) => `${k}-value`);
    await wrapper(...params);
    expect(shell.invoke).toHaveBeenCalledTimes(1);
    expect(shell.invoke.mock.calls[0]?.[0]).toBe(name);
    expect(Object.keys(shell.calls(name)[0] ?? {})).toEqual([...keys]);
  });
});
