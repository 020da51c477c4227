import type { AppInfo, PanelState, SessionInfo } from "../ipc";

export const APP_INFO: AppInfo = {
  version: "0.2.7",
  apiBaseUrl: "https://api.tavrena.uz",
  updaterEnabled: true,
  debug: false,
};

export function session(
  role: "MANAGER" | "STAFF" = "MANAGER",
  overrides: { expiresAt?: string | null; phone?: string | null; fullName?: string } = {},
): SessionInfo {
  return {
    user: {
      id: "u-1",
      role: "RESTAURANT_ADMIN",
      fullName: overrides.fullName ?? "Dilnoza Karimova",
      phone: overrides.phone === undefined ? "+998901234567" : overrides.phone,
      restaurantId: "r-77",
      restaurantRole: role,
    },
    expiresAt: overrides.expiresAt === undefined ? "2031-01-01T00:00:00Z" : overrides.expiresAt,
  };
}

export function panel(overrides: Partial<PanelState> = {}): PanelState {
  return {
    restaurantId: "r-77",
    name: "Sayqal Osh Markazi",
    status: "ACTIVE",
    openState: "OPEN",
    openStateChangedAt: null,
    acceptingOrders: true,
    availability: null,
    hoursSet: true,
    workingHours: null,
    timeZone: "Asia/Tashkent",
    opensAt: null,
    closesAt: null,
    pushEnabled: true,
    ...overrides,
  };
}
