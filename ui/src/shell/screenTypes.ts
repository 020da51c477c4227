// The shapes of the shell's screens: what the shell hands each screen, and an
// entry of the sections registry (sections.tsx), which the settings screen also reads.

import type { ComponentType } from "react";
import type { IconProps } from "../components/icons";
import type { ToastTone } from "../components/Toast";
import type { AppInfo, RestaurantRole, SessionInfo } from "../ipc";

/** What the shell hands every screen. */
export interface ScreenProps {
  session: SessionInfo;
  appInfo: AppInfo;
  /** Asks whether to sign out: the shell's one question, which signs out when confirmed. */
  askSignOut: () => void;
}

/** What the settings screen hands its tabs besides: a way to show a notice. */
export interface SettingsTabProps extends ScreenProps {
  notify: (text: string, tone: ToastTone) => void;
}

interface Entry<Props> {
  id: string;
  titleKey: string;
  Screen: ComponentType<Props>;
  roles: readonly RestaurantRole[];
}

export interface SidebarSection extends Entry<ScreenProps> {
  place: "sidebar";
  Icon: ComponentType<IconProps>;
}

export interface SettingsTabEntry extends Entry<SettingsTabProps> {
  place: "settings";
}

export type ScreenEntry = SidebarSection | SettingsTabEntry;
