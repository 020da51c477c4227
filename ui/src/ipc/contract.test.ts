// Holds the interface's records against the native build's tables: every
// command's answer and every event's payload has, field by field, the keys,
// the optionality, the nulls and the JSON types the native side writes, and
// every record the page sends has the keys the native side reads, never left
// out or null where it refuses that. The tables' places: $TAVRENA_COMMAND_TABLE
// and $TAVRENA_EVENT_TABLE, else ../build/command-table.json and
// ../build/event-table.json beside ui/.

import { describe, expect, it } from "vitest";
import { declaredShapes } from "../test/declaredShapes";
import { nativeCommands, nativeEvents } from "../test/nativeTable";

describe("the interface's records and the native tables", () => {
  it("give every command the native side's answer", () => {
    const declared = declaredShapes();
    expect(nativeCommands().flatMap((c) => declared.answer(c.name, c.answer))).toEqual([]);
  }, 30_000);

  it("give every event the native side's payload", () => {
    const declared = declaredShapes();
    expect(nativeEvents().flatMap((e) => declared.payload(e.name, e.payload))).toEqual([]);
  }, 30_000);

  it("send every record argument as the native side reads it", () => {
    const declared = declaredShapes();
    const records = nativeCommands().flatMap((c) =>
      c.args.filter((a) => typeof a.type === "object" && "record" in a.type).map((a) => ({ command: c.name, arg: a })),
    );
    expect(records).not.toEqual([]);
    expect(records.flatMap(({ command, arg }) => declared.argument(command, arg))).toEqual([]);
  }, 30_000);
});
