import { useCallback, useEffect, useState } from "react";
import { SegmentedControl } from "../components/SegmentedControl";
import { Toast, type ToastTone } from "../components/Toast";
import { translate } from "../i18n/translate";
import type { AppInfo, SessionInfo } from "../ipc";
import { PrintSettings } from "../printing/PrintSettings";
import { JournalTab, RestaurantSettingsTab } from "../screens/placeholders";
import { AppSettingsTab } from "../settings/AppSettingsTab";
import { ProfileTab } from "../session/ProfileTab";
import { useUpdates } from "../updates/UpdateProvider";

export type SettingsTab = "restaurant" | "printing" | "app" | "profile" | "journal";

const TABS: readonly SettingsTab[] = ["restaurant", "printing", "app", "profile", "journal"];

export interface SettingsScreenProps {
  session: SessionInfo;
  appInfo: AppInfo;
  onSignOut: () => Promise<void>;
}

export function SettingsScreen({ session, appInfo, onSignOut }: SettingsScreenProps) {
  const { focusRequested, clearFocus } = useUpdates();
  const [tab, setTab] = useState<SettingsTab>(() => (focusRequested ? "app" : "restaurant"));
  const [notice, setNotice] = useState<{ text: string; tone: ToastTone } | null>(null);
  const manager = session.user.restaurantRole === "MANAGER";

  // The status bar's update badge asks for the updater card.
  useEffect(() => {
    if (!focusRequested) return;
    setTab("app");
    clearFocus();
  }, [focusRequested, clearFocus]);

  const notify = useCallback((text: string, tone: ToastTone) => setNotice({ text, tone }), []);
  const dropNotice = useCallback(() => setNotice(null), []);

  return (
    <div className="flex flex-col gap-5" data-testid="settings-screen">
      <h1 className="font-display text-[22px] font-bold text-ink">{translate("settings.title")}</h1>
      <div>
        <SegmentedControl
          value={tab}
          options={TABS.map((value) => ({ value, label: translate(`settings.tab.${value}`) }))}
          onChange={setTab}
          label={translate("settings.title")}
          testId="settings-tabs"
        />
      </div>
      {tab === "restaurant" && <RestaurantSettingsTab manager={manager} notify={notify} />}
      {tab === "printing" && <PrintSettings />}
      {tab === "app" && <AppSettingsTab appInfo={appInfo} manager={manager} />}
      {tab === "profile" && <ProfileTab session={session} onSignOut={onSignOut} />}
      {tab === "journal" && <JournalTab />}
      {notice && <Toast message={notice.text} tone={notice.tone} onDone={dropNotice} />}
    </div>
  );
}
