// The staff section: the restaurant's accounts, and for the ordinary staff
// accounts adding, editing, a new password and switching off or on.

import { useId, useState } from "react";
import { Chip } from "../components/Chip";
import { ConfirmDialog } from "../components/Dialog";
import { ManagerOnly } from "../components/ManagerOnly";
import { ScreenHeader } from "../components/ScreenHeader";
import { Toast, type ToastTone } from "../components/Toast";
import { translate } from "../i18n/translate";
import { commandApi, errorText, type RestaurantRole } from "../ipc";
import { formatDateTime } from "../lib/format";
import { nameWith } from "../lib/nameWith";
import { useLoad } from "../lib/useLoad";
import { useOneAtATime } from "../lib/useOneAtATime";
import { useApiErrorHandler } from "../session/SessionProvider";
import { StaffForm } from "./StaffForm";
import { changeable, putAccount, type FormMode } from "./staffRules";
import type { StaffAccount } from "../ipc";

type Form = { mode: "new" } | { mode: Exclude<FormMode, "new">; account: StaffAccount };

/** The staff section for `role`; anyone but a manager sees only that it is the manager's. */
export function StaffScreen({ role }: { role: RestaurantRole }) {
  if (role !== "MANAGER") return <ManagerOnly testId="staff-manager-only" />;
  return <StaffList />;
}

function StaffList() {
  const onError = useApiErrorHandler();
  // A refresh keeps the shown list until the answer replaces it.
  const { state: list, reload, set: setAccounts } = useLoad(() => commandApi.staffList(), [], { onError });
  const [form, setForm] = useState<Form | null>(null);
  const [pendingOff, setPendingOff] = useState<StaffAccount | null>(null);
  const { busy, run } = useOneAtATime();
  const [notice, setNotice] = useState<{ text: string; tone: ToastTone } | null>(null);
  const load = () => void reload();
  // A platform without the staff routes answers notFound.
  const missing = list.kind === "error" && list.error.kind === "notFound";

  const put = (account: StaffAccount) => setAccounts((accounts) => putAccount(accounts, account));

  const setStatus = (account: StaffAccount, status: "ACTIVE" | "INACTIVE") =>
    run(() => commandApi.staffUpdate(account.id, { status }, account.login), {
      done: (changed) => {
        put(changed);
        setNotice({ text: translate(status === "ACTIVE" ? "staff.done.activated" : "staff.done.deactivated"), tone: "success" });
        setPendingOff(null);
      },
      failed: (failure) => setNotice({ text: errorText(onError(failure)), tone: "danger" }),
    });

  const refreshButton = (testId: string) => (
    <button type="button" className="btn btn-ghost" onClick={load} data-testid={testId}>
      {translate("staff.refresh")}
    </button>
  );

  return (
    <div className="flex flex-col gap-5" data-testid="staff-screen">
      <ScreenHeader
        title={translate("staff.title")}
        subtitle={translate("staff.subtitle")}
        actions={
          <>
            {refreshButton("staff-refresh")}
            <button
              type="button"
              className="btn btn-cta"
              disabled={list.kind !== "ready"}
              onClick={() => setForm({ mode: "new" })}
              data-testid="staff-add"
            >
              {`+ ${translate("staff.add")}`}
            </button>
          </>
        }
      />

      {list.kind === "loading" && <div className="card h-40 animate-pulse" aria-busy="true" />}
      {missing && (
        <section className="card p-6 text-ink-soft" data-testid="staff-missing">
          {translate("staff.backendMissing")}
        </section>
      )}
      {list.kind === "error" && !missing && (
        <section className="card flex flex-wrap items-center gap-4 p-6" data-testid="staff-error">
          <p role="alert" className="font-semibold text-danger">
            {errorText(list.error)}
          </p>
          {refreshButton("staff-error-refresh")}
        </section>
      )}
      {list.kind === "ready" && (
        <StaffTable
          accounts={list.value}
          busy={busy}
          onEdit={(account) => setForm({ mode: "edit", account })}
          onPassword={(account) => setForm({ mode: "password", account })}
          onDeactivate={setPendingOff}
          onActivate={(account) => setStatus(account, "ACTIVE")}
        />
      )}

      {/* The form reads its account only when it opens: keyed by the account and the mode, a form
          opened for another account starts afresh and never sends one account's fields for another. */}
      {form && (
        <StaffForm
          key={form.mode === "new" ? "new" : `${form.mode}:${form.account.id}`}
          mode={form.mode}
          account={form.mode === "new" ? null : form.account}
          onClose={() => setForm(null)}
          onDone={(account, text) => {
            put(account);
            setForm(null);
            setNotice({ text, tone: "success" });
          }}
        />
      )}
      {pendingOff && (
        <ConfirmDialog
          title={translate("staff.confirm.deactivateTitle")}
          body={translate("staff.confirm.deactivateBody", { name: pendingOff.fullName })}
          confirmLabel={translate("staff.deactivate")}
          busy={busy}
          onConfirm={() => setStatus(pendingOff, "INACTIVE")}
          onClose={() => setPendingOff(null)}
          testId="staff-confirm"
        />
      )}
      {notice && <Toast key={notice.text + notice.tone} message={notice.text} tone={notice.tone} onDone={() => setNotice(null)} />}
    </div>
  );
}

