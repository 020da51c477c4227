import { useState } from "react";
import { ConfirmDialog } from "../components/Dialog";
import { translate } from "../i18n/translate";
import type { SessionInfo } from "../ipc";
import { formatDateTime } from "../lib/format";

export interface ProfileTabProps {
  session: SessionInfo;
  onSignOut: () => Promise<void>;
}

export function ProfileTab({ session, onSignOut }: ProfileTabProps) {
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);
  const { user } = session;

  const confirm = async () => {
    setBusy(true);
    try {
      await onSignOut();
    } catch {
      // The provider signs out on the interface side whatever the answer.
    } finally {
      setBusy(false);
    }
  };

  const rows: [string, string][] = [
    [translate("settings.profile.name"), user.fullName],
    [translate("settings.profile.phone"), user.phone || "—"],
    // The role in the words the top bar uses for the same person.
    [translate("settings.profile.role"), translate(`role.${user.restaurantRole}`)],
    [translate("settings.profile.session"), formatDateTime(session.expiresAt)],
    [translate("settings.profile.password"), translate("settings.profile.passwordHint")],
  ];

  return (
    <section className="card flex max-w-[720px] flex-col gap-5 p-6" data-testid="settings-profile">
      <h2 className="font-display text-[18px] font-semibold text-ink">{translate("settings.profile.title")}</h2>
      <dl className="grid grid-cols-[150px_1fr] gap-x-4 gap-y-3">
        {rows.map(([label, value]) => (
          <div key={label} className="contents">
            <dt className="text-muted">{label}</dt>
            <dd className="font-semibold text-ink">{value}</dd>
          </div>
        ))}
      </dl>
      <div>
        <button
          type="button"
          className="btn bg-danger text-white hover:not-disabled:bg-red-700"
          data-testid="settings-logout"
          onClick={() => setConfirming(true)}
        >
          {translate("settings.profile.logout")}
        </button>
      </div>
      {confirming && (
        <ConfirmDialog
          title={translate("settings.profile.logoutConfirmTitle")}
          body={translate("settings.profile.logoutConfirmBody")}
          confirmLabel={translate("settings.profile.logout")}
          busy={busy}
          onConfirm={() => void confirm()}
          onClose={() => setConfirming(false)}
          testId="settings-logout-confirm"
        />
      )}
    </section>
  );
}
