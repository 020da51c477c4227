import { translate } from "../i18n/translate";
import type { SessionInfo } from "../ipc";
import { formatDateTime } from "../lib/format";

export interface ProfileTabProps {
  session: SessionInfo;
  /** Asks the shell's one sign-out question. */
  onAskSignOut: () => void;
}

export function ProfileTab({ session, onAskSignOut }: ProfileTabProps) {
  const { user } = session;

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
          onClick={onAskSignOut}
        >
          {translate("settings.profile.logout")}
        </button>
      </div>
    </section>
  );
}
