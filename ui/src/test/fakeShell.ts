// A stand-in for the object the native shell injects. Commands answer from a
// table (a value, or a function of the arguments that may return a promise or
// throw); unlisted commands are refused with plain text as the shell does.
// Listener bookkeeping is real, so leaks and double removals show.

import { vi } from "vitest";
import type { CommandArgs } from "../ipc/bridge";

type Handler = (payload: unknown) => void;
/** A command's answer: a value, or a function of the arguments that gives one. */
export type Answer = unknown;

export interface FakeShell {
  invoke: ReturnType<typeof vi.fn<(cmd: string, args: CommandArgs) => Promise<unknown>>>;
  emit(event: string, payload?: unknown): void;
  listenerCount(event?: string): number;
  answer(cmd: string, answer: Answer): void;
  calls(cmd: string): CommandArgs[];
}

/** A promise with its settle functions, for answers the test releases itself. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export function installFakeShell(answers: Record<string, Answer> = {}): FakeShell {
  const table = new Map(Object.entries(answers));
  const handlers = new Map<number, { event: string; handler: Handler }>();
  let nextId = 1;

  const invoke = vi.fn(async (cmd: string, args: CommandArgs) => {
    if (!table.has(cmd)) throw `unknown command: ${cmd}`;
    const a = table.get(cmd);
    return typeof a === "function" ? await (a as (args: CommandArgs) => unknown)(args) : a;
  });

  Object.defineProperty(window, "__TAVRENA_INTERNALS__", {
    configurable: true,
    value: Object.freeze({
      invoke,
      listen(event: string, handler: Handler) {
        const id = nextId++;
        handlers.set(id, { event, handler });
        return id;
      },
      unlisten(event: string, id: number) {
        if (handlers.get(id)?.event === event) handlers.delete(id);
      },
    }),
  });

  return {
    invoke,
    emit(event, payload = null) {
      for (const h of Array.from(handlers.values())) if (h.event === event) h.handler(payload);
    },
    listenerCount(event) {
      return Array.from(handlers.values()).filter((h) => event === undefined || h.event === event).length;
    },
    answer(cmd, answer) {
      table.set(cmd, answer);
    },
    calls(cmd) {
      return invoke.mock.calls.filter(([c]) => c === cmd).map(([, args]) => args);
    },
  };
}

/** A rejection shaped like the native error record. */
export function apiFailure(kind: string, extra: { message?: string; status?: number; retryAfterSeconds?: number } = {}) {
  return () =>
    Promise.reject({
      kind,
      message: extra.message ?? null,
      status: extra.status ?? null,
      retryAfterSeconds: extra.retryAfterSeconds ?? null,
    });
}
