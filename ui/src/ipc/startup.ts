// The start's first commands go out before React's first render: the render of
// the first screen takes longer than the native side needs to answer them, so
// the screens find their answers waiting instead of asking only once drawn.
import { commandApi } from "./commands";
import type { SessionInfo } from "./session";
import type { AppInfo } from "./settings";

interface StartAnswers {
  appInfo?: Promise<AppInfo> | undefined;
  restoreSession?: Promise<SessionInfo | null> | undefined;
}

let sent: StartAnswers = {};

/** Sends app_info and restore_session now; each answer is taken once. */
export function sendStartCommands(): void {
  sent = { appInfo: commandApi.appInfo(), restoreSession: commandApi.restoreSession() };
  // A failure reaches the screen that takes the answer; until then it is not unhandled.
  sent.appInfo?.catch(() => undefined);
  sent.restoreSession?.catch(() => undefined);
}

/** The answer of app_info sent at the start, once; afterwards a new request. */
export function takeAppInfo(): Promise<AppInfo> {
  const early = sent.appInfo;
  sent.appInfo = undefined;
  return early ?? commandApi.appInfo();
}

/** The answer of restore_session sent at the start, once; afterwards a new request. */
export function takeRestoreSession(): Promise<SessionInfo | null> {
  const early = sent.restoreSession;
  sent.restoreSession = undefined;
  return early ?? commandApi.restoreSession();
}
