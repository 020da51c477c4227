import { Suspense, useState } from "react";
import { useBoard } from "../board/BoardProvider";
import { IncomingOrderPopup } from "../orders/popup/IncomingOrderPopup";
import { countWaiting } from "../lib/orderRules";
import { useNavigation } from "../navigation/NavigationProvider";
import type { ScreenProps } from "./screenTypes";
import { SignOutQuestion } from "./SignOutQuestion";
import { sectionFor } from "./sections";
import { Sidebar } from "./Sidebar";
import { StatusBar } from "./StatusBar";
import { Topbar } from "./Topbar";
import { useCompact } from "./useCompact";
import { useSessionEnd } from "./useSessionEnd";

export interface ShellProps extends Omit<ScreenProps, "askSignOut"> {
  onSignOut: () => Promise<void>;
}

export function Layout({ onSignOut, ...shown }: ShellProps) {
  const [asking, setAsking] = useState(false);
  const askSignOut = () => setAsking(true);
  const props: ScreenProps = { ...shown, askSignOut };
  const compact = useCompact();
  const board = useBoard();
  const { section, navigate } = useNavigation();
  const role = props.session.user.restaurantRole;
  const { Screen } = sectionFor(section, role);
  const waiting = countWaiting(board.data.orders);
  useSessionEnd(props.session.expiresAt);

  return (
    <div
      className={`grid h-full grid-rows-[minmax(0,1fr)] ${compact ? "grid-cols-[72px_minmax(0,1fr)]" : "grid-cols-[240px_minmax(0,1fr)]"}`}
    >
      <Sidebar
        compact={compact}
        role={role}
        active={section}
        version={props.appInfo.version}
        waiting={waiting}
        onNavigate={(id) => navigate(id)}
      />
      <div className="flex min-h-0 min-w-0 flex-col">
        <Topbar session={props.session} onAskSignOut={askSignOut} />
        <main id="main" className="main-scroll min-h-0 flex-1 overflow-y-auto p-6 short:py-3">
          {/* A screen in a file of its own that is not read yet shows once it is. */}
          <Suspense fallback={null}>
            <Screen {...props} />
          </Suspense>
        </main>
        <StatusBar appInfo={props.appInfo} />
      </div>
      {asking && <SignOutQuestion onSignOut={onSignOut} onClose={() => setAsking(false)} />}
      <IncomingOrderPopup />
    </div>
  );
}
