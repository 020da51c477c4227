import { fireEvent } from "@testing-library/react";
import { afterEach, describe, it, vi } from "vitest";
import { afterAClose, keyOn, tabTo } from "../test/afterAClose";
import { HAND_PAUSE_MS, resetHandPauses } from "./handPause";

// Kept apart from handPause.test.tsx: its two thousand streams take seconds, which another worker
// spends beside the rest.

describe("guardKeysAfterClose", () => {
  // The rule, as a cashier would tell it, beside the guard itself over random streams of keys and
  // presses in the six seconds after a close: a key pressed within the close's pause (or the
  // page's, which a press it held starts again) leaves the control it takes the focus to unseen,
  // but the one the focus was on before; a control takes Enter or Space once seen for the pause,
  // and one unseen is seen from its first; the guard ends on an act the page took.
  it("holds what a small model of its rule holds, over two thousand random streams", () => {
    vi.useFakeTimers();
    const KEYS = ["Tab", "Shift+Tab", "ArrowDown", "Enter", " ", "press"] as const;
    type Key = (typeof KEYS)[number];
    // The page's stops in order; the focus lands beside the first, where it was before the close.
    const ORDER = ["box", "Tayyor", "Oshxona cheki"] as const;
    type Where = (typeof ORDER)[number] | "landing";
    const moveOf = (key: Key, from: Where): Where => {
      const i = ORDER.indexOf(from === "landing" ? "box" : from);
      if (key === "ArrowDown") return from === "landing" ? "box" : from;
      return ORDER[(i + (key === "Tab" ? 1 : ORDER.length - 1)) % ORDER.length]!;
    };
    /** What the rule does with each Enter, Space and press of `stream`: "held" or "goes". */
    function model(stream: [Key, number][]): string[] {
      let focus: Where = "landing";
      let since: number | null = null;
      let guard = true;
      let pageUntil = HAND_PAUSE_MS;
      const out: string[] = [];
      for (const [key, at] of stream) {
        if (key === "press") {
          const held = at < pageUntil;
          if (held) pageUntil = at + HAND_PAUSE_MS;
          else guard = false;
          out.push(held ? "held" : "goes");
        } else if (key === "Enter" || key === " ") {
          const takes = focus !== "landing" && (key === " " || focus !== "box");
          const held = guard && focus !== "landing" && (since === null || at < since + HAND_PAUSE_MS);
          if (held) since ??= at;
          else if (takes) guard = false;
          out.push(held ? "held" : "goes");
        } else {
          const to = moveOf(key, focus);
          if (to !== focus) since = guard && at < Math.max(HAND_PAUSE_MS, pageUntil) && to !== "box" ? null : at;
          focus = to;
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
    vi.spyOn(window, "getComputedStyle").mockReturnValue({ borderRadius: "0px" } as CSSStyleDeclaration);
    const { landing, box, first, second, pressed, told, close, done } = afterAClose({ pagePause: true });
    const element: Record<Where, HTMLElement> = { landing, box, Tayyor: first, "Oshxona cheki": second };
    for (let n = 0; n < 2_000; n += 1) {
      // Up to a dozen keys and presses at random, on a 50 ms grid over six seconds (the pauses' ends among them).
      const stream = Array.from(
        { length: 3 + Math.floor(random() * 10) },
        () => [KEYS[Math.floor(random() * KEYS.length)]!, 50 * Math.floor(random() * 121)] as [Key, number],
      ).sort((a, b) => a[1] - b[1]);
      resetHandPauses();
      vi.setSystemTime(0);
      close();
      const out: string[] = [];
      let now = 0;
      for (const [key, at] of stream) {
        vi.advanceTimersByTime(at - now);
        now = at;
        const where = (Object.keys(element) as Where[]).find((w) => element[w] === document.activeElement)!;
        const before = [pressed.length, told.mock.calls.length];
        if (key === "press") {
          fireEvent.pointerDown(landing, { clientX: 5, clientY: 5 });
          out.push(pressed.length > before[0]! ? "goes" : "held");
        } else if (key === "Enter" || key === " ") {
          keyOn(element[where], key);
          out.push(told.mock.calls.length > before[1]! ? "held" : "goes");
        } else if (moveOf(key, where) === where) keyOn(element[where], key);
        else tabTo(element[moveOf(key, where)], key === "Shift+Tab");
      }
      const expected = model(stream);
      if (JSON.stringify(out) !== JSON.stringify(expected))
        throw new Error(
          `stream ${n} differs from the model: ${JSON.stringify(stream)}\n  guard: ${out.join(" ")}\n  model: ${expected.join(" ")}`,
        );
    }
    done();
    // Some seconds of a busy machine: a stream is a dozen events through the page.
  }, 120_000);

  afterEach(() => {
    resetHandPauses();
    vi.useRealTimers();
  });
});
