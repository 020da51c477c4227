// The interface's contract with the native side: one entry per command, with
// the keys its arguments travel under (in the native table's order), the
// wrapper's parameters and the answer's type. `commandApi` is derived from it:
// one wrapper per command, named in lower camel case, that sends its
// positional parameters under those keys and resolves with the typed answer.

import type { AddOnConfig, AddOnEditor, OptionAvailability } from "../menu/addons/types";
import type {
  DeleteResult,
  FoodInput,
  FoodPatch,
  MenuFood,
  MenuLoad,
  MenuSection,
  UploadedImage,
} from "../menu/types";
import { invoke, type CommandArgs } from "./bridge";
import { toApiError } from "./errors";
import type {
  AppInfo,
  ConnectionStatus,
  CurrentWeather,
  DispatchResult,
  ExportedReport,
  Finance,
  NotificationStatus,
  Order,
  OrdersPage,
  PanelState,
  PaperSupport,
  PrintBeginResult,
  PrintersResult,
  PrintKind,
  PrintPrefs,
  PrintRunResult,
  SaveOutcome,
  Report,
  ReportQuery,
  SectionChanges,
  SessionInfo,
  Settings,
  Summary,
  UpdateChannel,
} from "./types";
import type { AuditPage, OpenState, RestaurantProfile, TariffState } from "../restaurant/types";
import type { NewStaff, StaffAccount, StaffPatch } from "../staff/types";

export interface CommandEntry<P extends readonly unknown[], R> {
  /** The argument keys, in order. */
  readonly args: readonly string[];
  /** The wrapper's parameters as the values of the keys, in the same order. */
  values(...params: P): readonly unknown[];
  /** Carries the answer's type only; never set. */
  readonly answer?: () => R;
}

type KeysOf<P extends readonly unknown[]> = { readonly [I in keyof P]: string };

/** A command whose parameters are its arguments, one per key; a parameter left out is sent as null. */
function command<P extends readonly unknown[], R>(...args: KeysOf<Required<P>>): CommandEntry<P, R> {
  return { args, values: (...params) => args.map((_, i) => params[i] ?? null) };
}

/** A command whose parameters are turned into its arguments' values by `values`. */
function encoded<P extends readonly unknown[], R>(
  args: readonly string[],
  values: (...params: P) => readonly unknown[],
): CommandEntry<P, R> {
  return { args, values };
}

// The byte buffers travel as plain arrays of numbers.
const bytes = (buffer: ArrayLike<number>): number[] => Array.from(buffer);

/** Answers whose records belong to areas that describe them themselves. */
type Later = unknown;

