import { SegmentedControl } from "../components/SegmentedControl";
import { translate } from "../i18n/translate";
import type { AppInfo } from "../ipc";
import { UpdatesCard } from "../updates/UpdatesCard";
import { NotificationsCard } from "./NotificationsCard";
import { useSoundSettings } from "./useSoundSettings";

/**
 * The settings' "app" tab: sound, notifications, updates and facts about the
 * program. On wide screens the cards stand in two columns that fill
 * independently (sound and facts, notifications and updates), so a tall card
 * leaves no hole beside a short one; on narrow ones they follow each other.
 */
export function AppSettingsTab({ appInfo, manager }: { appInfo: AppInfo; manager: boolean }) {
  return (
    <div className="flex flex-col gap-4 xl:grid xl:grid-cols-2 xl:items-start" data-testid="settings-app">
      <div className="contents xl:flex xl:flex-col xl:gap-4">
        <SoundCard />
        <AboutCard appInfo={appInfo} />
      </div>
      <div className="contents xl:flex xl:flex-col xl:gap-4">
        <div className="order-2 xl:order-none">
          <NotificationsCard />
        </div>
        <div className="order-3 empty:hidden xl:order-none">
          <UpdatesCard manager={manager} />
        </div>
      </div>
    </div>
  );
}

function SoundCard() {
  const { settings, busy, setSoundEnabled, testSound, testFailed, testing, unheard } = useSoundSettings();
  const soundLabel = translate("settings.app.sound");
  return (
    <section className="card order-1 flex flex-col gap-3 p-5 xl:order-none" data-testid="settings-sound">
      <h2 className="font-display text-[16px] font-semibold text-ink">{soundLabel}</h2>
      <p className="text-[14px] leading-relaxed text-ink-soft">{translate("settings.app.soundHint")}</p>
      {unheard !== null && (
        <p
          role="alert"
          data-testid="settings-sound-unheard"
          className="rounded-control bg-danger-tint px-4 py-3 text-[14px] font-semibold text-danger"
        >
          {translate(`settings.app.unheard.${unheard}`)}
        </p>
      )}
      <div className="flex flex-wrap items-center gap-3">
        {settings ? (
          <SegmentedControl
            label={soundLabel}
            testId="settings-sound-toggle"
            value={settings.soundEnabled ? "on" : "off"}
            options={[
              { value: "on", label: translate("settings.app.soundOn") },
              { value: "off", label: translate("settings.app.soundOff") },
            ]}
            onChange={(value) => {
              if (!busy) setSoundEnabled(value === "on");
            }}
          />
        ) : (
          <span className="text-muted">…</span>
        )}
        <button type="button" className="btn btn-ghost" disabled={testing} onClick={testSound} data-testid="settings-sound-test">
          {translate("settings.app.test")}
        </button>
      </div>
      {testFailed && (
        <p role="alert" data-testid="settings-sound-test-failed" className="text-[14px] font-semibold text-danger">
          {translate("sound.testFailed")}
        </p>
      )}
    </section>
  );
}

function AboutCard({ appInfo }: { appInfo: AppInfo }) {
  return (
    <section className="card order-4 flex flex-col gap-3 p-5 xl:order-none" data-testid="settings-about">
      <dl className="grid grid-cols-[max-content_1fr] gap-x-6 gap-y-3 text-[14px]">
        <dt className="text-muted">{translate("settings.app.language")}</dt>
        <dd className="text-ink">
          <span className="font-semibold">{translate("settings.app.languageUz")}</span>
          <span className="block text-[12.5px] text-muted">{translate("settings.app.languageNote")}</span>
        </dd>
        <dt className="text-muted">{translate("settings.app.version")}</dt>
        <dd className="font-semibold text-ink">{appInfo.version || "—"}</dd>
        <dt className="text-muted">{translate("settings.app.server")}</dt>
        <dd className="font-semibold break-all text-ink">{appInfo.apiBaseUrl}</dd>
      </dl>
    </section>
  );
}
