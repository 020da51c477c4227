import { fireEvent } from "@testing-library/react";
import { afterEach, describe, it, vi } from "vitest";
import { resetLayerFocus } from "../components/layerFocus";
import { afterAClose, keyOn, keyTo, type MoveKey } from "../test/afterAClose";
import { HAND_PAUSE_MS, resetHandPauses } from "./handPause";

// Kept apart from handPause.test.tsx: its thousands of streams take seconds, which another worker
// spends beside the rest.

describe("the key guard", () => {
  // The rule as a cashier would tell it, beside the guard itself over random streams of keys,
  // presses, pointer moves, a focus put on nothing and pop-ups that come and go, in the seconds
  // after a pop-up has closed:
  // - A key I press before I can see the page (within the pause after the close, or while the
  //   page still holds my clicks) puts the focus on a control I have not chosen. I choose one by
  //   moving onto it after that: a key, or my click.
  // - Going back where I was (the arrow from where the focus landed) I find the control as I had
  //   it, chosen or not; onto one I had chosen, any key finds it chosen.
  // - A control I chose takes Enter or Space once I have rested on it for a pause; one I did not
  //   choose takes none, however often I press and however long after, and says so.
  // - My first act the page took (a click it took, a key a control acted on) ends all this.
  // - A pop-up that comes and goes remembers where I was then, and whether I had chosen it; where
  //   the focus had landed, what it stood for.
  // A click on the page while it still holds them is held, and starts its pause again unless my
  // pointer travelled since the close.
  it("holds what a small model of its rule holds, over two thousand random streams", () => {
    vi.useFakeTimers();
    const EVENTS = ["Tab", "Shift+Tab", "ArrowDown", "Enter", " ", "press", "move", "blur", "popup"] as const;
    type Event = (typeof EVENTS)[number];
    const CONTROLS = ["box", "Tayyor", "Oshxona cheki"] as const;
    type Control = (typeof CONTROLS)[number];
    type Place = Control | "landing" | "nothing";
    const step = (from: Control, by: number) => CONTROLS[(CONTROLS.indexOf(from) + by + CONTROLS.length) % CONTROLS.length]!;

    /** The cashier's desk as they would tell it. */
    interface Desk {
      at: Place;
      /** Whether I chose the control the focus is on, and when (null: I did not). */
      chosenAt: number | null;
      guarded: boolean;
      closedAt: number;
      pageHoldsUntil: number;
      /** Where I was when the last pop-up came, and whether I had chosen it (null: nowhere). */
      before: { control: Control; chosen: boolean } | null;
      /** What the landing stands for: its arrow goes back to it, Tab on from it. */
      landedFor: { control: Control; chosen: boolean };
      pointer: "spot" | "away" | null;
      pointerAtClose: "spot" | "away" | null;
      travelled: boolean;
    }

    /** Where a key takes the focus from `at` (the browser's keys, and the landing's). */
    function moveOf(desk: Desk, key: MoveKey): Place {
      const { at } = desk;
      if (at === "landing") return key === "ArrowDown" ? desk.landedFor.control : step(desk.landedFor.control, key === "Tab" ? 1 : -1);
      if (key === "ArrowDown") return at;
      if (at === "nothing") return key === "Tab" ? "box" : "Oshxona cheki";
      return step(at, key === "Tab" ? 1 : -1);
    }

    /** What each Enter, Space and press of `stream` does: "acts", "held" (and said), or "none" (nothing took it). */
    function model(stream: [Event, number][]): string[] {
      const desk: Desk = {
        at: "landing",
        chosenAt: 0,
        guarded: true,
        closedAt: 0,
        pageHoldsUntil: HAND_PAUSE_MS,
        before: { control: "box", chosen: true },
        landedFor: { control: "box", chosen: true },
        pointer: null,
        pointerAtClose: null,
        travelled: false,
      };
      const tooSoon = (at: number) => at < desk.closedAt + HAND_PAUSE_MS || at < desk.pageHoldsUntil;
      const pointerTo = (where: "spot" | "away", at: number) => {
        desk.pointer = where;
        if (at >= desk.pageHoldsUntil || desk.travelled) return;
        if (desk.pointerAtClose === null) desk.pointerAtClose = where;
        else if (desk.pointerAtClose !== where) desk.travelled = true;
      };
      const out: string[] = [];
      for (const [event, at] of stream) {
        if (event === "press") {
          pointerTo("spot", at);
          const held = at < desk.pageHoldsUntil;
          if (held && !desk.travelled) desk.pageHoldsUntil = at + HAND_PAUSE_MS;
          if (!held) {
            desk.guarded = false;
            desk.chosenAt ??= at;
          }
          out.push(held ? "held" : "acts");
        } else if (event === "move") pointerTo("away", at);
        else if (event === "blur") desk.at = "nothing";
        else if (event === "popup") {
          // It remembers where I was; over the landing, what the landing stood for.
          const where =
            desk.at === "landing"
              ? desk.landedFor
              : desk.at === "nothing"
                ? null
                : { control: desk.at, chosen: !desk.guarded || desk.chosenAt !== null };
          Object.assign(desk, {
            at: "landing",
            guarded: true,
            closedAt: at,
            pageHoldsUntil: at + HAND_PAUSE_MS,
            before: where,
            landedFor: where ?? { control: "box", chosen: true },
            pointerAtClose: desk.pointer,
            travelled: false,
          });
        } else if (event === "Enter" || event === " ") {
          const { at: on } = desk;
          if (on === "landing" || on === "nothing") out.push("none");
          else if (desk.guarded && (desk.chosenAt === null || at < desk.chosenAt + HAND_PAUSE_MS)) out.push("held");
          else if (event === " " || on !== "box") {
            desk.guarded = false;
            out.push("acts");
          } else out.push("none");
        } else {
          const to = moveOf(desk, event);
          if (to === desk.at || to === "landing" || to === "nothing") continue;
          const back = desk.before?.control === to && (desk.before.chosen || desk.at === "landing");
          const chosen = !desk.guarded || (back ? desk.before!.chosen : !tooSoon(at));
          desk.at = to;
          desk.chosenAt = chosen ? at : null;
        }
      }
      return out;
    }

    let seed = 20_261_217;
    const random = () => {
      // mulberry32
      seed = (seed + 0x6d2b79f5) | 0;
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
    };
    // The bar of a pause takes the rounding of its control's corners, which the test's page would
    // work out from its styles at every key: not the rule's, so asked of no style sheet here.
    vi.spyOn(window, "getComputedStyle").mockReturnValue({ borderRadius: "0px", display: "block" } as CSSStyleDeclaration);
    const { landing, box, first, second, reached, pressed, told, close, done } = afterAClose({ pagePause: true });
    const element: Record<Control, HTMLElement> = { box, Tayyor: first, "Oshxona cheki": second };
    const placeNow = (): Place => {
      const active = document.activeElement;
      if (active === landing) return "landing";
      return CONTROLS.find((c) => element[c] === active) ?? "nothing";
    };
    for (let n = 0; n < 2_000; n += 1) {
      // Up to fifteen events at random, on a 50 ms grid over seven seconds (the pauses' ends among them).
      const stream = Array.from(
        { length: 3 + Math.floor(random() * 13) },
        () => [EVENTS[Math.floor(random() * EVENTS.length)]!, 50 * Math.floor(random() * 141)] as [Event, number],
      ).sort((a, b) => a[1] - b[1]);
      resetHandPauses();
      resetLayerFocus();
      vi.setSystemTime(0);
      box.focus();
      close();
      const out: string[] = [];
      let now = 0;
      let desk: Place = "landing";
      for (const [event, at] of stream) {
        vi.advanceTimersByTime(at - now);
        now = at;
        const on = placeNow();
        const before = [reached.length, pressed.length, told.mock.calls.length] as const;
        if (event === "press") {
          fireEvent.pointerDown(landing, { clientX: 5, clientY: 5 });
          out.push(pressed.length > before[1] ? "acts" : "held");
        } else if (event === "move") fireEvent.pointerMove(window, { clientX: 300, clientY: 300 });
        else if (event === "blur") (document.activeElement as HTMLElement | null)?.blur();
        else if (event === "popup") close();
        else if (event === "Enter" || event === " ") {
          keyOn(document.activeElement ?? document.body, event);
          const acted = on !== "landing" && on !== "nothing" && reached.length > before[0] && (event === " " || on !== "box");
          out.push(told.mock.calls.length > before[2] ? "held" : acted ? "acts" : "none");
        } else {
          // The browser's own key, where the page leaves it be.
          const to =
            on === "nothing"
              ? event === "Tab"
                ? box
                : event === "Shift+Tab"
                  ? second
                  : null
              : on === "landing" || event === "ArrowDown"
                ? null
                : element[step(on, event === "Tab" ? 1 : -1)];
          keyTo(event, to);
        }
        desk = placeNow();
      }
      const expected = model(stream);
      if (JSON.stringify(out) !== JSON.stringify(expected))
        throw new Error(
          `stream ${n} differs from the model: ${JSON.stringify(stream)}\n  guard: ${out.join(" ")}\n  model: ${expected.join(" ")}\n  the focus ends on ${desk}`,
        );
    }
    done();
    // Some seconds of a busy machine: a stream is a dozen events through the page.
  }, 180_000);

  afterEach(() => {
    resetHandPauses();
    vi.useRealTimers();
  });
});
