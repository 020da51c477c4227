import { useState } from "react";
import { translate } from "../i18n/translate";
import { commandApi, errorText, toApiError, type NotificationStatus } from "../ipc";
import { useLoad } from "../lib/useLoad";
import { useOneAtATime } from "../lib/useOneAtATime";

const UNAVAILABLE: NotificationStatus = { setting: "unavailable", server: "unknown" };

/** Whether the desktop shows our notifications, and a test notification. */
export function NotificationsCard() {
  const { value: status, set: setStatus } = useLoad(() => commandApi.notificationsStatus().catch(() => UNAVAILABLE), []);
  const { busy, run } = useOneAtATime();
  const [result, setResult] = useState<{ ok: boolean; text: string } | null>(null);

  const test = () => {
    const started = run(() => commandApi.notificationsTest(), {
      done: (answer) => {
        setStatus(answer);
        setResult({ ok: true, text: translate("notify.testSent") });
      },
      failed: (failure) => setResult({ ok: false, text: errorText(toApiError(failure)) }),
    });
    if (started) setResult(null);
  };

  // Without a notification server the desktop's own switches do not matter.
  const noServer = status?.server === "absent";
  const colour = status === null ? "text-muted" : status.setting === "enabled" && !noServer ? "text-success-ink" : "text-danger";
  return (
    <section className="card flex flex-col gap-3 p-5" data-testid="settings-notifications">
      <h2 className="font-display text-[16px] font-semibold text-ink">{translate("notify.title")}</h2>
      <p className="text-[14px] leading-relaxed text-ink-soft">{translate("notify.hint")}</p>
      <p className={`text-[14px] font-semibold ${colour}`} data-testid="settings-notifications-status">
        {status === null ? "…" : noServer ? translate("notify.noServer") : translate(`notify.setting.${status.setting}`)}
      </p>
      <div>
        <button type="button" className="btn btn-ghost" disabled={busy} onClick={test} data-testid="settings-notifications-test">
          {translate("notify.test")}
        </button>
      </div>
      {result && (
        <p
          role={result.ok ? "status" : "alert"}
          className={`text-[14px] font-semibold ${result.ok ? "text-success-ink" : "text-danger"}`}
          data-testid="settings-notifications-result"
        >
          {result.text}
        </p>
      )}
    </section>
  );
}
