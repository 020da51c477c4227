import { useEffect, useRef, useState } from "react";
import { translate } from "../i18n/translate";
import { commandApi, errorText, toApiError, type NotificationStatus } from "../ipc";

/** Whether the desktop shows our notifications, and a test notification. */
export function NotificationsCard() {
  const [status, setStatus] = useState<NotificationStatus | null>(null);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<{ ok: boolean; text: string } | null>(null);
  const mounted = useRef(false);

  useEffect(() => {
    mounted.current = true;
    commandApi.notificationsStatus().then(
      (answer) => mounted.current && setStatus(answer),
      () => mounted.current && setStatus({ setting: "unavailable", server: "unknown" }),
    );
    return () => {
      mounted.current = false;
    };
  }, []);

  const test = async () => {
    setBusy(true);
    setResult(null);
    try {
      const answer = await commandApi.notificationsTest();
      if (!mounted.current) return;
      setStatus(answer);
      setResult({ ok: true, text: translate("notify.testSent") });
    } catch (failure) {
      if (mounted.current) setResult({ ok: false, text: errorText(toApiError(failure)) });
    } finally {
      if (mounted.current) setBusy(false);
    }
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
        <button
          type="button"
          className="btn btn-ghost"
          disabled={busy}
          onClick={() => void test()}
          data-testid="settings-notifications-test"
        >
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
