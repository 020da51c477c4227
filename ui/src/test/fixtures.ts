import type { AppInfo, PanelState, RestaurantProfile, SessionInfo, StaffAccount, TariffFields } from "../ipc";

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

export function restaurantProfile(overrides: Partial<RestaurantProfile> = {}): RestaurantProfile {
  return {
    id: "r-77",
    name: "Sayqal Osh Markazi",
    phone: "+998 71 200 00 00",
    address: "Chilonzor 9",
    description: null,
    workingHours: "09:00–23:00",
    deliveryTime: null,
    deliveryFee: 9000,
    freeDelivery: null,
    status: "ACTIVE",
    openState: "OPEN",
    telegramLinked: true,
    ...overrides,
  };
}

export function staffAccount(overrides: Partial<StaffAccount> = {}): StaffAccount {
  return {
    id: "s1",
    fullName: "Jasur Aliyev",
    login: "kassir",
    phone: "+998 91 765 43 21",
    restaurantRole: "STAFF",
    status: "ACTIVE",
    createdAt: "2025-01-01T00:00:00Z",
    lastActiveAt: "2025-05-14T04:05:00Z",
    activeSessions: 2,
    isSelf: false,
    ...overrides,
  };
}

/** A tariff's fields, every one unset but those given. */
export function tariffFields(overrides: Partial<TariffFields> = {}): TariffFields {
  return {
    mode: null,
    fixedFee: null,
    pricePerKm: null,
    freeDistanceMeters: null,
    includedDistanceMeters: null,
    baseFee: null,
    minFee: null,
    maxFee: null,
    maxDistanceMeters: null,
    ...overrides,
  };
}
