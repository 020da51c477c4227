import { useEffect, useState } from "react";
import type { AppInfo } from "./ipc";
import { LoginScreen } from "./session/LoginScreen";
import { useSession } from "./session/SessionProvider";
import { Shell } from "./shell/Shell";
import { takeAppInfo } from "./ipc/startup";

export const DEFAULT_APP_INFO: AppInfo = { version: "", apiBaseUrl: "", updaterEnabled: false, debug: false };

type InfoPhase = "loading" | "ready" | "failed";

export default function App() {
  const session = useSession();
  const [appInfo, setAppInfo] = useState<AppInfo>(DEFAULT_APP_INFO);
  const [phase, setPhase] = useState<InfoPhase>("loading");

  useEffect(() => {
    let current = true;
    takeAppInfo().then(
      (info) => {
        if (!current) return;
        setAppInfo(info);
        setPhase("ready");
      },
      () => current && setPhase("failed"),
    );
    return () => {
      current = false;
    };
  }, []);

  // Published once the answer is on screen, for whoever waits on the page.
  useEffect(() => {
    if (phase !== "loading") document.documentElement.dataset.appInfo = phase;
  }, [phase]);

  const { state } = session;
  if (state.kind === "signedIn") {
    return <Shell session={state.session} appInfo={appInfo} onSignOut={session.logout} />;
  }
  return <LoginScreen state={state} appInfo={appInfo} onRetry={session.retryRestore} />;
}
