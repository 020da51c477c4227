// The settings screen's journal tab: who changed what and when, newest first,
// one page at a time.

import { useState } from "react";
import { translate } from "../i18n/translate";
import { commandApi, errorText, type ApiError } from "../ipc";
import { formatDateTime } from "../lib/format";
import { useLoad } from "../lib/useLoad";
import { useOneAtATime } from "../lib/useOneAtATime";
import { useApiErrorHandler } from "../session/SessionProvider";
import type { AuditEntry } from "../ipc";

interface Journal {
  entries: AuditEntry[];
  cursor: string | null;
}

export function JournalTab() {
  const onError = useApiErrorHandler();
  const first = useLoad(
    () => commandApi.settingsAudit(null).then((page): Journal => ({ entries: page.entries, cursor: page.nextCursor })),
    [],
    { onError },
  );
  const more = useOneAtATime();
  const [moreError, setMoreError] = useState<ApiError | null>(null);

  const loadMore = (cursor: string) => {
    const started = more.run(() => commandApi.settingsAudit(cursor), {
      // Entries are shown as the platform sends them: not deduplicated, not re-sorted.
      done: (page) => first.set((shown) => ({ entries: [...shown.entries, ...page.entries], cursor: page.nextCursor })),
      failed: (failure) => setMoreError(onError(failure)),
    });
    if (started) setMoreError(null);
  };

  const entries = first.value?.entries ?? null;
  const cursor = first.value?.cursor ?? null;
  const error = first.state.kind === "error" ? first.state.error : moreError;
  const loading = first.busy || more.busy;

  return (
    <section className="card flex flex-col gap-4 p-5" data-testid="settings-journal">
      <p className="text-[14px] leading-relaxed text-ink-soft">{translate("settings.journal.hint")}</p>
      {error && (
        <p role="alert" className="text-[14px] font-semibold text-danger" data-testid="settings-journal-error">
          {errorText(error)}
        </p>
      )}
      {entries === null && loading && <div className="h-28 animate-pulse rounded-control bg-cream" aria-busy="true" />}
      {entries !== null && entries.length === 0 && <p className="text-[14px] text-muted">{translate("settings.journal.empty")}</p>}
      {entries !== null && entries.length > 0 && (
        <ul className="flex flex-col divide-y divide-border">
          {entries.map((entry, index) => (
            // Ids may repeat across pages or be empty: the row's place keys it.
            <li key={index} className="flex gap-4 py-3 text-[14px]" data-testid="settings-journal-entry">
              <span className="w-[92px] shrink-0 text-muted tabular-nums">{formatDateTime(entry.at)}</span>
              <span className="min-w-0 flex-1">
                <span className="text-ink">
                  {entry.summary}
                  {entry.actor ? <span className="text-ink-soft">{` · ${entry.actor}`}</span> : null}
                </span>
                {entry.reason ? <span className="block text-[13px] text-muted">{entry.reason}</span> : null}
              </span>
            </li>
          ))}
        </ul>
      )}
      {cursor !== null && (
        <div>
          <button
            type="button"
            className="btn btn-ghost"
            disabled={loading}
            onClick={() => loadMore(cursor)}
            data-testid="settings-journal-more"
          >
            {translate("settings.journal.more")}
          </button>
        </div>
      )}
    </section>
  );
}