export const COMMAND_TABLE = {
  login: command<[login: string, password: string], SessionInfo>("login", "password"),
  restore_session: command<[], SessionInfo | null>(),
  get_current_user: command<[], SessionInfo>(),
  logout: command<[], null>(),
  get_restaurant_state: command<[], PanelState>(),
  get_restaurant_summary: command<[], Summary>(),
  list_orders: command<[], OrdersPage>(),
  list_older_orders: command<[before: string], OrdersPage>("before"),
  get_order: command<[orderId: string], Order>("orderId"),
  accept_order: command<[orderId: string], Order>("orderId"),
  reject_order: command<[orderId: string, reason: string], Order>("orderId", "reason"),
  mark_order_ready: command<[orderId: string], Order>("orderId"),
  cancel_order: command<[orderId: string, reason: string], Order>("orderId", "reason"),
  hand_over_order: command<[orderId: string], Order>("orderId"),
  retry_courier_search: command<[orderId: string], DispatchResult>("orderId"),
  get_connection_status: command<[], ConnectionStatus>(),
  start_live_events: command<[], boolean>(),
  stop_live_events: command<[], null>(),
  get_settings: command<[], Settings>(),
  set_sound_enabled: command<[enabled: boolean], Settings>("enabled"),
  play_test_sound: command<[], boolean>(),
  notifications_status: command<[], NotificationStatus>(),
  notifications_test: command<[], NotificationStatus>(),
  app_info: command<[], AppInfo>(),
  menu_load: command<[], MenuLoad>(),
  menu_create: command<[input: FoodInput], MenuFood>("input"),
  menu_update: command<[foodId: string, patch: FoodPatch], MenuFood>("foodId", "patch"),
  menu_delete: command<[foodId: string], DeleteResult>("foodId"),
  menu_set_availability: command<[foodIds: readonly string[], isAvailable: boolean], MenuFood[]>("foodIds", "isAvailable"),
  menu_upload_image: encoded<[image: ArrayLike<number>, thumb: ArrayLike<number>], UploadedImage>(
    ["image", "thumb"],
    (image, thumb) => [bytes(image), bytes(thumb)],
  ),
  menu_image: command<[src: string, thumb: boolean], string>("src", "thumb"),
  menu_sections: command<[], MenuSection[]>(),
  menu_section_create: command<[name: string], MenuSection>("name"),
  menu_section_update: encoded<[sectionId: string, changes: SectionChanges], null>(
    ["sectionId", "name", "isActive"],
    (sectionId, changes) => [sectionId, changes.name ?? null, changes.isActive ?? null],
  ),
  menu_section_delete: command<[sectionId: string], null>("sectionId"),
  menu_sections_order: command<[ids: readonly string[]], null>("ids"),
  report_load: command<[query: ReportQuery], Report>("query"),
  finance_load: command<[query: ReportQuery], Finance>("query"),
  weather_current: encoded<[force?: boolean], CurrentWeather>(["force"], (force = false) => [force]),
  addons_load: command<[foodId: string], AddOnEditor>("foodId"),
  addons_save: command<[foodId: string, config: AddOnConfig, baseVersion: number, submit: boolean], AddOnEditor>(
    "foodId",
    "config",
    "baseVersion",
    "submit",
  ),
  addons_withdraw: command<[foodId: string], AddOnEditor>("foodId"),
  addons_set_option_availability: command<[optionId: string, isAvailable: boolean], OptionAvailability>(
    "optionId",
    "isAvailable",
  ),
  weather_open_source: command<[], null>(),
  report_export: command<[query: ReportQuery], ExportedReport>("query"),
  report_reveal_export: command<[], null>(),
  staff_list: command<[], StaffAccount[]>(),
  staff_create: command<[input: NewStaff], StaffAccount>("input"),
  staff_update: command<[staffId: string, patch: StaffPatch, login?: string | null], StaffAccount>(
    "staffId",
    "patch",
    "login",
  ),
  settings_profile: command<[], RestaurantProfile>(),
  settings_set_phone: command<[phone: string], RestaurantProfile>("phone"),
  settings_set_open_state: command<[openState: OpenState], PanelState>("openState"),
  settings_tariff: command<[], TariffState>(),
  settings_audit: command<[before?: string | null], AuditPage>("before"),
  print_prefs: command<[], PrintPrefs>(),
  print_set_prefs: command<[prefs: PrintPrefs], PrintPrefs>("prefs"),
  print_printers: command<[], PrintersResult>(),
  print_begin: command<[orderId: string, kind: PrintKind, automatic: boolean], PrintBeginResult>(
    "orderId",
    "kind",
    "automatic",
  ),
  print_cancel: command<[jobId: string], null>("jobId"),
  print_run: command<[jobId: string, contentHeightMm: number], PrintRunResult>("jobId", "contentHeightMm"),
  print_pdf_save: command<[jobId: string, contentHeightMm: number, kind: PrintKind, orderLabel: string], SaveOutcome>(
    "jobId",
    "contentHeightMm",
    "kind",
    "orderLabel",
  ),
  print_paper_support: command<[printer?: string | null], PaperSupport>("printer"),
  diag_order_shown: command<[orderLabel: string], null>("orderLabel"),
  update_status: command<[], Later>(),
  update_set_channel: command<[channel: UpdateChannel], Later>("channel"),
  update_check: command<[], Later>(),
  update_install: command<[], null>(),
};

type Table = typeof COMMAND_TABLE;
export type CommandName = keyof Table;

/** "list_older_orders" as "listOlderOrders". */
type Camel<S extends string> = S extends `${infer Head}_${infer Tail}` ? `${Head}${Capitalize<Camel<Tail>>}` : S;
type ParamsOf<S> = S extends CommandEntry<infer P, unknown> ? P : never;
type AnswerOf<S> = S extends { readonly answer?: () => infer R } ? R : never;

export type CommandApi = {
  readonly [N in CommandName as Camel<N>]: (...params: ParamsOf<Table[N]>) => Promise<AnswerOf<Table[N]>>;
};

const camelName = (name: string): string => name.replace(/_([a-z])/g, (_, c: string) => c.toUpperCase());

/** The commands with their argument keys, as the native command table is checked against them. */
export const COMMANDS: readonly { readonly name: CommandName; readonly args: readonly string[] }[] = Object.entries(
  COMMAND_TABLE,
).map(([name, entry]) => ({ name: name as CommandName, args: entry.args }));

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

function wrapper(name: string, entry: CommandEntry<readonly unknown[], unknown>) {
  return (...params: readonly unknown[]) => {
    const values = entry.values(...params);
    const args: CommandArgs = {};
    entry.args.forEach((key, i) => {
      args[key] = values[i];
    });
    return invokeCommand(name, args);
  };
}

export const commandApi = Object.fromEntries(
  Object.entries(COMMAND_TABLE).map(([name, entry]) => [camelName(name), wrapper(name, entry)]),
) as unknown as CommandApi;
