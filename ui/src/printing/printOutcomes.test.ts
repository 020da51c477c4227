import { describe, expect, it } from "vitest";
import type { PrintRunResult, SaveOutcome } from "../ipc";
import { autoPrintMessage, pdfResult, runResult, type PrintResult } from "./printRules";

describe("runResult", () => {
  it.each<[PrintRunResult, PrintResult]>([
    [
      { status: "sent", printer: "Kitchen", printerState: null },
      { kind: "sent", printer: "Kitchen" },
    ],
    [
      { status: "printerUnavailable", printer: "Kitchen", printerState: "paperOut" },
      { kind: "printerUnavailable", printer: "Kitchen", state: "paperOut" },
    ],
    [
      { status: "needsPerson", printer: null, printerState: null },
      { kind: "needsPerson", printer: null },
    ],
    [{ status: "failed", printer: "Kitchen", printerState: "error" }, { kind: "failed" }],
  ])("%j means %j", (ran, expected) => {
    expect(runResult(ran)).toEqual(expected);
  });
});

describe("pdfResult", () => {
  it.each<[SaveOutcome, PrintResult]>([
    [
      { outcome: "saved", path: "/home/k/chek.pdf", bytes: 2048 },
      { kind: "pdfSaved", path: "/home/k/chek.pdf" },
    ],
    [{ outcome: "cancelled" }, { kind: "pdfCancelled" }],
    [
      { outcome: "failed", reason: "diskFull" },
      { kind: "pdfFailed", reason: "diskFull" },
    ],
  ])("%j means %j", (saved, expected) => {
    expect(pdfResult(saved)).toEqual(expected);
  });
});

describe("autoPrintMessage", () => {
  it.each<[PrintResult, string | null, "success" | "danger" | null]>([
    [{ kind: "sent", printer: "Kitchen" }, "Avtomatik chop etildi: Oshxona cheki, TV-1", "success"],
    [{ kind: "needsPerson", printer: null }, null, "danger"],
    [{ kind: "failed" }, "Avtomatik chop etilmadi: Oshxona cheki, TV-1. «Chop etish» tugmasi bilan qayta urinib ko'ring.", "danger"],
    [{ kind: "printerUnavailable", printer: "Kitchen", state: null }, null, "danger"],
    [{ kind: "skipped", reason: "alreadyPrinted" }, null, null],
  ])("%j", (result, message, tone) => {
    const said = autoPrintMessage(result, "Oshxona cheki", "TV-1");
    expect(said?.tone ?? null).toBe(tone);
    if (message !== null) expect(said?.message).toBe(message);
  });
});
