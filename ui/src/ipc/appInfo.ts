import { invoke } from "./bridge";

/** The answer of the native `app_info` command. */
export interface AppInfo {
  version: string;
  apiBaseUrl: string;
  updaterEnabled: boolean;
  debug: boolean;
}

export function appInfo(): Promise<AppInfo> {
  return invoke<AppInfo>("app_info", {});
}
