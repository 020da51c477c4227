// The page's only channel to the native side. Before any of our scripts run,
// the shell puts a frozen object on `window.__TAVRENA_INTERNALS__`; everything
// here is a thin layer over it. The typed command wrappers (commands.ts) and
// event listeners (events.ts) are built on `invoke` and `listen`; nothing else
// uses them directly.
//
// `invoke` rejects with whatever the shell rejected with: a command's error
// record, or plain text when the shell itself refused the call (unknown
// command, bad argument); without a shell at all it rejects with an Error.
// errors.ts turns any of them into the interface's error record.

export type CommandArgs = Record<string, unknown>;

export interface TavrenaInternals {
  invoke(cmd: string, args: CommandArgs): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): number;
  unlisten(event: string, id: number): void;
}

declare global {
  interface Window {
    readonly __TAVRENA_INTERNALS__?: Readonly<TavrenaInternals>;
  }
}

export const BRIDGE_UNAVAILABLE = "bridge unavailable";

/** Stops an event subscription; calling it more than once is harmless. */
export type Unlisten = () => void;

// Looked up on every call rather than once at load, so the bridge follows
// whatever the shell (or a test) has installed.
function internals(): Readonly<TavrenaInternals> | undefined {
  return typeof window === "undefined" ? undefined : window.__TAVRENA_INTERNALS__;
}

/**
 * Runs a native command by name. Resolves with the command's JSON value;
 * rejects with the shell's failure, passed through untouched.
 */
export async function invoke<T>(cmd: string, args: CommandArgs = {}): Promise<T> {
  const bridge = internals();
  if (!bridge) throw new Error(BRIDGE_UNAVAILABLE);
  return (await bridge.invoke(cmd, args)) as T;
}

/**
 * Subscribes to a native event. Resolves with the function that ends the
 * subscription.
 */
export function listen<T>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
  // Registered at once, so no event emitted after this call is missed.
  try {
    const bridge = internals();
    if (!bridge) throw new Error(BRIDGE_UNAVAILABLE);
    const id = bridge.listen(event, (payload) => handler(payload as T));
    let active = true;
    return Promise.resolve(() => {
      if (!active) return;
      active = false;
      bridge.unlisten(event, id);
    });
  } catch (failure) {
    return Promise.reject(failure);
  }
}
