export const APP_INFO = {
  version: "0.2.7",
  apiBaseUrl: "https://api.tavrena.uz",
  updaterEnabled: true,
  debug: false,
};

export function sessionFor(role: "MANAGER" | "STAFF", hoursLeft = 6) {
  return {
    user: {
      id: "u-1001",
      role: "RESTAURANT_ADMIN",
      fullName: role === "MANAGER" ? "Dilnoza Karimova" : "Sardor Aliyev",
      phone: "+998901234567",
      restaurantId: "r-77",
      restaurantRole: role,
    },
    expiresAt: new Date(Date.now() + hoursLeft * 3_600_000).toISOString(),
  };
}

export const PANEL = {
  restaurantId: "r-77",
  name: "Sayqal Osh Markazi",
  status: "ACTIVE",
  openState: "OPEN",
  openStateChangedAt: null,
  acceptingOrders: true,
  availability: null,
  hoursSet: true,
  workingHours: "09:00–23:00",
  timeZone: "Asia/Tashkent",
  opensAt: null,
  closesAt: null,
  pushEnabled: true,
};

export const CONNECTED = { online: true, sse: "connected", lastSuccessAt: null, lastErrorKind: null };

export const apiError = (kind: string, message: string | null = null, status: number | null = null) => ({
  kind,
  message,
  status,
  retryAfterSeconds: null,
});

/** What the signed-in shell asks for, answered as a healthy desk would. */
export const SHELL_ANSWERS = {
  app_info: { ok: APP_INFO },
  get_restaurant_state: { ok: PANEL },
  get_connection_status: { ok: CONNECTED },
  logout: { ok: null },
  sound_output: { ok: null },
} as const;
