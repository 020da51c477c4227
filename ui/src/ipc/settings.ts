// The desk's own settings: the program's facts, the ring's switch and output, desktop
// notifications.

import { command } from "./commandEntry";
import type { RingState } from "./orders";

/** The answer of `app_info`. */
export interface AppInfo {
  version: string;
  apiBaseUrl: string;
  updaterEnabled: boolean;
  debug: boolean;
}

export interface Settings {
  soundEnabled: boolean;
}

export type NotificationSetting = "enabled" | "disabledForApplication" | "disabledForUser" | "unavailable";

export interface NotificationStatus {
  setting: NotificationSetting;
  /** Whether a notification server answers on the desktop. */
  server: "present" | "absent" | "unknown";
}

/** Why the ring cannot be heard. */
export type SoundFailure = "noServer" | "noDevice" | "failed";

/** Whether the ring can be heard ("alert:sound"); the reason is null while it can. */
export interface SoundOutput {
  audible: boolean;
  reason: SoundFailure | null;
}

export const SETTINGS_COMMANDS = {
  get_settings: command<[], Settings>(),
  set_sound_enabled: command<[enabled: boolean], Settings>("enabled"),
  play_test_sound: command<[], boolean>(),
  /** What "alert:sound" last told; null before the ring first tried to sound. */
  sound_output: command<[], SoundOutput | null>(),
  /** The ring's state as "alert:ring" tells it now. */
  ring_state: command<[], RingState>(),
  notifications_status: command<[], NotificationStatus>(),
  notifications_test: command<[], NotificationStatus>(),
  app_info: command<[], AppInfo>(),
};
