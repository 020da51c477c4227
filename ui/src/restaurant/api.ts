// The administration commands with the records they answer.

import { commandApi } from "../ipc";
import type { NewStaff, StaffAccount, StaffPatch } from "../staff/types";
import type { AuditPage, RestaurantProfile, TariffState } from "./types";

export const adminApi = {
  profile: () => commandApi.settingsProfile() as Promise<RestaurantProfile>,
  setPhone: (phone: string) => commandApi.settingsSetPhone(phone) as Promise<RestaurantProfile>,
  setOpenState: (openState: string) => commandApi.settingsSetOpenState(openState),
  tariff: () => commandApi.settingsTariff() as Promise<TariffState>,
  audit: (before: string | null) => commandApi.settingsAudit(before) as Promise<AuditPage>,
  staffList: () => commandApi.staffList() as Promise<StaffAccount[]>,
  staffCreate: (input: NewStaff) => commandApi.staffCreate(input) as Promise<StaffAccount>,
  staffUpdate: (staffId: string, patch: StaffPatch, login: string | null) =>
    commandApi.staffUpdate(staffId, patch, login) as Promise<StaffAccount>,
};
