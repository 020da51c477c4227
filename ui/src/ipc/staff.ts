// The staff account records as the native side answers and takes them, and their commands.

import { command } from "./commandEntry";

export interface StaffAccount {
  id: string;
  fullName: string;
  login: string | null;
  phone: string | null;
  restaurantRole: string;
  status: string;
  createdAt: string;
  lastActiveAt: string | null;
  activeSessions: number;
  isSelf: boolean;
}

export interface NewStaff {
  fullName: string;
  login: string;
  password: string;
  phone: string | null;
}

export interface StaffPatch {
  fullName?: string;
  phone?: string;
  status?: "ACTIVE" | "INACTIVE";
  password?: string;
}

export const STAFF_COMMANDS = {
  staff_list: command<[], StaffAccount[]>(),
  staff_create: command<[input: NewStaff], StaffAccount>("input"),
  staff_update: command<[staffId: string, patch: StaffPatch, login?: string | null], StaffAccount>("staffId", "patch", "login"),
};
