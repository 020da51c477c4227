// The settings screen's restaurant tab: the open-state switch (with a question
// before closing), the restaurant's facts with the manager's phone edit, and
// the delivery tariff with its latest proposals.

import { useState, type ReactNode } from "react";
import { useBoard } from "../board/BoardProvider";
import { ConfirmDialog } from "../components/Dialog";
import { SegmentedControl } from "../components/SegmentedControl";
import type { ToastTone } from "../components/Toast";
import { translate } from "../i18n/translate";
import { commandApi, errorText, type ApiError } from "../ipc";
import { formatDateTime } from "../lib/format";
import { useLoad } from "../lib/useLoad";
import { useOneAtATime } from "../lib/useOneAtATime";
import { useApiErrorHandler } from "../session/SessionProvider";
import { deliveryFeeText, feeRows, openStatePick, SHOWN_PROPOSALS, textOrDash } from "./restaurantRules";
import { OPEN_STATES, type OpenState, type RestaurantProfile, type TariffState } from "../ipc";

export type Notify = (text: string, tone: ToastTone) => void;

function Card({ title, hint, testId, children }: { title: string; hint?: string; testId: string; children: ReactNode }) {
  return (
    <section className="card flex flex-col gap-3 p-5" data-testid={testId}>
      <h2 className="font-display text-[16px] font-semibold text-ink">{title}</h2>
      {hint && <p className="text-[14px] leading-relaxed text-ink-soft">{hint}</p>}
      {children}
    </section>
  );
}

function Placeholder() {
  return <div className="h-28 animate-pulse rounded-control bg-cream" aria-busy="true" />;
}

function Failure({ error }: { error: ApiError }) {
  return (
    <p role="alert" className="text-[14px] font-semibold text-danger">
      {errorText(error)}
    </p>
  );
}

function Row({ label, children, testId }: { label: string; children: ReactNode; testId?: string }) {
  return (
    <div className="contents" data-testid={testId}>
      <dt className="text-muted">{label}</dt>
      <dd className="min-w-0 font-semibold break-words text-ink">{children}</dd>
    </div>
  );
}

function OpenStateCard({ notify }: { notify: Notify }) {
  const { data, refresh } = useBoard();
  const onError = useApiErrorHandler();
  const { busy, run } = useOneAtATime();
  const [confirming, setConfirming] = useState(false);
  const current = data.state?.openState;

  const change = (next: OpenState) => {
    if (next === current) return;
    run(() => commandApi.settingsSetOpenState(next), {
      done: (state) => {
        notify(translate("settings.open.changed", { state: translate(`settings.open.${state.openState}`) }), "success");
        setConfirming(false);
        refresh();
      },
      failed: (failure) => notify(errorText(onError(failure)), "danger"),
    });
  };

  const pick = (picked: OpenState) => {
    const action = openStatePick(current, picked, busy);
    if (action === "confirm") setConfirming(true);
    if (action === "change") change(picked);
  };

  const title = translate("settings.open.title");
  return (
    <Card title={title} testId="settings-open">
      {current === undefined ? (
        <span className="text-muted">…</span>
      ) : (
        <div>
          <SegmentedControl
            label={title}
            testId="settings-open-state"
            value={current as OpenState}
            options={OPEN_STATES.map((value) => ({ value, label: translate(`settings.open.${value}`) }))}
            onChange={pick}
          />
        </div>
      )}
      <p className="text-[14px] leading-relaxed text-ink-soft">{translate("settings.open.hint")}</p>
      {confirming && (
        <ConfirmDialog
          title={translate("settings.open.closedConfirmTitle")}
          body={translate("settings.open.closedConfirmBody")}
          confirmLabel={translate("settings.open.CLOSED")}
          busy={busy}
          onConfirm={() => change("CLOSED")}
          onClose={() => setConfirming(false)}
          testId="settings-close-confirm"
        />
      )}
    </Card>
  );
}

function PhoneRow({
  phone,
  manager,
  notify,
  onSaved,
}: {
  phone: string | null;
  manager: boolean;
  notify: Notify;
  onSaved: (profile: RestaurantProfile) => void;
}) {
  const onError = useApiErrorHandler();
  const [editing, setEditing] = useState(false);
  const [typed, setTyped] = useState("");
  const { busy: saving, run } = useOneAtATime();

  const save = () =>
    run(() => commandApi.settingsSetPhone(typed.trim()), {
      done: (profile) => {
        onSaved(profile);
        setEditing(false);
        notify(translate("settings.phone.saved"), "success");
      },
      failed: (failure) => notify(errorText(onError(failure)), "danger"),
    });

  if (!editing) {
    return (
      <Row label={translate("settings.info.phone")} testId="settings-phone">
        <span className="inline-flex flex-wrap items-center gap-3">
          <span>{textOrDash(phone)}</span>
          {manager && (
            <button
              type="button"
              className="btn btn-ghost min-h-8 px-3 text-[13px]"
              onClick={() => {
                setTyped(phone ?? "");
                setEditing(true);
              }}
              data-testid="settings-phone-edit"
            >
              {translate("settings.phone.edit")}
            </button>
          )}
        </span>
      </Row>
    );
  }
  return (
    <Row label={translate("settings.info.phone")} testId="settings-phone">
      <span className="flex flex-wrap items-center gap-2">
        <input
          className="field max-w-[240px] font-normal"
          value={typed}
          maxLength={40}
          inputMode="tel"
          autoFocus
          aria-label={translate("settings.info.phone")}
          onChange={(e) => setTyped(e.target.value)}
          data-testid="settings-phone-input"
        />
        <button
          type="button"
          className="btn btn-cta min-h-9"
          disabled={saving || typed.trim() === ""}
          onClick={save}
          data-testid="settings-phone-save"
        >
          {translate("settings.phone.save")}
        </button>
        <button type="button" className="btn btn-ghost min-h-9" disabled={saving} onClick={() => setEditing(false)}>
          {translate("staff.form.cancel")}
        </button>
      </span>
    </Row>
  );
}