interface TableProps {
  accounts: readonly StaffAccount[];
  busy: boolean;
  onEdit: (account: StaffAccount) => void;
  onPassword: (account: StaffAccount) => void;
  onDeactivate: (account: StaffAccount) => void;
  onActivate: (account: StaffAccount) => void;
}

function StaffTable({ accounts, busy, onEdit, onPassword, onDeactivate, onActivate }: TableProps) {
  const small = "btn btn-ghost min-h-8 px-3 text-[13px]";
  const ids = useId();
  return (
    <section className="card overflow-x-auto p-0">
      {/* Below the widest windows the side columns narrow (the actions wrap to two lines), so a
          name, a login and a phone keep room enough not to break inside a word. */}
      <table className="w-full min-w-[860px] table-fixed text-left text-[14px] xl:min-w-[900px]" data-testid="staff-table">
        <thead className="border-b border-border text-[12.5px] tracking-wide text-muted uppercase">
          <tr>
            <th className="px-5 py-3 font-semibold">{translate("staff.col.name")}</th>
            <th className="w-[150px] px-3 py-3 font-semibold">{translate("staff.col.role")}</th>
            <th className="w-[110px] px-3 py-3 font-semibold xl:w-[120px]">{translate("staff.col.status")}</th>
            <th className="w-[150px] px-3 py-3 font-semibold xl:w-[190px]">{translate("staff.col.last")}</th>
            <th className="w-[230px] px-3 py-3 font-semibold xl:w-[330px]">{translate("staff.col.actions")}</th>
          </tr>
        </thead>
        <tbody className="divide-y divide-border">
          {accounts.map((a, row) => {
            const id = `${ids}${row}`;
            return (
              <tr key={a.id} data-testid="staff-row">
                <td className="px-5 py-3 align-top">
                  <span className="flex flex-wrap items-center gap-x-2 gap-y-1 font-semibold break-words text-ink">
                    <span className="min-w-0" id={`${id}name`}>
                      {a.fullName}
                    </span>
                    {a.isSelf && <Chip tone="info">{translate("staff.you")}</Chip>}
                  </span>
                  {/* The login and the phone each on a line of their own, so neither breaks around the other. */}
                  <span className="block text-[13px] break-words text-muted" data-staff-line>
                    {a.login ?? "—"}
                  </span>
                  {a.phone ? (
                    <>
                      <span className="sr-only"> · </span>
                      <span className="block text-[13px] whitespace-nowrap text-muted" data-staff-line>
                        {a.phone}
                      </span>
                    </>
                  ) : null}
                </td>
                <td className="px-3 py-3 align-top">
                  <Chip tone={a.restaurantRole === "MANAGER" ? "brand" : "neutral"}>{translate(`staff.role.${a.restaurantRole}`)}</Chip>
                </td>
                <td className="px-3 py-3 align-top" data-testid="staff-status">
                  <Chip tone={a.status === "ACTIVE" ? "success" : "danger"}>{translate(`staff.status.${a.status}`)}</Chip>
                </td>
                <td className="px-3 py-3 align-top text-ink-soft">
                  {a.lastActiveAt ? formatDateTime(a.lastActiveAt) : translate("staff.never")}
                  {a.activeSessions > 0 && (
                    <span className="block text-[12.5px] text-muted">{translate("staff.sessions", { count: a.activeSessions })}</span>
                  )}
                </td>
                <td className="px-3 py-3 align-top">
                  {changeable(a) ? (
                    <span className="flex flex-wrap gap-2">
                      <button
                        type="button"
                        className={small}
                        disabled={busy}
                        onClick={() => onEdit(a)}
                        data-testid="staff-edit"
                        {...nameWith(`${id}edit`, `${id}name`)}
                      >
                        {translate("staff.edit")}
                      </button>
                      <button
                        type="button"
                        className={small}
                        disabled={busy}
                        onClick={() => onPassword(a)}
                        data-testid="staff-password"
                        {...nameWith(`${id}password`, `${id}name`)}
                      >
                        {translate("staff.password")}
                      </button>
                      {a.status === "ACTIVE" ? (
                        <button
                          type="button"
                          className={`${small} text-danger`}
                          disabled={busy}
                          onClick={() => onDeactivate(a)}
                          data-testid="staff-deactivate"
                          {...nameWith(`${id}deactivate`, `${id}name`)}
                        >
                          {translate("staff.deactivate")}
                        </button>
                      ) : (
                        <button
                          type="button"
                          className={small}
                          disabled={busy}
                          onClick={() => onActivate(a)}
                          data-testid="staff-activate"
                          {...nameWith(`${id}activate`, `${id}name`)}
                        >
                          {translate("staff.activate")}
                        </button>
                      )}
                    </span>
                  ) : (
                    <span className="text-muted">{a.isSelf ? "—" : translate("staff.managerLocked")}</span>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      {!accounts.some((a) => a.restaurantRole === "STAFF") && (
        <p className="border-t border-border px-5 py-4 text-[14px] text-muted" data-testid="staff-empty">
          {translate("staff.empty")}
        </p>
      )}
    </section>
  );
}
