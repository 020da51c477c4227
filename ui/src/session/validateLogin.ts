import { translate } from "../i18n/translate";

// Counted in UTF-16 code units; the native check has the same limits.
export const LOGIN_MAX = 64;
export const PASSWORD_MAX = 128;

export interface LoginErrors {
  login?: string;
  password?: string;
}

/** The form's checks: the login is trimmed, the password is taken as typed. */
export function validateLogin(login: string, password: string): LoginErrors {
  const errors: LoginErrors = {};
  const name = login.trim();
  if (name === "") errors.login = translate("login.loginRequired");
  else if (name.length > LOGIN_MAX) errors.login = translate("login.loginTooLong");
  if (password === "") errors.password = translate("login.passwordRequired");
  else if (password.length > PASSWORD_MAX) errors.password = translate("login.passwordTooLong");
  return errors;
}
