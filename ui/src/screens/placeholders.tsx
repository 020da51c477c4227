// Screens of areas still under construction: each shows what it will be and
// keeps the entry checks its area has already promised.

import { ComingSoon } from "../components/ComingSoon";
import { ManagerOnly } from "../components/ManagerOnly";
import { translate } from "../i18n/translate";
import type { RestaurantRole } from "../ipc";

export function ReportsScreen({ role }: { role: RestaurantRole }) {
  if (role !== "MANAGER") return <ManagerOnly testId="reports-manager-only" />;
  return <ComingSoon section={translate("nav.reports")} testId="reports-screen" />;
}

export function BalanceCard(_props: { syncAt: string | null; onDetails: () => void }) {
  return null;
}
