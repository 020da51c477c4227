// The signed-in shell's records for the browser scenarios: the unit tests'
// records, with the times and names a live evening shows.

import type { ApiError, ApiErrorKind, NotificationStatus, PanelState, SessionInfo } from "../src/ipc";
import { APP_INFO, panel, session } from "../src/test/fixtures";
import { CONNECTED } from "../src/test/orders";
import type { Scenario } from "./bridge";

export { CONNECTED };

/** A session that ends `hoursLeft` hours after `now`. */
export function sessionFor(role: "MANAGER" | "STAFF", hoursLeft = 6, now = Date.now()): SessionInfo {
  return session(role, {
    fullName: role === "MANAGER" ? "Dilnoza Karimova" : "Sardor Aliyev",
    expiresAt: new Date(now + hoursLeft * 3_600_000).toISOString(),
  });
}

const PANEL: PanelState = panel({ workingHours: "09:00–23:00" });

/** Desktop notifications on, with a notification server that answers. */
export const NOTIFYING: NotificationStatus = { setting: "enabled", server: "present" };

export const apiError = (kind: ApiErrorKind, message: string | null = null, status: number | null = null): ApiError => ({
  kind,
  message,
  status,
  retryAfterSeconds: null,
});

/** What the signed-in shell asks for, answered as a healthy desk would. */
export const SHELL_ANSWERS = {
  app_info: { ok: APP_INFO },
  get_restaurant_state: { ok: PANEL },
  get_connection_status: { ok: CONNECTED },
  logout: { ok: null },
  sound_output: { ok: null },
  ring_state: { ok: { ringing: false, waiting: 0, enabled: true } },
} satisfies Scenario;
