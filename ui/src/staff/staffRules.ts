// The staff screen's rules: the password rule as the native side applies it,
// what the form may submit, the change an edit sends, and how an answered
// account goes into the list.

import type { StaffAccount, StaffPatch } from "../ipc";

export type FormMode = "new" | "edit" | "password";

/** The first password rule broken, or null; lengths count UTF-16 units as the native side does. */
export function passwordProblem(password: string, login: string): string | null {
  if (password.length < 10) return "Parol kamida 10 belgidan iborat bo'lsin.";
  if (password.length > 128) return "Parol 128 belgidan oshmasin.";
  if (!/[A-Za-z]/.test(password) || !/[0-9]/.test(password)) return "Parolda kamida bitta harf va bitta raqam bo'lsin.";
  const needle = login.trim().toLowerCase();
  if (needle !== "" && password.toLowerCase().includes(needle)) return "Parol loginni o'z ichiga olmasin.";
  return null;
}

export interface FormFields {
  name: string;
  login: string;
  phone: string;
  password: string;
  repeat: string;
}

/** The login the password rule compares with: the typed one for a new account, else the account's. */
export function loginForRule(mode: FormMode, fields: FormFields, account: StaffAccount | null): string {
  return mode === "new" ? fields.login.trim().toLowerCase() : (account?.login ?? "");
}

export interface FormCheck {
  problem: string | null;
  mismatch: boolean;
  canSubmit: boolean;
}

export function checkForm(mode: FormMode, fields: FormFields, account: StaffAccount | null, busy: boolean): FormCheck {
  const withPassword = mode !== "edit";
  const problem = withPassword && fields.password !== "" ? passwordProblem(fields.password, loginForRule(mode, fields, account)) : null;
  const mismatch = withPassword && fields.repeat !== "" && fields.repeat !== fields.password;
  const passwordReady = fields.password !== "" && problem === null && fields.repeat === fields.password;
  let canSubmit = false;
  if (!busy) {
    if (mode === "password") canSubmit = passwordReady;
    if (mode === "new") canSubmit = passwordReady && fields.name.trim() !== "" && fields.login.trim() !== "";
    if (mode === "edit") canSubmit = fields.name.trim() !== "";
  }
  return { problem, mismatch, canSubmit };
}

/** The change an edit sends: only what differs from the account; a cleared phone is an empty text. */
export function editPatch(account: StaffAccount, fields: FormFields): StaffPatch {
  const patch: StaffPatch = {};
  const name = fields.name.trim();
  const phone = fields.phone.trim();
  if (name !== account.fullName) patch.fullName = name;
  if (phone !== (account.phone ?? "")) patch.phone = phone;
  return patch;
}

/** The list with `account` replacing the one of its id in place, or appended. */
export function putAccount(list: readonly StaffAccount[], account: StaffAccount): StaffAccount[] {
  const at = list.findIndex((a) => a.id === account.id);
  if (at < 0) return [...list, account];
  return list.map((a, i) => (i === at ? account : a));
}

/** Whether the screen offers actions on the account: another's STAFF account. */
export function changeable(account: StaffAccount): boolean {
  return account.restaurantRole === "STAFF" && !account.isSelf;
}
