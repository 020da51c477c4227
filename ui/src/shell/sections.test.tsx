import { describe, expect, it } from "vitest";
import { SCREENS, sectionFor, settingsTabs, sidebarSections } from "./sections";

const ids = (entries: readonly { id: string }[]) => entries.map((e) => e.id);

describe("the list of screens", () => {
  it("names each screen once", () => {
    expect(new Set(ids(SCREENS)).size).toBe(SCREENS.length);
  });

  it.each([
    ["MANAGER", ["dashboard", "orders", "menu", "reports", "employees", "settings"]],
    ["STAFF", ["dashboard", "orders", "menu", "settings"]],
  ] as const)("gives a %s the sidebar sections %j", (role, expected) => {
    expect(ids(sidebarSections(role))).toEqual(expected);
  });

  it.each(["MANAGER", "STAFF"] as const)("gives a %s every settings tab", (role) => {
    expect(ids(settingsTabs(role))).toEqual(["restaurant", "printing", "app", "profile", "journal"]);
  });

  it.each([
    ["orders", "MANAGER", "orders"],
    ["reports", "MANAGER", "reports"],
    ["reports", "STAFF", "dashboard"],
    ["nowhere", "MANAGER", "dashboard"],
    ["app", "MANAGER", "dashboard"],
  ] as const)("routes %s for a %s to %s", (id, role, shown) => {
    expect(sectionFor(id, role).id).toBe(shown);
  });
});
