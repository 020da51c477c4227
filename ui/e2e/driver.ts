// A driver in the page for the scenarios that step the page's own clock many times: it steps the
// clock, waits for what the page draws (without letting any time pass), and reads what the page
// sent and shows, each in one round trip with the page, where a step of Playwright's takes two or
// more. The keys and the pointer stay Playwright's own: real input, sent between these steps.
//
// It steps the clock Playwright installed in the page (its controller, the one page.clock drives);
// page.clock.runFor does the same for every frame, and the pages here have one. The page's
// animations (the bars of the hand's pause, the pop-up's entrance) go with that clock too: the
// driver holds them and moves them on by as much as it moves the clock, so that what is drawn is
// what the page's time says, and the engine draws no frame between two steps (a held clock with
// animations running in real time had the compositor draw the whole window all the while).

/** What the page shows and has sent, read in one go. */
export interface Seen {
  /** The test id (else the tag) of what has the focus; "nothing" when nothing has it. */
  focused: string;
  /** The commands that move an order or print, each with its order: "accept_order QORN-…". */
  moves: string[];
  /** How many dialogs are open. */
  dialogs: number;
  /** What the status bar said of the keys it kept since the last reading, each saying once. */
  said: string[];
  /** The keys that reached the page and acted (not kept by anything), with where the focus was. */
  acted: string[];
}

export interface Driver {
  /** Lets the page's clock run on by `ms`, its timers firing as they fall due and its animations going with it. */
  run(ms: number): Promise<void>;
  /** Waits, without moving the clock, until an element matches `selector` (or none does, `present` false). */
  drawn(selector: string, present?: boolean): Promise<void>;
  /** Puts the focus on what matches `selector` as the cashier's own move would (with a key of theirs that moves nothing else), or on nothing (null). */
  focus(selector: string | null): void;
  /** The middle of what matches `selector`, where a hand would press it. */
  middle(selector: string): [number, number];
  seen(): Seen;
}

declare global {
  interface Window {
    __drive: Driver;
  }
}

/** Runs in the page before its own scripts (serialised by addInitScript): keep it self-contained. */
export function installDriver(): void {
  const moves = [
    "accept_order",
    "reject_order",
    "mark_order_ready",
    "cancel_order",
    "hand_over_order",
    "retry_courier_search",
    "print_begin",
  ];
  const clock = () => (window as unknown as { __pwClock: { controller: { runFor(ms: number): Promise<void> } } }).__pwClock.controller;
  // A task of the page's own: the clock's timers stay still, React's work goes on.
  const task = () =>
    new Promise<void>((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(null);
    });
  const acted: string[] = [];
  const said: string[] = [];
  // Each saying of the status bar's note on a key is drawn afresh.
  new MutationObserver((changes) => {
    for (const change of changes) {
      for (const node of change.addedNodes) {
        if (node instanceof HTMLElement && node.dataset["testid"] === "key-note") said.push(node.textContent ?? "");
      }
    }
  }).observe(document, { childList: true, subtree: true });
  const testIdOf = (element: Element | null) =>
    element === null || element === document.body ? "nothing" : (element.getAttribute("data-testid") ?? element.tagName);
  // Registered last, on the way up: a key that gets here was kept by nothing and not taken as typing.
  addEventListener("keydown", (e) => {
    if (!e.defaultPrevented && (e.key === "Enter" || e.key === " ")) acted.push(`${e.key} ${testIdOf(document.activeElement)}`);
  });
  const find = (selector: string) => {
    const found = document.querySelector<HTMLElement>(selector);
    if (found === null) throw new Error(`nothing matches ${selector}`);
    return found;
  };
  /** Holds the page's animations and moves them on by `ms`; one past its end is finished. */
  const follow = (ms: number) => {
    for (const a of document.getAnimations()) {
      if (a.playState === "finished") continue;
      if (a.playState !== "paused") a.pause();
      const end = a.effect?.getComputedTiming().endTime;
      const at = Number(a.currentTime ?? 0) + ms;
      if (typeof end === "number" && Number.isFinite(end) && at >= end) a.finish();
      else a.currentTime = at;
    }
  };
  const driver: Driver = {
    async run(ms) {
      // What began since the last step is held from where it is; then all move on with the clock.
      follow(0);
      await clock().runFor(ms);
      follow(ms);
    },
    async drawn(selector, present = true) {
      for (let i = 0; i < 2_000; i += 1) {
        if ((document.querySelector(selector) !== null) === present) return;
        await task();
      }
      throw new Error(`${selector} ${present ? "never came" : "never went"}`);
    },
    focus(selector) {
      // Shift, which moves nothing and begins no run of keys: the hand is at work as the focus moves.
      const shift = (type: string) =>
        (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent(type, { key: "Shift", bubbles: true }));
      shift("keydown");
      if (selector === null) (document.activeElement as HTMLElement | null)?.blur();
      else find(selector).focus();
      shift("keyup");
    },
    middle(selector) {
      const r = find(selector).getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    },
    seen: () => ({
      focused: testIdOf(document.activeElement),
      moves: window.__e2e.calls
        .filter((c) => moves.includes(c.cmd))
        .map((c) => `${c.cmd} ${typeof c.args["orderId"] === "string" ? c.args["orderId"] : ""}`),
      dialogs: document.querySelectorAll("[role=dialog]").length,
      said: said.splice(0),
      acted: acted.splice(0),
    }),
  };
  Object.defineProperty(window, "__drive", { value: driver });
}
