// The scripted stand-in for the native shell's bridge, installed in the page
// before its own scripts run. Each command answers from the scenario: a value,
// an error record, a plain-text refusal, or never. A list of answers is used
// in turn, its last one repeating. Events can be emitted with an answer (the
// native side emits before it answers) or from the test at any time.

import type { ApiError, CommandAnswer, CommandName, EventName, EventPayload } from "../src/ipc";

/** An event as the native side emits it: its name and its payload. */
export type Emitted = { [E in EventName]: [E, EventPayload<E>] }[EventName];

/** One scripted answer of a command that resolves with `T`, given after `afterMs` (40 ms unless told). */
export type Answer<T = unknown> =
  | { ok: T; emit?: Emitted[]; afterMs?: number }
  | { error: ApiError; emit?: Emitted[]; afterMs?: number }
  | { refusal: string }
  | { pending: true }
  /** Chooses by one argument's value: the case of that value, else `otherwise`. */
  | { byArg: string; cases: Record<string, Answer<T>>; otherwise?: Answer<T> };

/** The script of the command `N`: one answer, or answers used in turn. */
export type Script<N extends CommandName> = Answer<CommandAnswer<N>> | Answer<CommandAnswer<N>>[];

export type Scenario = { [N in CommandName]?: Script<N> };

export interface PageHooks {
  /** Each command the page invoked, with the page's time (its own clock) when it did. */
  calls: { cmd: string; args: Record<string, unknown>; at: number }[];
  emit(event: string, payload: unknown): void;
  /** Replaces a command's script from now on. */
  script(cmd: string, answer: Answer | Answer[]): void;
}

declare global {
  interface Window {
    __e2e: PageHooks;
  }
}

/** Runs in the page (serialised by addInitScript): keep it self-contained. */
export function installScriptedBridge(scenario: Scenario): void {
  const listeners = new Map<string, Map<number, (payload: unknown) => void>>();
  const used = new Map<string, number>();
  let next = 1;
  const calls: PageHooks["calls"] = [];
  // The page knows commands by name only.
  const scripts: Record<string, Answer | Answer[] | undefined> = scenario;

  const emit = (event: string, payload: unknown) => {
    for (const fn of Array.from(listeners.get(event)?.values() ?? [])) fn(payload);
  };

  const answerFor = (cmd: string): Answer => {
    const script = scripts[cmd];
    if (script === undefined) return { refusal: `not scripted: ${cmd}` };
    if (!Array.isArray(script)) return script;
    const n = used.get(cmd) ?? 0;
    used.set(cmd, n + 1);
    return script[Math.min(n, script.length - 1)] as Answer;
  };

  const invoke = (cmd: string, args: Record<string, unknown>) => {
    calls.push({ cmd, args, at: Date.now() });
    let answer = answerFor(cmd);
    while ("byArg" in answer) {
      const value = String(args[answer.byArg]);
      answer = answer.cases[value] ?? answer.otherwise ?? { refusal: `not scripted: ${cmd} ${value}` };
    }
    if ("pending" in answer) return new Promise(() => {});
    return new Promise((resolve, reject) => {
      setTimeout(
        () => {
          if ("emit" in answer && answer.emit) for (const [event, payload] of answer.emit) emit(event, payload);
          if ("ok" in answer) resolve(answer.ok);
          else if ("error" in answer) reject(answer.error);
          else reject(answer.refusal);
        },
        "afterMs" in answer && answer.afterMs !== undefined ? answer.afterMs : 40,
      );
    });
  };

  Object.defineProperty(window, "__TAVRENA_INTERNALS__", {
    value: Object.freeze({
      invoke,
      listen(event: string, fn: (payload: unknown) => void) {
        const id = next++;
        if (!listeners.has(event)) listeners.set(event, new Map());
        listeners.get(event)!.set(id, fn);
        return id;
      },
      unlisten(event: string, id: number) {
        listeners.get(event)?.delete(id);
      },
    }),
  });
  const script = (cmd: string, answer: Answer | Answer[]) => {
    scripts[cmd] = answer;
    used.delete(cmd);
  };
  Object.defineProperty(window, "__e2e", { value: { calls, emit, script } });
}
