// The staff form: a new account, an edit of name and phone, or a new password.

import { useState } from "react";
import { Dialog } from "../components/Dialog";
import { translate } from "../i18n/translate";
import { commandApi, errorText } from "../ipc";
import { useOneAtATime } from "../lib/useOneAtATime";
import { useApiErrorHandler } from "../session/SessionProvider";
import { checkForm, editPatch, type FormFields, type FormMode } from "./staffRules";
import type { StaffAccount } from "../ipc";

export interface StaffFormProps {
  mode: FormMode;
  account: StaffAccount | null;
  onDone: (account: StaffAccount, notice: string) => void;
  onClose: () => void;
}

function Field({ label, hint, error, children }: { label: string; hint?: string; error?: string | null; children: React.ReactNode }) {
  return (
    <label className="flex flex-col gap-1.5 text-[14px]">
      <span className="font-semibold text-ink">{label}</span>
      {children}
      {error ? (
        <span className="text-[12.5px] font-semibold text-danger">{error}</span>
      ) : hint ? (
        <span className="text-[12.5px] text-muted">{hint}</span>
      ) : null}
    </label>
  );
}

export function StaffForm({ mode, account, onDone, onClose }: StaffFormProps) {
  const onError = useApiErrorHandler();
  const [fields, setFields] = useState<FormFields>(() => ({
    name: mode === "edit" ? (account?.fullName ?? "") : "",
    login: "",
    phone: mode === "edit" ? (account?.phone ?? "") : "",
    password: "",
    repeat: "",
  }));
  const [error, setError] = useState<string | null>(null);
  const { busy, run } = useOneAtATime();
  const { problem, mismatch, canSubmit } = checkForm(mode, fields, account, busy);
  const set = (key: keyof FormFields) => (e: React.ChangeEvent<HTMLInputElement>) => setFields((f) => ({ ...f, [key]: e.target.value }));
  // A password never stays in the form after a submit.
  const forgetPasswords = () => setFields((f) => ({ ...f, password: "", repeat: "" }));

  /** The account as the platform answered the form, and the notice that says so. */
  const send = async (): Promise<[StaffAccount, string]> => {
    if (mode === "new") {
      const phone = fields.phone.trim();
      const created = await commandApi.staffCreate({
        fullName: fields.name.trim(),
        login: fields.login.trim(),
        password: fields.password,
        phone: phone === "" ? null : phone,
      });
      return [created, translate("staff.done.created", { name: created.fullName })];
    }
    if (!account) throw new Error("a change needs its account");
    if (mode === "edit")
      return [await commandApi.staffUpdate(account.id, editPatch(account, fields), account.login), translate("staff.done.saved")];
    return [await commandApi.staffUpdate(account.id, { password: fields.password }, account.login), translate("staff.done.password")];
  };

  const submit = () => {
    if (!canSubmit || (mode !== "new" && !account)) return;
    if (mode === "edit" && account && Object.keys(editPatch(account, fields)).length === 0) {
      onClose();
      return;
    }
    const started = run(send, {
      done: ([changed, notice]) => {
        forgetPasswords();
        onDone(changed, notice);
      },
      failed: (failure) => {
        forgetPasswords();
        setError(errorText(onError(failure)));
      },
    });
    if (started) setError(null);
  };

  const title =
    mode === "new"
      ? translate("staff.form.newTitle")
      : mode === "edit"
        ? translate("staff.form.editTitle")
        : translate("staff.form.passwordTitle", { name: account?.fullName ?? "" });

  return (
    <Dialog
      title={title}
      onClose={onClose}
      busy={busy}
      width={520}
      testId="staff-form"
      footer={
        <>
          <button type="button" className="btn btn-ghost" onClick={onClose} disabled={busy}>
            {translate("staff.form.cancel")}
          </button>
          <button type="submit" form="staff-form-fields" className="btn btn-cta" disabled={!canSubmit} data-testid="staff-form-submit">
            {translate(mode === "new" ? "staff.form.create" : "staff.form.save")}
          </button>
        </>
      }
    >
      <form
        id="staff-form-fields"
        className="flex flex-col gap-4"
        onSubmit={(e) => {
          e.preventDefault();
          submit();
        }}
      >
        {mode !== "password" && (
          <Field label={translate("staff.form.name")}>
            <input className="field" value={fields.name} maxLength={120} autoFocus onChange={set("name")} data-testid="staff-form-name" />
          </Field>
        )}
        {mode === "new" && (
          <Field label={translate("staff.form.login")} hint={translate("staff.form.loginHint")}>
            <input
              className="field"
              value={fields.login}
              maxLength={40}
              spellCheck={false}
              autoCapitalize="none"
              autoComplete="off"
              onChange={set("login")}
              data-testid="staff-form-login"
            />
          </Field>
        )}
        {mode !== "password" && (
          <Field label={translate("staff.form.phone")}>
            <input
              className="field"
              value={fields.phone}
              maxLength={40}
              inputMode="tel"
              onChange={set("phone")}
              data-testid="staff-form-phone"
            />
          </Field>
        )}
        {mode !== "edit" && (
          <>
            <Field label={translate("staff.form.password")} hint={translate("staff.form.passwordHint")} error={problem}>
              <input
                className="field"
                type="password"
                value={fields.password}
                maxLength={128}
                autoComplete="new-password"
                autoFocus={mode === "password"}
                aria-invalid={problem !== null}
                onChange={set("password")}
                data-testid="staff-form-password"
              />
            </Field>
            <Field label={translate("staff.form.passwordRepeat")} error={mismatch ? translate("staff.form.mismatch") : null}>
              <input
                className="field"
                type="password"
                value={fields.repeat}
                maxLength={128}
                autoComplete="new-password"
                aria-invalid={mismatch}
                onChange={set("repeat")}
                data-testid="staff-form-repeat"
              />
            </Field>
          </>
        )}
        {mode === "new" && <p className="text-[13px] text-ink-soft">{translate("staff.form.roleNote")}</p>}
        {mode === "password" && (
          <p className="text-[13px] text-ink-soft">{translate("staff.confirm.passwordNote", { name: account?.fullName ?? "" })}</p>
        )}
        {error && (
          <p role="alert" className="text-[14px] font-semibold text-danger" data-testid="staff-form-error">
            {error}
          </p>
        )}
      </form>
    </Dialog>
  );
}
