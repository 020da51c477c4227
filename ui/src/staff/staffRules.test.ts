import { describe, expect, it } from "vitest";
import { checkForm, editPatch, passwordProblem, putAccount, type FormFields } from "./staffRules";
import type { StaffAccount } from "../ipc";
import { staffAccount } from "../test/fixtures";

const account = (over: Partial<StaffAccount> = {}) => staffAccount({ lastActiveAt: null, activeSessions: 0, ...over });

const fields = (over: Partial<FormFields> = {}): FormFields => ({
  name: "",
  login: "",
  phone: "",
  password: "",
  repeat: "",
  ...over,
});

describe("passwordProblem", () => {
  it.each([
    ["kuchli1parol", "kassir", null],
    ["abcdefgh1", "", "Parol kamida 10 belgidan iborat bo'lsin."],
    ["abcdefghi1", "", null],
    ["a".repeat(127) + "1", "", null],
    ["a".repeat(128) + "1", "", "Parol 128 belgidan oshmasin."],
    ["😀😀😀😀😀", "", "Parolda kamida bitta harf va bitta raqam bo'lsin."],
    ["abcdefghij", "", "Parolda kamida bitta harf va bitta raqam bo'lsin."],
    ["0123456789", "", "Parolda kamida bitta harf va bitta raqam bo'lsin."],
    ["пароль12345", "", "Parolda kamida bitta harf va bitta raqam bo'lsin."],
    ["xxKASSIRxx9", "kassir", "Parol loginni o'z ichiga olmasin."],
    ["xxkassirxx9", "  KASSIR ", "Parol loginni o'z ichiga olmasin."],
    ["kassir12345", "", null],
    ["kassir1", "kassir", "Parol kamida 10 belgidan iborat bo'lsin."],
  ])("%j against the login %j: %s", (password, login, problem) => expect(passwordProblem(password, login)).toBe(problem));
});

describe("checkForm", () => {
  it("a new account needs a name, a login and a password that passes and is repeated", () => {
    const ready = fields({ name: "Ali", login: "alijon", password: "yaxshi1parol", repeat: "yaxshi1parol" });
    expect(checkForm("new", ready, null, false)).toEqual({ problem: null, mismatch: false, canSubmit: true });
    expect(checkForm("new", ready, null, true).canSubmit).toBe(false);
    expect(checkForm("new", { ...ready, name: "  " }, null, false).canSubmit).toBe(false);
    expect(checkForm("new", { ...ready, repeat: "yaxshi1paro" }, null, false)).toEqual({
      problem: null,
      mismatch: true,
      canSubmit: false,
    });
    expect(checkForm("new", { ...ready, login: " ALIJON ", password: "xalijonx12", repeat: "" }, null, false).problem).toBe(
      "Parol loginni o'z ichiga olmasin.",
    );
  });

  it("the password mode tests the account's login, and none when it has none", () => {
    const typed = fields({ password: "xxkassirx1", repeat: "xxkassirx1" });
    expect(checkForm("password", typed, account(), false).problem).toBe("Parol loginni o'z ichiga olmasin.");
    expect(checkForm("password", typed, account({ login: null }), false)).toEqual({
      problem: null,
      mismatch: false,
      canSubmit: true,
    });
  });

  it("an edit needs only a name", () => {
    expect(checkForm("edit", fields({ name: "Ali" }), account(), false).canSubmit).toBe(true);
    expect(checkForm("edit", fields({ name: " " }), account(), false).canSubmit).toBe(false);
  });
});

describe("editPatch", () => {
  it.each([
    ["nothing changed", { name: "Jasur Aliyev", phone: "+998 91 765 43 21" }, {}],
    ["only spaces around the name", { name: "  Jasur Aliyev ", phone: "+998 91 765 43 21" }, {}],
    ["the phone cleared", { name: "Jasur Aliyev", phone: "  " }, { phone: "" }],
    ["a new name", { name: " Jasur A. ", phone: "+998 91 765 43 21" }, { fullName: "Jasur A." }],
  ])("%s", (_what, typed, patch) => expect(editPatch(account(), fields(typed))).toEqual(patch));

  it("an account without phone counts as an empty phone", () => {
    expect(editPatch(account({ phone: null }), fields({ name: "Jasur Aliyev", phone: "" }))).toEqual({});
  });
});

describe("putAccount", () => {
  it("replaces in place or appends", () => {
    const list = [account({ id: "a" }), account({ id: "b" })];
    expect(putAccount(list, account({ id: "a", fullName: "X" })).map((a) => `${a.id}:${a.fullName}`)).toEqual(["a:X", "b:Jasur Aliyev"]);
    expect(putAccount(list, account({ id: "c" })).map((a) => a.id)).toEqual(["a", "b", "c"]);
  });
});
