import { useCallback, useEffect, useState } from "react";
import { SegmentedControl } from "../components/SegmentedControl";
import { Toast, type ToastTone } from "../components/Toast";
import { translate } from "../i18n/translate";
import { useUpdates } from "../updates/UpdateProvider";
import type { ScreenProps, SettingsTabEntry } from "./screenTypes";

/** The tab the updater's request for focus opens. */
const UPDATES_TAB = "app";

export interface SettingsScreenProps extends ScreenProps {
  /** The tabs the user sees, in order. */
  tabs: readonly SettingsTabEntry[];
}

export function SettingsScreen({ tabs, ...props }: SettingsScreenProps) {
  const { focusRequested, clearFocus } = useUpdates();
  const [chosen, setChosen] = useState(() => (focusRequested ? UPDATES_TAB : (tabs[0]?.id ?? "")));
  const [notice, setNotice] = useState<{ text: string; tone: ToastTone } | null>(null);

  // The status bar's update badge asks for the updater card: shown at once,
  // and the request is answered.
  if (focusRequested && chosen !== UPDATES_TAB) setChosen(UPDATES_TAB);
  useEffect(() => {
    if (focusRequested) clearFocus();
  }, [focusRequested, clearFocus]);

  const notify = useCallback((text: string, tone: ToastTone) => setNotice({ text, tone }), []);
  const dropNotice = useCallback(() => setNotice(null), []);
  const tab = tabs.find((t) => t.id === chosen) ?? tabs[0];

  return (
    <div className="flex flex-col gap-5" data-testid="settings-screen">
      <h1 className="font-display text-[22px] font-bold text-ink">{translate("settings.title")}</h1>
      <div>
        <SegmentedControl
          value={tab?.id ?? ""}
          options={tabs.map((t) => ({ value: t.id, label: translate(t.titleKey) }))}
          onChange={setChosen}
          label={translate("settings.title")}
          testId="settings-tabs"
        />
      </div>
      {tab && <tab.Screen {...props} notify={notify} />}
      {notice && <Toast message={notice.text} tone={notice.tone} onDone={dropNotice} />}
    </div>
  );
}
