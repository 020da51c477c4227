import { describe, expect, it } from "vitest";
import { tariffFields } from "../test/fixtures";
import { deliveryFeeText, feeRows, formatKm, openStatePick } from "./restaurantRules";
import type { TariffFields } from "../ipc";

const NONE: TariffFields = tariffFields();

describe("formatKm", () => {
  it.each([
    [2500, "2,5 km"],
    [3000, "3 km"],
    [1234, "1,2 km"],
    [0, "0 km"],
    [null, "—"],
  ])("%s metres read %s", (meters, text) => expect(formatKm(meters)).toBe(text));
});

describe("deliveryFeeText", () => {
  it.each([
    [true, 12000, "Bepul"],
    [true, null, "Bepul"],
    [false, 12000, "12 000 so'm"],
    [null, 0, "0 so'm"],
    [null, null, "—"],
  ])("free %s and fee %s read %s", (freeDelivery, deliveryFee, text) => expect(deliveryFeeText({ freeDelivery, deliveryFee })).toBe(text));
});

describe("feeRows", () => {
  it("a fixed mode, or no mode with a fixed fee, is one row", () => {
    expect(feeRows({ ...NONE, mode: null, fixedFee: 15000 })).toEqual([{ key: "settings.tariff.fixed", value: "15 000 so'm" }]);
    expect(feeRows({ ...NONE, mode: "FIXED" })).toEqual([{ key: "settings.tariff.fixed", value: "—" }]);
  });

  it("otherwise the distance rows, the free distance only when there is one", () => {
    expect(feeRows(NONE).map((r) => `${r.key}=${r.value}`)).toEqual([
      "settings.tariff.base=—",
      "settings.tariff.included=—",
      "settings.tariff.perKm=—",
      "settings.tariff.min=—",
      "settings.tariff.max=—",
      "settings.tariff.maxDistance=—",
    ]);
    const rows = feeRows({ ...NONE, mode: "DISTANCE", fixedFee: 5000, freeDistanceMeters: 2500, pricePerKm: 1500 });
    expect(rows.map((r) => r.key)).toContain("settings.tariff.freeUpTo");
    expect(rows.find((r) => r.key === "settings.tariff.freeUpTo")?.value).toBe("2,5 km");
    expect(rows.find((r) => r.key === "settings.tariff.perKm")?.value).toBe("1 500 so'm");
  });
});

describe("openStatePick", () => {
  it.each([
    ["OPEN", "PAUSED", false, "change"],
    ["PAUSED", "PAUSED", false, "none"],
    ["OPEN", "CLOSED", false, "confirm"],
    ["CLOSED", "CLOSED", false, "none"],
    ["CLOSED", "OPEN", false, "change"],
    ["OPEN", "PAUSED", true, "none"],
    [undefined, "OPEN", false, "none"],
  ] as const)("from %s picking %s (busy %s) does %s", (current, picked, busy, action) =>
    expect(openStatePick(current, picked, busy)).toBe(action),
  );
});
