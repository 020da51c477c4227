import { fireEvent } from "@testing-library/react";
import { afterEach, describe, it, vi } from "vitest";
import { resetLayerFocus } from "../components/layerFocus";
import { afterAClose, buttons, keyOn, keyTo, type MoveKey } from "../test/afterAClose";
import { keysTaken } from "./hand";
import { HAND_PAUSE_MS, resetHandPauses } from "./handPause";
import { keyNoteNow, subscribeKeyNote } from "./keyNote";
import { WORK_STOP, focusWork } from "./workFocus";

// Kept apart from handPause.test.tsx: its thousands of streams take seconds, which another worker
// spends beside the rest.

describe("the keys' choice of a control", () => {
  // What a cashier would say of their keys, checked on random streams of keys, presses, pointer
  // moves and pop-ups that come and go, while the page moves the focus by itself now and then (it
  // puts another control in place of the focused one, takes it away, or goes back to where the work
  // is), each from the stream's history:
  // - Nothing I did not aim at acts. An Enter or Space acts on a control only if I chose it: my last
  //   move onto it was a key I pressed once I could see the page (a pause after the pop-up closed,
  //   and my clicks no longer held), or my press on it; going back where I was (the arrow from where
  //   the focus landed, or any key onto one I had chosen) I find it as I had it as the pop-up came;
  //   the page putting the focus back on the very one I had chosen finds it chosen. After a pop-up,
  //   until my first act, only once I have rested on it for a pause.
  // - Nothing I aimed at is lost: Tab or Shift+Tab onto a control once I can see the page (or my
  //   press on it), a rest, and its key acts.
  // - A key that does not act on a control says why; held where the page put a control in place of
  //   one I had chosen, it says that.
  // - The mark tells the truth: data-keys-wait is set as I press exactly when the key is held.
  it("holds what a cashier would say of it, over two thousand random streams", async () => {
    vi.useFakeTimers();
    const EVENTS = [
      ...["Tab", "Shift+Tab", "ArrowDown", "Enter", " ", "press", "press 0", "press 1", "press 2"],
      ...["move", "blur", "popup", "replace", "remove", "work"],
    ] as const;
    type Event = (typeof EVENTS)[number];

    // The bar of a pause takes the rounding of its control's corners, which the test's page would
    // work out from its styles at every key: not the rule's, so asked of no style sheet here.
    vi.spyOn(window, "getComputedStyle").mockReturnValue({ borderRadius: "0px", display: "block" } as CSSStyleDeclaration);
    // The test page's engine keeps a range for the selection at each focus until its memory is
    // swept, and looks through them all at each node taken from the page: no part of the rule.
    const ownSymbol = Object.getOwnPropertySymbols(document).find((key) => key.description === "impl")!;
    const engine = (document as unknown as Record<symbol, { getSelection: () => unknown }>)[ownSymbol]!;
    vi.spyOn(engine, "getSelection").mockReturnValue({ collapse: () => {}, empty: () => {} });
    const marked = () => document.documentElement.hasAttribute("data-keys-wait");
    const notes: string[] = [];
    const stopListening = subscribeKeyNote(() => notes.push(keyNoteNow()?.kind ?? "gone"));
    let made = 0;
    /** A control of the same kind in the place of `old`, as the page draws one. */
    const inPlaceOf = (old: HTMLElement): HTMLElement => {
      made += 1;
      let next: HTMLElement = buttons(`Topshirildi ${made}`)[0];
      if (old instanceof HTMLInputElement) {
        next = Object.assign(document.createElement("input"), { type: "checkbox" });
        next.setAttribute("aria-label", `Chop etish ${made}`);
        next.setAttribute(WORK_STOP, "");
      }
      return next;
    };

    let seed = 20_261_217;
    const random = () => {
      // mulberry32
      seed = (seed + 0x6d2b79f5) | 0;
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
    };

    for (let n = 0; n < 2_000; n += 1) {
      // Up to fifteen events at random, on a 50 ms grid over seven seconds (the pauses' ends among them).
      const stream = Array.from(
        { length: 3 + Math.floor(random() * 13) },
        () => [EVENTS[Math.floor(random() * EVENTS.length)]!, 50 * Math.floor(random() * 141)] as [Event, number],
      ).sort((a, b) => a[1] - b[1]);
      resetHandPauses();
      resetLayerFocus();
      // A page of its own (what the engine keeps of each focus makes an old one slow to change),
      // the cashier on the checkbox by a key of their own; the pop-up comes again and closes at 0.
      vi.setSystemTime(-2 * HAND_PAUSE_MS);
      const { landing, box, first, second, reached, pressed, close, done } = afterAClose({ pagePause: true });
      let controls: HTMLElement[] = [box, first, second];
      vi.setSystemTime(0);
      vi.advanceTimersByTime(0);
      close();

      // The history as the cashier lived it: where the focus last arrived (a control, or where it
      // landed), when, whether I chose it, whether I aimed there (Tab or Shift+Tab once I could see
      // the page, or my press), and whether the page put it in place of one I had chosen.
      type Arrival = { on: Element; at: number; chosen: boolean; aimed: boolean; replacing: boolean };
      let record: Arrival = { on: landing, at: 0, chosen: false, aimed: false, replacing: false };
      /** Where I was as the last pop-up came, as I had it then. */
      let wasOn: Omit<Arrival, "at" | "aimed"> = { on: box, chosen: true, replacing: false };
      let closedAt = 0;
      let guarded = true;
      // The page's pause for my clicks, which a click of a hand that stayed where it was starts again.
      let pageHoldsUntil = HAND_PAUSE_MS;
      let pointerAtClose: "spot" | "away" | null = null;
      let pointer: "spot" | "away" | null = null;
      let travelled = false;
      const canSee = (at: number) => !guarded || (at >= closedAt + HAND_PAUSE_MS && at >= pageHoldsUntil);
      const pointerTo = (where: "spot" | "away", at: number) => {
        pointer = where;
        if (at >= pageHoldsUntil || travelled) return;
        if (pointerAtClose === null) pointerAtClose = where;
        else if (pointerAtClose !== where) travelled = true;
      };
      const focusedControl = () => controls.find((c) => c === document.activeElement) ?? null;
      /** The page moved the focus by itself onto `to`: as it was, if it is where I was and had chosen; else nobody chose it. */
      const byThePage = (to: Element, from: Element | null, at: number) => {
        const back = guarded && wasOn.on === to && (wasOn.chosen || from === landing);
        const chosen = back ? wasOn.chosen : record.on === to && record.chosen;
        const replacing = back ? wasOn.replacing : record.on !== to && record.chosen;
        record = { on: to, at, chosen, aimed: false, replacing };
      };

      let now = 0;
      for (const [i, [event, at]] of stream.entries()) {
        vi.advanceTimersByTime(at - now);
        now = at;
        const fail = (what: string) => {
          throw new Error(`${what}\n  stream ${n}, event ${i} (${event} at ${at} ms): ${JSON.stringify(stream)}`);
        };
        const from = document.activeElement;
        const on = focusedControl();
        const before = [reached.length, pressed.length, notes.length] as const;
        if (event === "press" || event.startsWith("press ")) {
          const target = event === "press" ? landing : controls[Number(event.slice(6))]!;
          pointerTo("spot", at);
          const held = at < pageHoldsUntil;
          if (held && !travelled) pageHoldsUntil = at + HAND_PAUSE_MS;
          // The browser focuses a control the press goes down on.
          if (fireEvent.pointerDown(target, { clientX: 5, clientY: 5 }) && target !== landing) target.focus();
          if (held === pressed.length > before[1]) fail(`the press was ${held ? "taken" : "held"} against the page's pause`);
          if (!held && target !== landing) {
            record = { on: target, at, chosen: true, aimed: true, replacing: false };
            guarded = false;
          }
        } else if (event === "move") {
          pointerTo("away", at);
          fireEvent.pointerMove(window, { clientX: 300, clientY: 300 });
        } else if (event === "blur") (document.activeElement as HTMLElement | null)?.blur();
        else if (event === "popup") {
          // It takes the keyboard from where I am, and the focus lands near it as it goes: over the
          // landing it stands for what the landing stood for; from nothing, for the work's place.
          if (on !== null) wasOn = { on, chosen: record.chosen, replacing: record.replacing };
          else if (from !== landing) wasOn = { on: controls[0]!, chosen: false, replacing: false };
          close();
          record = { on: landing, at, chosen: false, aimed: false, replacing: false };
          [closedAt, guarded, pageHoldsUntil, pointerAtClose, travelled] = [at, true, at + HAND_PAUSE_MS, pointer, false];
        } else if (event === "replace" || event === "remove") {
          // The page puts another control in place of the focused one (its order moved on), giving
          // it the focus; or with the focus on nothing.
          if (on !== null) {
            const next = inPlaceOf(on);
            on.replaceWith(next);
            controls = controls.map((c) => (c === on ? next : c));
            if (event === "replace") {
              next.focus();
              byThePage(next, from, at);
            }
          }
        } else if (event === "work") {
          focusWork();
          const to = focusedControl();
          if (to !== null && to !== from) byThePage(to, from, at);
        } else if (event === "Enter" || event === " ") {
          const mark = marked();
          keyOn(document.activeElement ?? document.body, event);
          const said = notes.slice(before[2]).filter((kind) => kind !== "gone");
          if (on === null) {
            if (mark) fail("the mark stood where no control has the focus");
          } else {
            const acted = reached.length > before[0] && keysTaken(on).includes(event) && said.length === 0;
            const held = said.some((kind) => kind !== "otherKey");
            const rested = at - record.at >= HAND_PAUSE_MS;
            if (record.on !== on) fail("the focus came to a control unseen");
            if (acted && !record.chosen) fail("a key acted on a control I did not choose");
            if (acted && guarded && !rested) fail("a key acted on a control before I rested on it after the pop-up");
            if (!acted && keysTaken(on).includes(event) && record.aimed && rested) fail("a key I aimed was lost");
            if (!acted && said.length === 0) fail("a key that did not act said nothing");
            if (mark !== held) fail(`the mark said ${mark ? "held" : "free"}, and the key was ${held ? "held" : "free"}`);
            if (held && said.includes("replaced") !== (!record.chosen && record.replacing)) fail(`the note said ${said.join(", ")}`);
            if (acted) guarded = false;
          }
        } else {
          // A key that moves the focus: the browser's own (Tab round the controls, the arrow stays),
          // or the landing's (Tab on from what it stands for, the arrow back onto it).
          const k = on === null ? (event === "Shift+Tab" ? 0 : -1) : controls.indexOf(on);
          const browsers = from !== landing && (on === null ? event !== "ArrowDown" : event !== "ArrowDown");
          const to = browsers ? controls[(k + (event === "Shift+Tab" ? controls.length - 1 : 1)) % controls.length]! : null;
          keyTo(event as MoveKey, to);
          const reachedNow = focusedControl();
          if (reachedNow !== null && reachedNow !== on) {
            const back = guarded && wasOn.on === reachedNow && (wasOn.chosen || from === landing);
            const chosen = back ? wasOn.chosen : canSee(at);
            const aimed = event !== "ArrowDown" && canSee(at);
            record = { on: reachedNow, at, chosen, aimed, replacing: back && wasOn.replacing };
          }
        }
        // What the page does of a control leaving it comes after the moment's work.
        if (event === "remove" || event === "replace") await Promise.resolve();
        if (focusedControl() === null && marked()) fail("the mark stood where no control has the focus");
      }
      done();
    }
    stopListening();
    // Some seconds of a busy machine: a stream is a dozen events through the page.
  }, 180_000);

  afterEach(() => {
    resetHandPauses();
    vi.useRealTimers();
  });
});
