// React's scheduler runs its work in tasks of its own, which it asks for through `setImmediate`
// when the page has one and otherwise through a MessageChannel. In WebKit every message on a
// MessageChannel travels by way of the network process, so each update of the page (the
// clock's, every second) woke that process as well. A message the window sends to itself stays
// in the page: the page's `setImmediate` is made of those, installed before React is loaded.

const TAG = "tavrena:immediate";

/** What `immediateOver` needs of a window. */
export type MessageHost = Pick<Window, "postMessage" | "addEventListener">;

/**
 * A `setImmediate` over messages `host` sends to itself: each callback runs in a task of its
 * own, in the order they were given. Messages from other windows (a frame) run nothing.
 */
export function immediateOver(host: MessageHost): (callback: () => void) => void {
  const queue: Array<() => void> = [];
  host.addEventListener("message", (event: MessageEvent) => {
    // jsdom leaves `source` empty; a browser names the window that sent it.
    if (event.data !== TAG || (event.source !== null && event.source !== host)) return;
    event.stopImmediatePropagation();
    queue.shift()?.();
  });
  return (callback) => {
    queue.push(callback);
    host.postMessage(TAG, "*");
  };
}

/** The global object as `installImmediate` sees it. */
export interface ImmediatePage {
  window?: MessageHost;
  setImmediate?: unknown;
}

/** Gives `target` (the page) a `setImmediate` where it has none; Node's, in the tests, stays. */
export function installImmediate(target: ImmediatePage = globalThis): void {
  if (typeof target.setImmediate === "function" || target.window === undefined) return;
  target.setImmediate = immediateOver(target.window);
}
