// Holds the interface's event catalogue against the events that the native
// build writes: every event the native side emits is one the interface knows,
// and the other way round. The table's place is $TAVRENA_EVENT_TABLE, else
// ../build/event-table.json beside ui/.

import { describe, expect, it } from "vitest";
import { nativeEvents } from "../test/nativeTable";
import { EVENTS } from "./events";

describe("the event catalogue and the native event table", () => {
  it("name the same events, each once", () => {
    const ours = Object.values(EVENTS);
    expect([...ours].sort()).toEqual(
      nativeEvents()
        .map((e) => e.name)
        .sort(),
    );
    expect(new Set(ours).size).toBe(ours.length);
  });
});
