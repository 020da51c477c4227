import { describe, expect, it } from "vitest";
import { sessionCloseTimed, sessionTimeLeft, syncText } from "./clockTexts";

const NOW = Date.parse("2024-05-01T10:00:00Z");
const inMinutes = (m: number) => new Date(NOW + m * 60_000).toISOString();

describe("sessionTimeLeft", () => {
  it.each([
    ["95 minutes", inMinutes(95), { label: "1 soat 35 daq", close: false }],
    ["31 minutes", inMinutes(31), { label: "31 daq", close: false }],
    ["30 minutes", inMinutes(30), { label: "30 daq", close: true }],
    ["30.9 minutes rounds down", inMinutes(30.9), { label: "30 daq", close: true }],
    ["two whole hours", inMinutes(120), { label: "2 soat 0 daq", close: false }],
    ["less than a minute", inMinutes(0.5), { label: "0 daq", close: true }],
    ["the moment of expiry", inMinutes(0), { label: "0 daq", close: true }],
    ["an expiry already past", inMinutes(-10), { label: "0 daq", close: true }],
  ])("%s", (_, expiresAt, expected) => {
    expect(sessionTimeLeft(expiresAt, NOW)).toEqual(expected);
  });

  it.each([null, undefined, "", "ertaga"])("shows no countdown for %j", (expiresAt) => {
    expect(sessionTimeLeft(expiresAt, NOW)).toBeNull();
  });
});

describe("sessionCloseTimed", () => {
  it.each([
    ["95 minutes left: not yet, from the first moment below 31", inMinutes(95), { value: false, until: NOW + 64 * 60_000 + 1 }],
    ["31 minutes left", inMinutes(31), { value: false, until: NOW + 1 }],
    ["30.9 minutes left", inMinutes(30.9), { value: true, until: null }],
    ["past the end", inMinutes(-1), { value: true, until: null }],
    ["no readable end", "ertaga", { value: false, until: null }],
  ])("%s", (_, expiresAt, expected) => {
    expect(sessionCloseTimed(expiresAt, NOW)).toEqual(expected);
    if (expected.until !== null) {
      expect(sessionTimeLeft(expiresAt, expected.until - 1)?.close).toBe(false);
      expect(sessionTimeLeft(expiresAt, expected.until)?.close).toBe(true);
    }
  });
});

describe("syncText", () => {
  it.each([
    ["never synced", null, "Hali sinxron bo'lmagan"],
    ["just now", inMinutes(-0.5), "So'nggi sinxron: hozirgina"],
    ["one minute ago, still fresh", inMinutes(-1.99), "So'nggi sinxron: 1 daqiqa oldin"],
    ["from the second whole minute on, stale", inMinutes(-2), "Ma'lumot 2 daqiqa oldin holatida — jonli emas"],
    ["an hour ago, by the time of day", inMinutes(-75), "Ma'lumot 13:45 holatida — jonli emas"],
  ])("%s", (_, lastSyncAt, expected) => {
    expect(syncText(lastSyncAt, NOW)).toBe(expected);
  });
});
