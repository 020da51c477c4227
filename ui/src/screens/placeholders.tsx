// Screens of areas still under construction: each shows what it will be and
// keeps the entry checks its area has already promised.

import { ComingSoon } from "../components/ComingSoon";
import { translate } from "../i18n/translate";
import type { RestaurantRole } from "../ipc";

function ManagerOnly({ testId }: { testId: string }) {
  return (
    <section className="card p-6 font-semibold text-ink-soft" data-testid={testId}>
      {translate("reports.managerOnly")}
    </section>
  );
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
