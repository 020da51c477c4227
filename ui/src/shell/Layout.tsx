import { useBoard } from "../board/BoardProvider";
import { useNavigation } from "./NavigationProvider";
import type { AppInfo, SessionInfo } from "../ipc";
import { Dashboard } from "../dashboard/Dashboard";
import { IncomingOrderPopup } from "../orders/IncomingOrderPopup";
import { OrdersScreen } from "../orders/OrdersScreen";
import { MenuScreen, ReportsScreen, StaffScreen } from "../screens/placeholders";
import { SettingsScreen } from "./SettingsScreen";
import { Sidebar } from "./Sidebar";
import { StatusBar } from "./StatusBar";
import { Topbar } from "./Topbar";
import { useCompact } from "./useCompact";

export interface ShellProps {
  session: SessionInfo;
  appInfo: AppInfo;
  onSignOut: () => Promise<void>;
}

function SectionScreen({ section, session, appInfo, onSignOut }: ShellProps & { section: string }) {
  const role = session.user.restaurantRole;
  switch (section) {
    case "orders":
      return <OrdersScreen session={session} />;
    case "menu":
      return <MenuScreen />;
    case "reports":
      return <ReportsScreen role={role} />;
    case "employees":
      return <StaffScreen role={role} />;
    case "settings":
      return <SettingsScreen session={session} appInfo={appInfo} onSignOut={onSignOut} />;
    default:
      return <Dashboard session={session} />;
  }
}

export function Layout(props: ShellProps) {
  const compact = useCompact();
  const board = useBoard();
  const { section, navigate } = useNavigation();
  const waiting = board.data.orders?.filter((o) => o.status === "PENDING").length ?? 0;

  return (
    <div
      className={`grid h-full grid-rows-[minmax(0,1fr)] ${
        compact ? "grid-cols-[72px_minmax(0,1fr)]" : "grid-cols-[240px_minmax(0,1fr)]"
      }`}
    >
      <Sidebar
        compact={compact}
        role={props.session.user.restaurantRole}
        active={section}
        version={props.appInfo.version}
        waiting={waiting}
        onNavigate={(id) => navigate(id)}
      />
      <div className="flex min-h-0 min-w-0 flex-col">
        <Topbar session={props.session} onSignOut={props.onSignOut} />
        <main id="main" className="main-scroll min-h-0 flex-1 overflow-y-auto p-6">
          <SectionScreen section={section} {...props} />
        </main>
        <StatusBar appInfo={props.appInfo} />
      </div>
      <IncomingOrderPopup />
    </div>
  );
}
