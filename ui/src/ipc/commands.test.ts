import { describe, expect, it } from "vitest";
import { apiFailure, installFakeShell } from "../test/fakeShell";
import { commandApi, invokeCommand } from "./commands";

describe("invokeCommand", () => {
  it("sends the command with its arguments and resolves with the answer", async () => {
    const shell = installFakeShell({ get_order: (args: Record<string, unknown>) => ({ id: args["orderId"] }) });
    await expect(invokeCommand("get_order", { orderId: "o-1" })).resolves.toEqual({ id: "o-1" });
    await expect(invokeCommand("get_order")).resolves.toEqual({ id: undefined });
    expect(shell.calls("get_order")).toEqual([{ orderId: "o-1" }, {}]);
  });

  it.each<[string, () => void, unknown]>([
    [
      "an error record keeps its fields",
      () => installFakeShell({ logout: apiFailure("network", { message: "offline" }) }),
      { kind: "network", message: "offline", status: null, retryAfterSeconds: null },
    ],
    [
      "the shell's refusal of an unknown command becomes malformed",
      () => installFakeShell({}),
      { kind: "malformed", message: null, status: null, retryAfterSeconds: null },
    ],
    ["a missing shell becomes malformed", () => {}, { kind: "malformed", message: null, status: null, retryAfterSeconds: null }],
  ])("rejects with the error record: %s", async (_, install, expected) => {
    install();
    await expect(invokeCommand("logout")).rejects.toEqual(expected);
  });
});

describe("commandApi", () => {
  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    ["login", () => commandApi.login("kassa", " p "), "login", { login: "kassa", password: " p " }],
    ["no parameters", () => commandApi.restoreSession(), "restore_session", {}],
    [
      "a section update with only a name",
      () => commandApi.menuSectionUpdate("s-1", { name: "Salatlar" }),
      "menu_section_update",
      { sectionId: "s-1", name: "Salatlar", isActive: null },
    ],
    [
      "a section update with only a flag",
      () => commandApi.menuSectionUpdate("s-1", { isActive: false }),
      "menu_section_update",
      { sectionId: "s-1", name: null, isActive: false },
    ],
    ["the weather without force", () => commandApi.weatherCurrent(), "weather_current", { force: false }],
    ["the weather forced", () => commandApi.weatherCurrent(true), "weather_current", { force: true }],
    [
      "byte buffers as plain arrays",
      () => commandApi.menuUploadImage(new Uint8Array([0, 127, 255]), new Uint8Array([9])),
      "menu_upload_image",
      { image: [0, 127, 255], thumb: [9] },
    ],
    [
      "a staff update without a login",
      () => commandApi.staffUpdate("st-1", { fullName: "Ali" }),
      "staff_update",
      { staffId: "st-1", patch: { fullName: "Ali" }, login: null },
    ],
    ["the first journal page", () => commandApi.settingsAudit(), "settings_audit", { before: null }],
    [
      "a print job in the arguments' order",
      () => commandApi.printPdfSave("job3", 81.5, "kitchen", "#A-12"),
      "print_pdf_save",
      { jobId: "job3", contentHeightMm: 81.5, kind: "kitchen", orderLabel: "#A-12" },
    ],
  ])("%s", async (_, call, cmd, args) => {
    const shell = installFakeShell({ [cmd]: null });
    await call();
    expect(shell.invoke).toHaveBeenCalledTimes(1);
    expect(shell.invoke).toHaveBeenCalledWith(cmd, args);
    expect(Object.keys(shell.calls(cmd)[0] ?? {})).toEqual(Object.keys(args));
  });
});
