// The interface's contract with the native side: every area's commands (one
// file per area under ipc/, each entry with the keys its arguments travel under,
// in the native table's order, the wrapper's parameters and the answer's type),
// joined in one table. `commandApi` is derived from it: one wrapper per command,
// named in lower camel case, that sends its positional parameters under those
// keys and resolves with the typed answer.

import { ADDONS_COMMANDS } from "./addons";
import { invoke, type CommandArgs } from "./bridge";
import type { CommandEntry } from "./commandEntry";
import { toApiError } from "./errors";
import { MENU_COMMANDS } from "./menu";
import { ORDERS_COMMANDS } from "./orders";
import { PRINTING_COMMANDS } from "./printing";
import { REPORTS_COMMANDS } from "./reports";
import { RESTAURANT_COMMANDS } from "./restaurant";
import { SESSION_COMMANDS } from "./session";
import { SETTINGS_COMMANDS } from "./settings";
import { STAFF_COMMANDS } from "./staff";
import { UPDATES_COMMANDS } from "./updates";
import { WEATHER_COMMANDS } from "./weather";

export const COMMAND_TABLE = {
  ...SESSION_COMMANDS,
  ...ORDERS_COMMANDS,
  ...SETTINGS_COMMANDS,
  ...MENU_COMMANDS,
  ...ADDONS_COMMANDS,
  ...REPORTS_COMMANDS,
  ...WEATHER_COMMANDS,
  ...STAFF_COMMANDS,
  ...RESTAURANT_COMMANDS,
  ...PRINTING_COMMANDS,
  ...UPDATES_COMMANDS,
};

type Table = typeof COMMAND_TABLE;
export type CommandName = keyof Table;

/** "list_older_orders" as "listOlderOrders". */
type Camel<S extends string> = S extends `${infer Head}_${infer Tail}` ? `${Head}${Capitalize<Camel<Tail>>}` : S;
type ParamsOf<S> = S extends CommandEntry<infer P, unknown> ? P : never;
type AnswerOf<S> = S extends { readonly answer?: () => infer R } ? R : never;

/** What the command named `N` resolves with. */
export type CommandAnswer<N extends CommandName> = AnswerOf<Table[N]>;

export type CommandApi = {
  readonly [N in CommandName as Camel<N>]: (...params: ParamsOf<Table[N]>) => Promise<AnswerOf<Table[N]>>;
};

const camelName = (name: string): string => name.replace(/_([a-z])/g, (_, c: string) => c.toUpperCase());

/** The commands with their argument keys, as the native command table is checked against them. */
export const COMMANDS: readonly { readonly name: CommandName; readonly args: readonly string[] }[] = Object.entries(COMMAND_TABLE).map(
  ([name, entry]) => ({ name: name as CommandName, args: entry.args }),
);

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