function RestaurantInfoCard({ manager, notify }: { manager: boolean; notify: Notify }) {
  const onError = useApiErrorHandler();
  const { state: profile, set: setProfile } = useLoad(() => commandApi.settingsProfile(), [], { onError });
  return (
    <Card title={translate("settings.info.title")} hint={translate("settings.info.readonly")} testId="settings-info">
      {profile.kind === "loading" && <Placeholder />}
      {profile.kind === "error" && <Failure error={profile.error} />}
      {profile.kind === "ready" && (
        <dl className="grid grid-cols-[max-content_1fr] gap-x-6 gap-y-3 text-[14px]">
          <Row label={translate("settings.info.name")}>{profile.value.name}</Row>
          <Row label={translate("settings.info.address")}>{textOrDash(profile.value.address)}</Row>
          <Row label={translate("settings.info.hours")}>{textOrDash(profile.value.workingHours)}</Row>
          <Row label={translate("settings.info.deliveryTime")}>{textOrDash(profile.value.deliveryTime)}</Row>
          <Row label={translate("settings.info.deliveryFee")}>{deliveryFeeText(profile.value)}</Row>
          <PhoneRow phone={profile.value.phone} manager={manager} notify={notify} onSaved={setProfile} />
          <Row label={translate("settings.info.telegram")}>
            {translate(profile.value.telegramLinked ? "settings.info.telegramOn" : "settings.info.telegramOff")}
          </Row>
          {profile.value.description ? (
            <Row label={translate("settings.info.description")}>
              <span className="font-normal">{profile.value.description}</span>
            </Row>
          ) : null}
        </dl>
      )}
    </Card>
  );
}

function TariffCard() {
  const onError = useApiErrorHandler();
  const { state: tariff } = useLoad<TariffState>(() => commandApi.settingsTariff(), [], { onError });
  return (
    <Card title={translate("settings.tariff.title")} hint={translate("settings.tariff.hint")} testId="settings-tariff">
      {tariff.kind === "loading" && <Placeholder />}
      {tariff.kind === "error" && <Failure error={tariff.error} />}
      {tariff.kind === "ready" && (
        <>
          {tariff.value.source ? (
            <p className="text-[14px] font-semibold text-brand">{translate(`settings.tariff.source.${tariff.value.source}`)}</p>
          ) : null}
          {tariff.value.current ? (
            <dl className="grid grid-cols-[max-content_1fr] gap-x-6 gap-y-2 text-[14px]">
              {feeRows(tariff.value.current).map((row) => (
                <Row key={row.key} label={translate(row.key)}>
                  {row.value}
                </Row>
              ))}
            </dl>
          ) : (
            <p className="text-[14px] text-muted">{translate("settings.tariff.none")}</p>
          )}
          {tariff.value.proposals.length > 0 && (
            <div className="flex flex-col gap-2">
              <h3 className="text-[13px] font-semibold tracking-wide text-muted uppercase">{translate("settings.tariff.proposals")}</h3>
              <ul className="flex flex-col divide-y divide-border text-[14px]" data-testid="settings-proposals">
                {tariff.value.proposals.slice(0, SHOWN_PROPOSALS).map((p, i) => (
                  <li key={`${p.id}-${i}`} className="flex items-baseline justify-between gap-3 py-2">
                    <span className="text-ink-soft">
                      {formatDateTime(p.createdAt)}
                      {p.decisionNote ? ` · ${p.decisionNote}` : ""}
                    </span>
                    <span className="shrink-0 font-semibold text-ink">{translate(`settings.tariff.status.${p.status}`)}</span>
                  </li>
                ))}
              </ul>
            </div>
          )}
        </>
      )}
    </Card>
  );
}

/** The restaurant tab; `manager` shows the phone edit. */
export function RestaurantSettingsTab({ manager, notify }: { manager: boolean; notify: Notify }) {
  return (
    <div className="grid grid-cols-1 items-start gap-4 xl:grid-cols-2" data-testid="settings-restaurant">
      <div className="xl:col-span-2">
        <OpenStateCard notify={notify} />
      </div>
      <RestaurantInfoCard manager={manager} notify={notify} />
      <TariffCard />
    </div>
  );
}
