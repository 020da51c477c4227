import { useState } from "react";
import { useBoard } from "../board/BoardProvider";
import { ConfirmDialog } from "../components/Dialog";
import { SegmentedControl } from "../components/SegmentedControl";
import { translate } from "../i18n/translate";
import type { UpdateChannel, UpdateStatus } from "../ipc";
import { formatDateTime } from "../lib/format";
import { useUpdates } from "./UpdateProvider";
import { anyOrderWaits, downloadComplete, progressPercent } from "./updateRules";

/**
 * The updater card of the settings' app tab: the installed version, the
 * channel (a switch for managers), the offered update with its installation,
 * and the last check's outcome. Shows nothing until the status is known.
 */
export function UpdatesCard({ manager }: { manager: boolean }) {
  const { status } = useUpdates();
  return status ? <StatusKnown status={status} manager={manager} /> : null;
}

function StatusKnown({ status, manager }: { status: UpdateStatus; manager: boolean }) {
  const { available, checking, installing, progress, error, lastCheckedAt, check, install, setChannel } = useUpdates();
  const { data } = useBoard();
  const [confirming, setConfirming] = useState(false);
  const waits = anyOrderWaits(data.orders);
  const channelLabel = translate("update.channel");

  return (
    <section className="card flex flex-col gap-4 p-5 xl:col-span-2" data-testid="updates-card">
      <div className="flex flex-wrap items-baseline justify-between gap-2">
        <h2 className="font-display text-[16px] font-semibold text-ink">{translate("update.title")}</h2>
        <span className="text-[14px] text-ink-soft">
          {translate("update.current")}:{" "}
          <strong className="text-ink" data-testid="update-current">
            {status.currentVersion}
          </strong>
        </span>
      </div>

      {!status.enabled ? (
        <p className="text-[14px] text-ink-soft" data-testid="update-disabled">
          {translate("update.disabled")}
        </p>
      ) : (
        <>
          <div className="flex flex-wrap items-center gap-3">
            <span className="text-[14px] font-semibold text-ink-soft">{channelLabel}</span>
            {manager ? (
              <SegmentedControl<UpdateChannel>
                label={channelLabel}
                testId="update-channel"
                value={status.channel}
                options={[
                  { value: "stable", label: translate("update.channel.stable") },
                  { value: "pilot", label: translate("update.channel.pilot") },
                ]}
                onChange={(channel) => void setChannel(channel)}
              />
            ) : (
              <span className="text-[14px] font-semibold text-ink" data-testid="update-channel">
                {translate(`update.channel.${status.channel}`)}
              </span>
            )}
            <button
              type="button"
              className="btn btn-ghost"
              disabled={checking || installing}
              onClick={() => void check()}
              data-testid="update-check"
            >
              {translate(checking ? "update.checking" : "update.check")}
            </button>
          </div>
          <p className="text-[12.5px] text-muted">{translate("update.channelHint")}</p>

          {available ? (
            <div className="flex flex-col gap-3 rounded-control border border-sun bg-sun-tint p-4" data-testid="update-available">
              <p className="font-semibold text-ink">{translate("update.available", { version: available.version })}</p>
              {available.notes && (
                <p className="whitespace-pre-line text-[14px] text-ink-soft">
                  <strong className="text-ink">{translate("update.notes")}:</strong> {available.notes}
                </p>
              )}
              {waits && (
                <p className="text-[14px] font-semibold text-danger" data-testid="update-pending-block">
                  {translate("update.pendingBlock")}
                </p>
              )}
              <div className="flex flex-wrap items-center gap-3">
                <button
                  type="button"
                  className="btn btn-cta"
                  disabled={waits || installing}
                  onClick={() => setConfirming(true)}
                  data-testid="update-install"
                >
                  {translate("update.install")}
                </button>
                {installing && (
                  <span className="text-[14px] text-ink-soft" role="status" data-testid="update-progress">
                    {downloadComplete(progress)
                      ? translate("update.verifying")
                      : translate("update.installing", { percent: progressPercent(progress) })}
                  </span>
                )}
              </div>
            </div>
          ) : (
            lastCheckedAt &&
            !error && (
              <p className="text-[14px]" data-testid="update-none">
                <span className="font-semibold text-success-ink">{translate("update.none")}</span>{" "}
                <span className="text-muted">{translate("update.lastChecked", { time: formatDateTime(lastCheckedAt) })}</span>
              </p>
            )
          )}

          {error && (
            <p role="alert" className="text-[14px] font-bold text-danger" data-testid="update-error">
              {error}
            </p>
          )}
          <p className="text-[12.5px] text-muted">{translate("update.signed")}</p>
        </>
      )}

      {confirming && available && (
        <ConfirmDialog
          testId="update-confirm"
          title={translate("update.confirmTitle")}
          body={translate("update.confirmBody", { version: available.version })}
          confirmLabel={translate("update.install")}
          busy={installing}
          onConfirm={() => {
            setConfirming(false);
            void install();
          }}
          onClose={() => setConfirming(false)}
        />
      )}
    </section>
  );
}
