import type { ComponentType } from "react";
import {
  DashboardIcon,
  MenuIcon,
  OrdersIcon,
  ReportsIcon,
  SettingsIcon,
  StaffIcon,
  type IconProps,
} from "../components/icons";
import type { RestaurantRole } from "../ipc";

export interface SectionEntry {
  id: string;
  labelKey: string;
  managerOnly: boolean;
  Icon: ComponentType<IconProps>;
}

/** The sidebar's sections, in display order. */
export const SECTIONS: readonly SectionEntry[] = [
  { id: "dashboard", labelKey: "nav.dashboard", managerOnly: false, Icon: DashboardIcon },
  { id: "orders", labelKey: "nav.orders", managerOnly: false, Icon: OrdersIcon },
  { id: "menu", labelKey: "nav.menu", managerOnly: false, Icon: MenuIcon },
  { id: "reports", labelKey: "nav.reports", managerOnly: true, Icon: ReportsIcon },
  { id: "employees", labelKey: "nav.employees", managerOnly: true, Icon: StaffIcon },
  { id: "settings", labelKey: "nav.settings", managerOnly: false, Icon: SettingsIcon },
];

export function visibleSections(role: RestaurantRole): readonly SectionEntry[] {
  return role === "MANAGER" ? SECTIONS : SECTIONS.filter((s) => !s.managerOnly);
}
