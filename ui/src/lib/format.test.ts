import { describe, expect, it } from "vitest";
import { formatDateTime, formatMoney, formatTime } from "./format";

describe("formatMoney", () => {
  it.each([
    [1234567, "1 234 567 so'm"],
    [0, "0 so'm"],
    [999, "999 so'm"],
    [-25000, "-25 000 so'm"],
    [1500.6, "1 501 so'm"],
  ])("%d → %s", (amount, expected) => {
    expect(formatMoney(amount)).toBe(expected);
  });

  it("separates digit groups with plain spaces only", () => {
    expect(formatMoney(1234567)).not.toMatch(/[\u00a0\u202f]/);
  });
});

describe("formatTime and formatDateTime", () => {
  it("shows Tashkent's clock whatever the zone of the time text", () => {
    expect(formatTime("2024-05-01T10:05:00Z")).toBe("15:05");
    expect(formatTime("2024-05-01T12:05:00+02:00")).toBe("15:05");
  });

  it("uses a 24-hour clock with two-digit hours past midnight", () => {
    expect(formatTime("2024-05-01T19:30:00Z")).toBe("00:30");
    expect(formatTime("2024-05-01T13:07:00Z")).toBe("18:07");
  });

  it("adds the two-digit day and month of Tashkent's date", () => {
    const text = formatDateTime("2024-05-01T19:30:00Z");
    expect(text).toMatch(/^02\D05\D+00:30$/);
  });

  it.each([null, undefined, "", "kecha", "2024-13-45T99:00:00Z"])("shows — for %j", (value) => {
    expect(formatTime(value)).toBe("—");
    expect(formatDateTime(value)).toBe("—");
  });
});
