// Records that cross the command bridge, as the native side writes them.
// Areas that are still to come describe their own records in full; until then
// their answers are typed loosely where they are passed on untouched.

export type RestaurantRole = "MANAGER" | "STAFF";

export interface SessionUser {
  id: string;
  role: string;
  fullName: string;
  phone: string | null;
  restaurantId: string;
  restaurantRole: RestaurantRole;
}

/** The signed-in user, as `login`, `restore_session` and `get_current_user` answer. */
export interface SessionInfo {
  user: SessionUser;
  expiresAt: string | null;
}

/** The answer of `app_info`. */
export interface AppInfo {
  version: string;
  apiBaseUrl: string;
  updaterEnabled: boolean;
  debug: boolean;
}

/** The restaurant's operating state (`get_restaurant_state`). */
export interface PanelState {
  restaurantId: string;
  name: string;
  status: string;
  openState: string;
  openStateChangedAt: string | null;
  acceptingOrders: boolean;
  availability: string | null;
  hoursSet: boolean | null;
  workingHours: string | null;
  timeZone: string | null;
  opensAt: string | null;
  closesAt: string | null;
  pushEnabled: boolean;
}

export type SseState = "disconnected" | "connecting" | "connected" | "reconnecting";

export interface ConnectionStatus {
  online: boolean;
  sse: SseState;
  lastSuccessAt: string | null;
  lastErrorKind: string | null;
}

/** An order as the platform gives it; the order model reads further fields. */
export interface Order {
  id: string;
  orderNumber?: string | null;
  status: string;
  [field: string]: unknown;
}

export interface OrdersPage {
  orders: Order[];
  nextCursor: string | null;
  fromCache: boolean;
  newOrderIds: string[];
}

export interface NewOrders {
  orderIds: string[];
  soundPlayed: boolean;
}

export interface LiveNudge {
  type: string;
  reason: string;
  offer: string | null;
  at: string;
}

export interface FocusOrder {
  orderId: string | null;
}

export interface RingState {
  ringing: boolean;
  waiting: number;
  enabled: boolean;
}

export interface UpdateProgress {
  downloaded: number;
  total: number | null;
}

export interface Settings {
  soundEnabled: boolean;
}

export type PaperSize = "A4" | "80" | "58";
export type PrintKind = "kitchen" | "receipt";
export type UpdateChannel = "stable" | "pilot";

export interface PrintPrefs {
  printerName: string | null;
  paper: PaperSize;
  autoPrint: boolean;
  autoKitchen: boolean;
  autoReceipt: boolean;
}

/** The changes `menuSectionUpdate` sends; a missing entry is sent as null. */
export interface SectionChanges {
  name?: string | null;
  isActive?: boolean | null;
}
