// The typed command wrappers. COMMANDS is the list of native commands with the
// keys of their argument objects, in order; every wrapper of `commandApi` sends
// its positional parameters under these keys, so the list is what the
// native command table is checked against.

import { invoke, type CommandArgs } from "./bridge";
import { toApiError } from "./errors";
import type {
  AppInfo,
  ConnectionStatus,
  CurrentWeather,
  DispatchResult,
  NotificationStatus,
  Order,
  OrdersPage,
  PanelState,
  PrintKind,
  PrintPrefs,
  SectionChanges,
  SessionInfo,
  Settings,
  Summary,
  UpdateChannel,
} from "./types";

export interface CommandEntry {
  readonly name: string;
  readonly args: readonly string[];
}

export const COMMANDS = [
  { name: "login", args: ["login", "password"] },
  { name: "restore_session", args: [] },
  { name: "get_current_user", args: [] },
  { name: "logout", args: [] },
  { name: "get_restaurant_state", args: [] },
  { name: "get_restaurant_summary", args: [] },
  { name: "list_orders", args: [] },
  { name: "list_older_orders", args: ["before"] },
  { name: "get_order", args: ["orderId"] },
  { name: "accept_order", args: ["orderId"] },
  { name: "reject_order", args: ["orderId", "reason"] },
  { name: "mark_order_ready", args: ["orderId"] },
  { name: "cancel_order", args: ["orderId", "reason"] },
  { name: "hand_over_order", args: ["orderId"] },
  { name: "retry_courier_search", args: ["orderId"] },
  { name: "get_connection_status", args: [] },
  { name: "start_live_events", args: [] },
  { name: "stop_live_events", args: [] },
  { name: "get_settings", args: [] },
  { name: "set_sound_enabled", args: ["enabled"] },
  { name: "play_test_sound", args: [] },
  { name: "notifications_status", args: [] },
  { name: "notifications_test", args: [] },
  { name: "app_info", args: [] },
  { name: "menu_load", args: [] },
  { name: "menu_create", args: ["input"] },
  { name: "menu_update", args: ["foodId", "patch"] },
  { name: "menu_delete", args: ["foodId"] },
  { name: "menu_set_availability", args: ["foodIds", "isAvailable"] },
  { name: "menu_upload_image", args: ["image", "thumb"] },
  { name: "menu_image", args: ["src", "thumb"] },
  { name: "menu_sections", args: [] },
  { name: "menu_section_create", args: ["name"] },
  { name: "menu_section_update", args: ["sectionId", "name", "isActive"] },
  { name: "menu_section_delete", args: ["sectionId"] },
  { name: "menu_sections_order", args: ["ids"] },
  { name: "report_load", args: ["query"] },
  { name: "finance_load", args: ["query"] },
  { name: "weather_current", args: ["force"] },
  { name: "addons_load", args: ["foodId"] },
  { name: "addons_save", args: ["foodId", "config", "baseVersion", "submit"] },
  { name: "addons_withdraw", args: ["foodId"] },
  { name: "addons_set_option_availability", args: ["optionId", "isAvailable"] },
  { name: "weather_open_source", args: [] },
  { name: "report_export", args: ["query"] },
  { name: "report_reveal_export", args: [] },
  { name: "staff_list", args: [] },
  { name: "staff_create", args: ["input"] },
  { name: "staff_update", args: ["staffId", "patch", "login"] },
  { name: "settings_profile", args: [] },
  { name: "settings_set_phone", args: ["phone"] },
  { name: "settings_set_open_state", args: ["openState"] },
  { name: "settings_tariff", args: [] },
  { name: "settings_audit", args: ["before"] },
  { name: "print_prefs", args: [] },
  { name: "print_set_prefs", args: ["prefs"] },
  { name: "print_printers", args: [] },
  { name: "print_begin", args: ["orderId", "kind", "automatic"] },
  { name: "print_cancel", args: ["jobId"] },
  { name: "print_run", args: ["jobId", "contentHeightMm"] },
  { name: "print_pdf_save", args: ["jobId", "contentHeightMm", "kind", "orderLabel"] },
  { name: "print_paper_support", args: ["printer"] },
  { name: "diag_order_shown", args: ["orderLabel"] },
  { name: "update_status", args: [] },
  { name: "update_set_channel", args: ["channel"] },
  { name: "update_check", args: [] },
  { name: "update_install", args: [] },
] as const satisfies readonly CommandEntry[];

