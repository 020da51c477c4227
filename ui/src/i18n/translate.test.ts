import { describe, expect, it } from "vitest";
import { TEXTS } from "../texts";
import { installTexts, LANGUAGE, translate } from "./translate";

describe("translate", () => {
  it.each([
    ["an unknown key gives the key", "nav.nowhere", undefined, "nav.nowhere"],
    ["a parameter fills its placeholder", "nav.newOrders", { count: "3" }, "3 ta yangi buyurtma"],
    ["a number is inserted as text", "nav.newOrders", { count: 12 }, "12 ta yangi buyurtma"],
    ["without parameters the placeholder stays", "nav.newOrders", undefined, "{count} ta yangi buyurtma"],
    ["a missing parameter leaves its placeholder", "nav.newOrders", { other: 1 }, "{count} ta yangi buyurtma"],
    ["a null parameter leaves its placeholder", "nav.newOrders", { count: null }, "{count} ta yangi buyurtma"],
    ["an empty text parameter empties the placeholder", "app.version", { version: "" }, "Versiya "],
    ["a parameter is not read as a pattern", "status.lastSync", { time: "$& $1" }, "So'nggi sinxron: $& $1"],
  ])("%s", (_, key, params, expected) => {
    expect(translate(key, params)).toBe(expected);
  });

  it("takes texts from the Uzbek dictionary", () => {
    expect(LANGUAGE).toBe("uz");
    expect(translate("error.malformed")).toBe("Server kutilmagan javob qaytardi.");
  });

  it("gives keys until a dictionary is in place, and that dictionary's texts after", () => {
    installTexts({});
    expect(translate("error.malformed")).toBe("error.malformed");
    installTexts({ uz: { "error.malformed": "Boshqa" } });
    expect(translate("error.malformed")).toBe("Boshqa");
    installTexts(TEXTS);
  });
});
