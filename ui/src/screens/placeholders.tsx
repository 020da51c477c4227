// Screens of areas still under construction: each shows what it will be and
// keeps the entry checks its area has already promised.

import { ComingSoon } from "../components/ComingSoon";
import { translate } from "../i18n/translate";
import type { AppInfo, RestaurantRole } from "../ipc";
import { UpdatesCard } from "../updates/UpdatesCard";

function ManagerOnly({ testId }: { testId: string }) {
  return (
    <section className="card p-6 font-semibold text-ink-soft" data-testid={testId}>
      {translate("reports.managerOnly")}
    </section>
  );
}

export function Dashboard() {
  return <ComingSoon section={translate("nav.dashboard")} testId="dashboard" />;
}

export function OrdersScreen() {
  return <ComingSoon section={translate("nav.orders")} testId="orders-screen" />;
}

export function MenuScreen() {
  return <ComingSoon section={translate("nav.menu")} testId="menu-screen" />;
}

export function ReportsScreen({ role }: { role: RestaurantRole }) {
  if (role !== "MANAGER") return <ManagerOnly testId="reports-manager-only" />;
  return <ComingSoon section={translate("nav.reports")} testId="reports-screen" />;
}

export function StaffScreen({ role }: { role: RestaurantRole }) {
  if (role !== "MANAGER") return <ManagerOnly testId="staff-manager-only" />;
  return <ComingSoon section={translate("nav.employees")} testId="staff-screen" />;
}

export function BalanceCard(_props: { syncAt: string | null; onDetails: () => void }) {
  return null;
}

export interface TabNotice {
  (text: string, tone: "success" | "danger"): void;
}

export function RestaurantSettingsTab(_props: { manager: boolean; notify: TabNotice }) {
  return <ComingSoon testId="settings-restaurant" />;
}

export function JournalTab() {
  return <ComingSoon testId="settings-journal" />;
}

export function AppSettingsTab({ manager }: { appInfo: AppInfo; manager: boolean }) {
  return (
    <div className="flex flex-col gap-4" data-testid="settings-app">
      <UpdatesCard manager={manager} />
      <ComingSoon />
    </div>
  );
}

/** The new-order pop-up over every screen; it appears with the order desk. */
export function IncomingOrderPopup() {
  return null;
}