type Command = (typeof COMMANDS)[number];
export type CommandName = Command["name"];
type ArgKeys<N extends CommandName> = Extract<Command, { name: N }>["args"];
/** One value per argument key, in the keys' order. */
type Values<A extends readonly string[]> = { -readonly [I in keyof A]: unknown };
type ArgValues<N extends CommandName> = Values<ArgKeys<N>>;

const ARG_KEYS: ReadonlyMap<string, readonly string[]> = new Map(COMMANDS.map((c) => [c.name, c.args]));

/**
 * Runs a native command. Resolves with its JSON answer; rejects with an
 * `ApiError`, whatever the shell rejected with.
 */
export async function invokeCommand<T>(cmd: string, args: CommandArgs = {}): Promise<T> {
  try {
    return await invoke<T>(cmd, args);
  } catch (failure) {
    throw toApiError(failure);
  }
}

function send<T, N extends CommandName = CommandName>(name: N, ...values: ArgValues<N>): Promise<T> {
  const keys = ARG_KEYS.get(name) ?? [];
  const args: CommandArgs = {};
  keys.forEach((key, i) => {
    args[key] = values[i];
  });
  return invokeCommand<T>(name, args);
}

// The byte buffers travel as plain arrays of numbers.
const bytes = (buffer: ArrayLike<number>): number[] => Array.from(buffer);

/** Answers whose records belong to areas that describe them themselves. */
type Later = unknown;

