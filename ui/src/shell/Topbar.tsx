import { useBoard } from "../board/BoardProvider";
import { Chip, OpenStateChip } from "../components/Chip";
import { ClockIcon, LogoutIcon } from "../components/icons";
import { translate } from "../i18n/translate";
import type { SessionInfo } from "../ipc";
import { sessionCloseTimed, sessionLeftTextTimed, sessionTimeLeft } from "./clockTexts";
import { useTimed, useTimedText } from "../lib/useTimed";

export interface TopbarProps {
  session: SessionInfo;
  /** Asks whether to sign out (the one question, which the shell shows). */
  onAskSignOut: () => void;
}

export function Topbar({ session, onAskSignOut }: TopbarProps) {
  const board = useBoard();
  const panel = board.data.state;
  const name = panel?.name || (board.loading ? "…" : "—");
  const { user } = session;
  // The countdown's minutes are written into their text as they pass; the header is drawn again
  // only when the warning starts.
  const hasEnd = sessionTimeLeft(session.expiresAt, 0) !== null;
  const close = useTimed((now) => sessionCloseTimed(session.expiresAt, now));
  const leftText = useTimedText<HTMLSpanElement>((now) => sessionLeftTextTimed(session.expiresAt, now));

  return (
    <header data-testid="topbar" className="flex min-h-[72px] shrink-0 items-center gap-5 border-b border-border bg-white px-6">
      <div className="flex min-w-0 flex-col">
        <span data-testid="restaurant-name" className="truncate font-display text-[17px] font-semibold text-ink">
          {name}
        </span>
        <span className="truncate text-[13px] text-muted">
          {user.fullName || user.id}
          {" · "}
          <span data-testid="role-label">{translate(`role.${user.restaurantRole}`)}</span>
        </span>
      </div>

      {!panel && board.loading && (
        <span aria-hidden="true" className="h-7 w-64 animate-pulse rounded-chip bg-cream" data-testid="topbar-state-loading" />
      )}
      {panel && (
        <div className="flex min-w-0 flex-wrap items-center gap-2">
          <OpenStateChip openState={panel.openState} accepting={panel.acceptingOrders} />
          {panel.availability === "CLOSED" && <Chip tone="warn">{translate("topbar.availability.CLOSED")}</Chip>}
          {panel.availability === "UNAVAILABLE" && <Chip tone="danger">{translate("topbar.availability.UNAVAILABLE")}</Chip>}
          <span className="text-[13px] text-muted" data-testid="accepting">
            {translate(panel.acceptingOrders ? "topbar.acceptingOrders" : "topbar.notAccepting")}
          </span>
        </div>
      )}

      <div className="ml-auto flex shrink-0 items-center gap-4">
        {hasEnd && (
          <span
            data-testid="session-left"
            data-close={close}
            title={close ? translate("topbar.sessionExpiring") : undefined}
            className={`flex items-center gap-1.5 text-[13px] font-semibold ${close ? "text-warn" : "text-muted"}`}
          >
            <ClockIcon size={16} />
            <span ref={leftText} />
          </span>
        )}
        <button type="button" className="btn btn-ghost min-h-10 px-4" onClick={onAskSignOut} data-testid="logout">
          <LogoutIcon size={18} />
          {translate("topbar.signOut")}
        </button>
      </div>
    </header>
  );
}
