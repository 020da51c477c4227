// Screens of areas still under construction: each shows what it will be and
// keeps the entry checks its area has already promised.

import { ComingSoon } from "../components/ComingSoon";
import { ManagerOnly } from "../components/ManagerOnly";
import { translate } from "../i18n/translate";
import type { RestaurantRole } from "../ipc";

export function MenuScreen() {
  return <ComingSoon section={translate("nav.menu")} testId="menu-screen" />;
}

export function StaffScreen({ role }: { role: RestaurantRole }) {
  if (role !== "MANAGER") return <ManagerOnly testId="staff-manager-only" />;
  return <ComingSoon section={translate("nav.employees")} testId="staff-screen" />;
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
