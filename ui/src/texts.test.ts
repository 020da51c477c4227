import { describe, expect, it } from "vitest";
import { LANGUAGE, translate } from "./i18n/translate";
import { ORDER_STAGES } from "./lib/orderRules";
import { AREA_TEXTS, TEXTS } from "./texts";

describe("the dictionary", () => {
  const keys = Object.keys(TEXTS[LANGUAGE] ?? {});
  const groupSize = (group: string) => keys.filter((k) => k.split(".")[0] === group).length;

  // Groups that belong wholly to the shell, the bridge and the login screen.
  it.each([
    ["app", 5],
    ["nav", 8],
    ["topbar", 14],
    ["status", 12],
    ["role", 4],
    ["footer", 3],
    ["error", 14],
    ["login", 20],
    ["session", 3],
    ["order", 20],
    ["stage", 6],
    ["action", 17],
    ["reason", 9],
    ["popup", 23],
    ["dialog", 1],
    ["offline", 4],
    ["addons", 58], // the order lines' two and the add-ons dialog's
    ["clock", 4],
    ["weather", 23],
    ["sound", 14],
    ["notify", 9],
    ["dashboard", 34],
    ["orders", 29],
    ["detail", 23],
  ])("holds the %s group's %i keys", (group, size) => {
    expect(groupSize(group)).toBe(size);
  });

  it("has a text for every value of the keys composed at run time", () => {
    const composed = [
      ...["MANAGER", "STAFF"].map((r) => `role.${r}`),
      ...["MANAGER", "STAFF"].map((r) => `staff.role.${r}`),
      ...["OPEN", "PAUSED", "CLOSED"].map((s) => `topbar.openState.${s}`),
      ...["connected", "connecting", "reconnecting", "disconnected"].map((s) => `status.sse.${s}`),
      ...[
        "PENDING",
        "CONFIRMED",
        "PREPARING",
        "COURIER_SEARCHING",
        "NO_COURIER",
        "COURIER_ASSIGNED",
        "COURIER_GOING_TO_RESTAURANT",
        "READY_FOR_PICKUP",
        "PICKED_UP",
        "COURIER_GOING_TO_CUSTOMER",
        "DELIVERED",
        "REJECTED",
        "CANCELLED",
        "AWAITING_PAYMENT",
      ].map((s) => `order.status.${s}`),
      ...["CUSTOMER", "RESTAURANT", "COURIER", "SUPER_ADMIN", "SYSTEM", "TELEGRAM"].map((a) => `order.actor.${a}`),
      ...ORDER_STAGES.flatMap((s) => [`stage.${s}`, `orders.empty.${s}`]),
      ...["clear", "mainlyClear", "partlyCloudy", "cloudy", "fog", "rain", "heavyRain", "snow", "thunderstorm"].map(
        (c) => `weather.cond.${c}`,
      ),
      ...["enabled", "disabledForApplication", "disabledForUser", "unavailable"].map((s) => `notify.setting.${s}`),
      ...["noServer", "noDevice", "failed"].flatMap((r) => [`sound.cause.${r}`, `settings.app.unheard.${r}`]),
    ];
    for (const key of composed) expect(translate(key)).not.toBe(key);
  });

  it("holds the app tab's thirteen keys among the settings texts", () => {
    expect(keys.filter((k) => k.startsWith("settings.app.")).length).toBe(13);
  });

  it("takes each key from one area only", () => {
    const owners = new Map<string, string[]>();
    for (const [area, texts] of Object.entries(AREA_TEXTS)) {
      for (const key of Object.keys(texts)) owners.set(key, [...(owners.get(key) ?? []), area]);
    }
    expect([...owners].filter(([, areas]) => areas.length > 1)).toEqual([]);
  });

  it("names this platform where a text names the desktop system", () => {
    expect(translate("app.forWindows")).toBe("Linux uchun restoran paneli");
    expect(Object.values(TEXTS[LANGUAGE] ?? {}).filter((t) => t.includes("Windows"))).toEqual([]);
  });
});
