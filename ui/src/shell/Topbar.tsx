import { useState } from "react";
import { useBoard } from "../board/BoardProvider";
import { Chip, OpenStateChip } from "../components/Chip";
import { ClockIcon, LogoutIcon } from "../components/icons";
import { translate } from "../i18n/translate";
import { countWaiting } from "../lib/orderRules";
import type { SessionInfo } from "../ipc";
import { sessionCloseTimed, sessionLeftTextTimed, sessionTimeLeft } from "./clockTexts";
import { useTimed, useTimedText } from "../lib/useTimed";

export interface TopbarProps {
  session: SessionInfo;
  onSignOut: () => Promise<void>;
}

export function Topbar({ session, onSignOut }: TopbarProps) {
  const board = useBoard();
  const [confirming, setConfirming] = useState(false);
  const [signingOut, setSigningOut] = useState(false);

  const panel = board.data.state;
  const waiting = countWaiting(board.data.orders);
  // Signing out stops the ring here: the question says so while orders wait.
  const question = [
    translate("topbar.signOutConfirm"),
    ...(waiting > 0 ? [translate("topbar.signOutWaiting", { count: waiting })] : []),
  ];
  const name = panel?.name || (board.loading ? "…" : "—");
  const { user } = session;
  // The countdown's minutes are written into their text as they pass; the header is drawn again
  // only when the warning starts.
  const hasEnd = sessionTimeLeft(session.expiresAt, 0) !== null;
  const close = useTimed((now) => sessionCloseTimed(session.expiresAt, now));
  const leftText = useTimedText<HTMLSpanElement>((now) => sessionLeftTextTimed(session.expiresAt, now));

  const signOut = async () => {
    setSigningOut(true);
    try {
      await onSignOut();
    } catch {
      // The provider signs out on the interface side whatever the answer.
    } finally {
      setSigningOut(false);
    }
  };

  return (
    <header
      data-testid="topbar"
      className="flex min-h-[72px] shrink-0 items-center gap-5 border-b border-border bg-white px-6"
    >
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
        <span
          aria-hidden="true"
          className="h-7 w-64 animate-pulse rounded-chip bg-cream"
          data-testid="topbar-state-loading"
        />
      )}
      {panel && (
        <div className="flex min-w-0 flex-wrap items-center gap-2">
          <OpenStateChip openState={panel.openState} accepting={panel.acceptingOrders} />
          {panel.availability === "CLOSED" && <Chip tone="warn">{translate("topbar.availability.CLOSED")}</Chip>}
          {panel.availability === "UNAVAILABLE" && (
            <Chip tone="danger">{translate("topbar.availability.UNAVAILABLE")}</Chip>
          )}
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
        {/* The confirmation takes the button's place and opens to the left
            over the header, so nothing else moves. */}
        <div className="relative flex min-w-[118px] justify-end">
          {confirming ? (
            <div
              role="group"
              aria-label={question.join(" ")}
              className="absolute top-1/2 right-0 z-20 flex -translate-y-1/2 items-center gap-2 rounded-control border border-border bg-white py-1.5 pr-1.5 pl-4 whitespace-nowrap shadow-float"
              data-testid="logout-question"
            >
              <span className="flex flex-col text-[13px] leading-snug font-semibold text-ink-soft">
                <span>{question[0]}</span>
                {question[1] !== undefined && (
                  <span className="text-warn" data-testid="logout-waiting">
                    {question[1]}
                  </span>
                )}
              </span>
              <button
                type="button"
                className="min-h-9 rounded-[10px] px-3 text-[13.5px] font-bold text-brand hover:bg-cream disabled:opacity-60"
                disabled={signingOut}
                onClick={() => setConfirming(false)}
                data-testid="logout-cancel"
              >
                {translate("topbar.cancel")}
              </button>
              <button
                type="button"
                className="min-h-9 rounded-[10px] bg-danger px-3 text-[13.5px] font-bold text-white hover:not-disabled:bg-red-700 disabled:opacity-60"
                disabled={signingOut}
                onClick={() => void signOut()}
                data-testid="logout-confirm"
              >
                {translate("topbar.confirm")}
              </button>
            </div>
          ) : (
            <button
              type="button"
              className="btn btn-ghost min-h-10 px-4"
              onClick={() => setConfirming(true)}
              data-testid="logout"
            >
              <LogoutIcon size={18} />
              {translate("topbar.signOut")}
            </button>
          )}
        </div>
      </div>
    </header>
  );
}