export const commandApi = {
  login: (login: string, password: string) => send<SessionInfo, "login">("login", login, password),
  restoreSession: () => send<SessionInfo | null, "restore_session">("restore_session"),
  getCurrentUser: () => send<SessionInfo, "get_current_user">("get_current_user"),
  logout: () => send<null, "logout">("logout"),
  getRestaurantState: () => send<PanelState, "get_restaurant_state">("get_restaurant_state"),
  getRestaurantSummary: () => send<Summary, "get_restaurant_summary">("get_restaurant_summary"),
  listOrders: () => send<OrdersPage, "list_orders">("list_orders"),
  listOlderOrders: (before: string) => send<OrdersPage, "list_older_orders">("list_older_orders", before),
  getOrder: (orderId: string) => send<Order, "get_order">("get_order", orderId),
  acceptOrder: (orderId: string) => send<Order, "accept_order">("accept_order", orderId),
  rejectOrder: (orderId: string, reason: string) =>
    send<Order, "reject_order">("reject_order", orderId, reason),
  markOrderReady: (orderId: string) => send<Order, "mark_order_ready">("mark_order_ready", orderId),
  cancelOrder: (orderId: string, reason: string) =>
    send<Order, "cancel_order">("cancel_order", orderId, reason),
  handOverOrder: (orderId: string) => send<Order, "hand_over_order">("hand_over_order", orderId),
  retryCourierSearch: (orderId: string) =>
    send<DispatchResult, "retry_courier_search">("retry_courier_search", orderId),
  getConnectionStatus: () => send<ConnectionStatus, "get_connection_status">("get_connection_status"),
  startLiveEvents: () => send<boolean, "start_live_events">("start_live_events"),
  stopLiveEvents: () => send<null, "stop_live_events">("stop_live_events"),
  getSettings: () => send<Settings, "get_settings">("get_settings"),
  setSoundEnabled: (enabled: boolean) => send<Settings, "set_sound_enabled">("set_sound_enabled", enabled),
  playTestSound: () => send<boolean, "play_test_sound">("play_test_sound"),
  notificationsStatus: () => send<NotificationStatus, "notifications_status">("notifications_status"),
  notificationsTest: () => send<NotificationStatus, "notifications_test">("notifications_test"),
  appInfo: () => send<AppInfo, "app_info">("app_info"),
  menuLoad: () => send<Later, "menu_load">("menu_load"),
  menuCreate: (input: unknown) => send<Later, "menu_create">("menu_create", input),
  menuUpdate: (foodId: string, patch: unknown) => send<Later, "menu_update">("menu_update", foodId, patch),
  menuDelete: (foodId: string) => send<Later, "menu_delete">("menu_delete", foodId),
  menuSetAvailability: (foodIds: readonly string[], isAvailable: boolean) =>
    send<Later, "menu_set_availability">("menu_set_availability", foodIds, isAvailable),
  menuUploadImage: (image: ArrayLike<number>, thumb: ArrayLike<number>) =>
    send<Later, "menu_upload_image">("menu_upload_image", bytes(image), bytes(thumb)),
  menuImage: (src: string, thumb: boolean) => send<string, "menu_image">("menu_image", src, thumb),
  menuSections: () => send<Later, "menu_sections">("menu_sections"),
  menuSectionCreate: (name: string) => send<Later, "menu_section_create">("menu_section_create", name),
  menuSectionUpdate: (sectionId: string, changes: SectionChanges) =>
    send<Later, "menu_section_update">(
      "menu_section_update",
      sectionId,
      changes.name ?? null,
      changes.isActive ?? null,
    ),
  menuSectionDelete: (sectionId: string) => send<null, "menu_section_delete">("menu_section_delete", sectionId),
  menuSectionsOrder: (ids: readonly string[]) => send<null, "menu_sections_order">("menu_sections_order", ids),
  reportLoad: (query: unknown) => send<Later, "report_load">("report_load", query),
  financeLoad: (query: unknown) => send<Later, "finance_load">("finance_load", query),
  weatherCurrent: (force = false) => send<CurrentWeather, "weather_current">("weather_current", force),
  addonsLoad: (foodId: string) => send<Later, "addons_load">("addons_load", foodId),
  addonsSave: (foodId: string, config: unknown, baseVersion: number, submit: boolean) =>
    send<Later, "addons_save">("addons_save", foodId, config, baseVersion, submit),
  addonsWithdraw: (foodId: string) => send<Later, "addons_withdraw">("addons_withdraw", foodId),
  addonsSetOptionAvailability: (optionId: string, isAvailable: boolean) =>
    send<Later, "addons_set_option_availability">("addons_set_option_availability", optionId, isAvailable),
  weatherOpenSource: () => send<null, "weather_open_source">("weather_open_source"),
  reportExport: (query: unknown) => send<Later, "report_export">("report_export", query),
  reportRevealExport: () => send<null, "report_reveal_export">("report_reveal_export"),
  staffList: () => send<Later, "staff_list">("staff_list"),
  staffCreate: (input: unknown) => send<Later, "staff_create">("staff_create", input),
  staffUpdate: (staffId: string, patch: unknown, login: string | null = null) =>
    send<Later, "staff_update">("staff_update", staffId, patch, login),
  settingsProfile: () => send<Later, "settings_profile">("settings_profile"),
  settingsSetPhone: (phone: string) => send<Later, "settings_set_phone">("settings_set_phone", phone),
  settingsSetOpenState: (openState: string) =>
    send<PanelState, "settings_set_open_state">("settings_set_open_state", openState),
  settingsTariff: () => send<Later, "settings_tariff">("settings_tariff"),
  settingsAudit: (before: string | null = null) => send<Later, "settings_audit">("settings_audit", before),
  printPrefs: () => send<PrintPrefs, "print_prefs">("print_prefs"),
  printSetPrefs: (prefs: PrintPrefs) => send<PrintPrefs, "print_set_prefs">("print_set_prefs", prefs),
  printPrinters: () => send<Later, "print_printers">("print_printers"),
  printBegin: (orderId: string, kind: PrintKind, automatic: boolean) =>
    send<Later, "print_begin">("print_begin", orderId, kind, automatic),
  printCancel: (jobId: string) => send<null, "print_cancel">("print_cancel", jobId),
  printRun: (jobId: string, contentHeightMm: number) =>
    send<Later, "print_run">("print_run", jobId, contentHeightMm),
  printPdfSave: (jobId: string, contentHeightMm: number, kind: PrintKind, orderLabel: string) =>
    send<Later, "print_pdf_save">("print_pdf_save", jobId, contentHeightMm, kind, orderLabel),
  printPaperSupport: (printer: string | null = null) =>
    send<Later, "print_paper_support">("print_paper_support", printer),
  diagOrderShown: (orderLabel: string) => send<null, "diag_order_shown">("diag_order_shown", orderLabel),
  updateStatus: () => send<Later, "update_status">("update_status"),
  updateSetChannel: (channel: UpdateChannel) =>
    send<Later, "update_set_channel">("update_set_channel", channel),
  updateCheck: () => send<Later, "update_check">("update_check"),
  updateInstall: () => send<null, "update_install">("update_install"),
} as const;

export type CommandApi = typeof commandApi;
