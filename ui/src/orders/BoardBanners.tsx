// The board's connection and load problems as the order screens show them.

import { useBoard } from "../board/BoardProvider";
import { translate } from "../i18n/translate";
import { errorText } from "../ipc";
import { timeAgo } from "../lib/time";

/** The offline banner, or the line about a partly failed refresh. */
export function BoardBanners() {
  const board = useBoard();
  if (!board.online) {
    return (
      <div
        role="alert"
        data-testid="offline-banner"
        className="flex flex-wrap items-center gap-3 rounded-control border border-danger/30 bg-danger-tint px-4 py-3 text-[14px] font-semibold text-danger"
      >
        <span className="flex-1">
          {board.lastSyncAt ? translate("offline.banner", { time: timeAgo(board.lastSyncAt) }) : translate("offline.bannerNoSync")}
        </span>
        <button
          type="button"
          className="min-h-9 rounded-[10px] bg-danger px-4 text-[13.5px] font-bold text-white hover:bg-red-700"
          onClick={board.refresh}
        >
          {translate("offline.retry")}
        </button>
      </div>
    );
  }
  if (board.error && board.hasData) {
    return (
      <p data-testid="partial-error" className="rounded-control bg-warn-tint px-4 py-2.5 text-[13.5px] font-semibold text-warn">
        {translate("dashboard.partialError", { message: errorText(board.error) })}
      </p>
    );
  }
  return null;
}

/** The box shown while nothing could be loaded at all. */
export function InitialError({ retryKey }: { retryKey: string }) {
  const board = useBoard();
  if (!board.online || !board.error || board.hasData || board.loading) return null;
  return (
    <div role="alert" data-testid="initial-error" className="card flex flex-col items-start gap-2 border-danger/30 p-5">
      <p className="font-display text-[16px] font-semibold text-danger">{translate("dashboard.error")}</p>
      <p className="text-[14px] text-ink-soft">{errorText(board.error)}</p>
      <button type="button" className="btn btn-ghost mt-1 min-h-10" onClick={board.refresh}>
        {translate(retryKey)}
      </button>
    </div>
  );
}
