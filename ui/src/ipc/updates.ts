// Self-update: the channel, the check's offer, the installation's progress.

import { command } from "./commandEntry";

export interface UpdateProgress {
  downloaded: number;
  total: number | null;
}

export type UpdateChannel = "stable" | "pilot";

/** The updater's state (`update_status`). */
export interface UpdateStatus {
  enabled: boolean;
  channel: UpdateChannel;
  currentVersion: string;
}

/** A newer version on the channel (`update_check`; null when there is none). */
export interface UpdateOffer {
  version: string;
  currentVersion: string;
  notes: string | null;
  date: string | null;
}

/** The channel as saved (`update_set_channel`). */
export interface SavedChannel {
  channel: UpdateChannel;
}

export const UPDATES_COMMANDS = {
  update_status: command<[], UpdateStatus>(),
  update_set_channel: command<[channel: UpdateChannel], SavedChannel>("channel"),
  update_check: command<[], UpdateOffer | null>(),
  update_install: command<[], null>(),
};
