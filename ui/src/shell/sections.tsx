// Every screen the signed-in shell can show, in one list: the sidebar's
// sections (with their icons) and the settings screen's tabs, each with its
// title, its screen and the roles that see it. The sidebar, the main area's
// routing and the settings tabs all read it; a new area adds its entry here.

import { DashboardIcon, MenuIcon, OrdersIcon, ReportsIcon, SettingsIcon, StaffIcon } from "../components/icons";
import { Dashboard } from "../dashboard/Dashboard";
import type { RestaurantRole, SessionInfo } from "../ipc";
import { chunk } from "../lib/chunk";
import { OrdersScreen } from "../orders/OrdersScreen";
import type { ScreenEntry, SettingsTabEntry, SidebarSection } from "./screenTypes";
import { SettingsScreen } from "./SettingsScreen";

// The screens a start does not show (the live desk's dashboard and orders are in the first
// file) are files of their own, read after the first paint (preloadScreens).
const MenuScreen = chunk(() =>
  import("../menu/MenuScreen").then((m) => {
    void m.preloadFoodEditor().catch(() => {});
    return m.MenuScreen;
  }),
);
const ReportsScreen = chunk(() => import("../reports/ReportsScreen").then((m) => m.ReportsScreen));
const StaffScreen = chunk(() => import("../staff/StaffScreen").then((m) => m.StaffScreen));
const RestaurantSettingsTab = chunk(() => import("../restaurant/RestaurantTab").then((m) => m.RestaurantSettingsTab));
const PrintSettings = chunk(() => import("../printing/PrintSettings").then((m) => m.PrintSettings));
const AppSettingsTab = chunk(() => import("../settings/AppSettingsTab").then((m) => m.AppSettingsTab));
const ProfileTab = chunk(() => import("../session/ProfileTab").then((m) => m.ProfileTab));
const JournalTab = chunk(() => import("../restaurant/JournalTab").then((m) => m.JournalTab));
const CHUNKS = [MenuScreen, ReportsScreen, StaffScreen, RestaurantSettingsTab, PrintSettings, AppSettingsTab, ProfileTab, JournalTab];

/** Reads the code of every screen kept in a file of its own (and what they load in turn). */
export function preloadScreens(): Promise<void> {
  return Promise.all(CHUNKS.map((c) => c.preload())).then(() => undefined);
}

const EVERYONE: readonly RestaurantRole[] = ["MANAGER", "STAFF"];
const MANAGERS: readonly RestaurantRole[] = ["MANAGER"];

const isManager = (session: SessionInfo) => session.user.restaurantRole === "MANAGER";
const roleOf = (session: SessionInfo) => session.user.restaurantRole;

const DASHBOARD: SidebarSection = {
  place: "sidebar",
  id: "dashboard",
  titleKey: "nav.dashboard",
  Icon: DashboardIcon,
  roles: EVERYONE,
  Screen: ({ session }) => <Dashboard session={session} />,
};

/** In display order: the sidebar's from top to bottom, the settings tabs from left to right. */
export const SCREENS: readonly ScreenEntry[] = [
  DASHBOARD,
  { place: "sidebar", id: "orders", titleKey: "nav.orders", Icon: OrdersIcon, roles: EVERYONE, Screen: () => <OrdersScreen /> },
  { place: "sidebar", id: "menu", titleKey: "nav.menu", Icon: MenuIcon, roles: EVERYONE, Screen: () => <MenuScreen.Component /> },
  {
    place: "sidebar",
    id: "reports",
    titleKey: "nav.reports",
    Icon: ReportsIcon,
    roles: MANAGERS,
    Screen: ({ session }) => <ReportsScreen.Component role={roleOf(session)} />,
  },
  {
    place: "sidebar",
    id: "employees",
    titleKey: "nav.employees",
    Icon: StaffIcon,
    roles: MANAGERS,
    Screen: ({ session }) => <StaffScreen.Component role={roleOf(session)} />,
  },
  {
    place: "sidebar",
    id: "settings",
    titleKey: "nav.settings",
    Icon: SettingsIcon,
    roles: EVERYONE,
    Screen: (props) => <SettingsScreen {...props} tabs={settingsTabs(roleOf(props.session))} />,
  },
  {
    place: "settings",
    id: "restaurant",
    titleKey: "settings.tab.restaurant",
    roles: EVERYONE,
    Screen: ({ session, notify }) => <RestaurantSettingsTab.Component manager={isManager(session)} notify={notify} />,
  },
  { place: "settings", id: "printing", titleKey: "settings.tab.printing", roles: EVERYONE, Screen: () => <PrintSettings.Component /> },
  {
    place: "settings",
    id: "app",
    titleKey: "settings.tab.app",
    roles: EVERYONE,
    Screen: ({ session, appInfo }) => <AppSettingsTab.Component appInfo={appInfo} manager={isManager(session)} />,
  },
  {
    place: "settings",
    id: "profile",
    titleKey: "settings.tab.profile",
    roles: EVERYONE,
    Screen: ({ session, askSignOut }) => <ProfileTab.Component session={session} onAskSignOut={askSignOut} />,
  },
  { place: "settings", id: "journal", titleKey: "settings.tab.journal", roles: EVERYONE, Screen: () => <JournalTab.Component /> },
];

const seenBy = (role: RestaurantRole) => (entry: ScreenEntry) => entry.roles.includes(role);

/** The sidebar's sections that `role` sees, in display order. */
export function sidebarSections(role: RestaurantRole): readonly SidebarSection[] {
  return SCREENS.filter((e): e is SidebarSection => e.place === "sidebar").filter(seenBy(role));
}

/** The settings tabs that `role` sees, in display order. */
export function settingsTabs(role: RestaurantRole): readonly SettingsTabEntry[] {
  return SCREENS.filter((e): e is SettingsTabEntry => e.place === "settings").filter(seenBy(role));
}

/** The section the main area shows for `id`: the dashboard for an unknown id or one `role` does not see. */
export function sectionFor(id: string, role: RestaurantRole): SidebarSection {
  return sidebarSections(role).find((s) => s.id === id) ?? DASHBOARD;
}
