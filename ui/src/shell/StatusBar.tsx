import { useBoard } from "../board/BoardProvider";
import { useNavigation } from "../navigation/NavigationProvider";
import { ConnectionChip } from "../components/Chip";
import { TOAST_PLACE } from "../components/Toast";
import { translate } from "../i18n/translate";
import type { AppInfo } from "../ipc";
import { useUpdates } from "../updates/UpdateProvider";
import { syncTextTimed } from "./clockTexts";
import { useKeyNote, type KeyNote } from "../lib/keyNote";
import { useTimedText } from "../lib/useTimed";

/** What the status bar says of a key the page kept from acting. */
function keyNoteText(note: KeyNote): string {
  if (note.kind === "onLanding") return translate("keys.onLanding");
  const named = note.control === null ? "Unnamed" : "";
  const keys =
    note.kind === "otherKey" ? { pressed: translate(`keys.name.${note.pressed}`), takes: translate(`keys.name.${note.takes}`) } : {};
  return translate(`keys.${note.kind}${named}`, { control: note.control, ...keys });
}

export function StatusBar({ appInfo }: { appInfo: AppInfo }) {
  const board = useBoard();
  const { navigate } = useNavigation();
  const updates = useUpdates();
  const lastSync = useTimedText<HTMLSpanElement>((now) => syncTextTimed(board.lastSyncAt, now));
  const keyNote = useKeyNote();

  return (
    <footer
      data-testid="statusbar"
      className="flex min-h-(--status-bar-height) shrink-0 items-center gap-3 border-t border-border bg-white px-6 text-[12.5px] text-muted"
    >
      {/* The live connection's state is said when it changes. */}
      <span role="status" className="flex" data-testid="connection-status">
        <ConnectionChip sse={board.sse} online={board.online} serverTrouble={board.error?.kind === "server"} />
      </span>
      {/* The hints, and in their place for a moment the messages and what a key did not do; the
          cell keeps its place whichever shows, so nothing beside it moves. */}
      <div className="grid min-w-0 flex-1 items-center *:col-start-1 *:row-start-1">
        <span className={`status-hints flex min-w-0 items-center gap-3 ${keyNote ? "invisible" : ""}`}>
          {board.online && (
            <span data-testid="poll-hint">
              {translate(board.sse === "connected" ? "status.pollHint.live" : "status.pollHint.fallback")}
            </span>
          )}
          <span aria-hidden="true" className="text-border">
            |
          </span>
          <span ref={lastSync} data-testid="last-sync" />
        </span>
        <div className="flex min-w-0 items-center gap-3">
          <div id={TOAST_PLACE} className="contents" />
          {/* Read whole beside a message, which gives it room: it wraps onto a second line of the
              bar, never cut; and at once, at full contrast, however fast the presses come. */}
          <p role="status" className="min-w-[55%] flex-1 leading-tight font-semibold text-brand-deep">
            {keyNote && (
              <span key={keyNote.n} data-testid="key-note">
                {keyNoteText(keyNote)}
              </span>
            )}
          </p>
        </div>
      </div>

      <div className="flex shrink-0 items-center gap-3">
        {updates.available && (
          <button
            type="button"
            data-testid="update-badge"
            className="rounded-chip bg-sun px-3 py-1 text-[12.5px] font-bold text-brand-deep hover:bg-cta-hover"
            onClick={() => {
              updates.requestFocus();
              navigate("settings");
            }}
          >
            {translate("update.badge", { version: updates.available.version })}
          </button>
        )}
        {/* A developer's note: cut short before it takes a message's room (whole in its tooltip). */}
        {appInfo.debug && (
          <span className="max-w-48 truncate font-semibold text-warn" title={`DEBUG · ${appInfo.apiBaseUrl}`}>
            DEBUG · {appInfo.apiBaseUrl}
          </span>
        )}
        {appInfo.version && <span>{translate("app.version", { version: appInfo.version })}</span>}
      </div>
    </footer>
  );
}
