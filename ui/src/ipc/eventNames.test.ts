// Holds the interface's event catalogue against the event names that the
// native build writes: every event the native side emits is one the interface
// knows, and the other way round. The list's place is $TAVRENA_EVENT_NAMES,
// else ../build/event-names.json beside ui/.

import { describe, expect, it } from "vitest";
import { readNativeBuildFile } from "../test/nativeBuild";
import { EVENTS } from "./events";

const nativeNames = () =>
  readNativeBuildFile<string[]>({ what: "event names", file: "event-names.json", envVar: "TAVRENA_EVENT_NAMES" });

describe("the event catalogue and the native event names", () => {
  it("name the same events, each once", () => {
    const ours = Object.values(EVENTS);
    expect([...ours].sort()).toEqual([...nativeNames()].sort());
    expect(new Set(ours).size).toBe(ours.length);
  });
});
