// The restaurant's records as the native side answers them, and its administration's
// commands: the profile and phone, the open state, the delivery tariff and the journal.

import { command } from "./commandEntry";
import type { PanelState } from "./orders";

export interface RestaurantProfile {
  id: string;
  name: string;
  phone: string | null;
  address: string | null;
  description: string | null;
  workingHours: string | null;
  deliveryTime: string | null;
  deliveryFee: number | null;
  freeDelivery: boolean | null;
  status: string | null;
  openState: string | null;
  telegramLinked: boolean;
}

export interface TariffFields {
  mode: string | null;
  fixedFee: number | null;
  pricePerKm: number | null;
  freeDistanceMeters: number | null;
  includedDistanceMeters: number | null;
  baseFee: number | null;
  minFee: number | null;
  maxFee: number | null;
  maxDistanceMeters: number | null;
}

export interface TariffProposal {
  id: string;
  status: string;
  note: string | null;
  decisionNote: string | null;
  createdAt: string;
  decidedAt: string | null;
}

export interface TariffState {
  source: string | null;
  current: TariffFields | null;
  proposals: TariffProposal[];
  zoneActive: boolean;
}

export interface AuditEntry {
  id: string;
  at: string;
  actor: string | null;
  actorRole: string | null;
  action: string;
  targetType: string | null;
  summary: string;
  reason: string | null;
}

export interface AuditPage {
  entries: AuditEntry[];
  nextCursor: string | null;
}

export type OpenState = "OPEN" | "PAUSED" | "CLOSED";
export const OPEN_STATES: readonly OpenState[] = ["OPEN", "PAUSED", "CLOSED"];

export const RESTAURANT_COMMANDS = {
  settings_profile: command<[], RestaurantProfile>(),
  settings_set_phone: command<[phone: string], RestaurantProfile>("phone"),
  settings_set_open_state: command<[openState: OpenState], PanelState>("openState"),
  settings_tariff: command<[], TariffState>(),
  settings_audit: command<[before?: string | null], AuditPage>("before"),
};
