import { fireEvent, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { tick } from "../test/act";
import { HAND_PAUSE_MS, pauseEverything, useHandPause, type HandPauseOptions } from "./handPause";

afterEach(() => vi.useRealTimers());

const ALWAYS: HandPauseOptions = { appear: "always", change: "always" };
const UNDER_POINTER: HandPauseOptions = { appear: "underPointer", change: "underPointer" };

/** A region with a button and a field in it, the presses its button took, and its renders. */
function mount(shown: string | null, options: HandPauseOptions = ALWAYS) {
  const seen = { renders: 0, ready: false, pressed: 0, keyed: 0 };
  function Region({ shown: s, options: o }: { shown: string | null; options: HandPauseOptions }) {
    seen.renders += 1;
    const box = useRef<HTMLDivElement>(null);
    seen.ready = useHandPause(box, s, o);
    return (
      <div ref={box} data-testid="region">
        <button type="button" onClick={() => (seen.pressed += 1)} onKeyDown={(e) => e.key === "Enter" && (seen.keyed += 1)}>
          Tayyor
        </button>
        <input aria-label="Izoh" />
      </div>
    );
  }
  const view = render(<Region shown={shown} options={options} />);
  return {
    seen,
    view,
    show: (s: string | null) => view.rerender(<Region shown={s} options={options} />),
    button: () => view.getByRole("button"),
    field: () => view.getByRole("textbox"),
    region: () => view.getByTestId("region"),
  };
}

/** A click of the mouse (a click made by a key has no count). */
const click = (e: HTMLElement) => fireEvent.click(e, { detail: 1 });

/** The region laid out at 100..300 × 100..200, as a browser would place it. */
function placeAt(element: HTMLElement) {
  vi.spyOn(element, "getBoundingClientRect").mockReturnValue(DOMRect.fromRect({ x: 100, y: 100, width: 200, height: 100 }));
}

describe("useHandPause", () => {
  it("takes presses a pause after something is shown, and again a pause after it changes or comes back", () => {
    vi.useFakeTimers();
    const { seen, show, region } = mount("a");
    expect([seen.ready, region().getAttribute("aria-disabled")]).toEqual([false, "true"]);
    tick(HAND_PAUSE_MS - 1);
    expect(seen.ready).toBe(false);
    tick(1);
    expect([seen.ready, region().hasAttribute("aria-disabled")]).toEqual([true, false]);
    show("b");
    expect(seen.ready).toBe(false);
    tick(HAND_PAUSE_MS);
    expect(seen.ready).toBe(true);
    show(null);
    expect(seen.ready).toBe(false);
    show("b");
    expect(seen.ready).toBe(false);
    tick(HAND_PAUSE_MS);
    expect(seen.ready).toBe(true);
  });

  it("with nothing shown draws nothing as time passes, at mount or after what was shown has gone", () => {
    vi.useFakeTimers();
    const { seen, show } = mount(null);
    tick(5_000);
    expect(seen.renders).toBe(1);
    show("a");
    tick(HAND_PAUSE_MS);
    show(null);
    const renders = seen.renders;
    tick(5_000);
    expect({ renders: seen.renders, ready: seen.ready }).toEqual({ renders, ready: false });
  });

  it("holds every press and acting key within the pause, and starts it again with each", () => {
    vi.useFakeTimers();
    const { seen, button } = mount("a");
    // A burst: a click every half second goes on past the first pause.
    for (let i = 0; i < 4; i++) {
      tick(500);
      fireEvent.pointerDown(button());
      click(button());
    }
    fireEvent.keyDown(button(), { key: "Enter" });
    fireEvent.click(button(), { detail: 0 });
    tick(HAND_PAUSE_MS - 1);
    expect([seen.pressed, seen.keyed, seen.ready]).toEqual([0, 0, false]);
    tick(1);
    expect(seen.ready).toBe(true);
    click(button());
    fireEvent.keyDown(button(), { key: "Enter" });
    expect([seen.pressed, seen.keyed]).toEqual([1, 1]);
  });

  it("never holds what is typed into a field, nor a press into it", () => {
    vi.useFakeTimers();
    const { seen, field } = mount("a");
    const typed = vi.fn();
    field().addEventListener("keydown", typed);
    field().addEventListener("click", typed);
    fireEvent.keyDown(field(), { key: " " });
    fireEvent.keyDown(field(), { key: "Enter" });
    click(field());
    expect(typed).toHaveBeenCalledTimes(3);
    // Nor does it start the pause again.
    tick(HAND_PAUSE_MS);
    expect(seen.ready).toBe(true);
  });

  it.each([
    { where: "under the pointer waits", pointer: { x: 150, y: 150 }, atOnce: false },
    { where: "beside the pointer takes presses at once", pointer: { x: 50, y: 150 }, atOnce: true },
  ])("a region held only under the pointer: one that comes $where", ({ pointer, atOnce }) => {
    vi.useFakeTimers();
    fireEvent.pointerMove(window, { clientX: pointer.x, clientY: pointer.y });
    const { seen, show, region } = mount(null, UNDER_POINTER);
    placeAt(region());
    show("a");
    expect(seen.ready).toBe(atOnce);
    tick(HAND_PAUSE_MS);
    expect(seen.ready).toBe(true);
    // Its content changes while the pointer rests on it: the same again.
    show("b");
    expect(seen.ready).toBe(atOnce);
  });
});

describe("pauseEverything", () => {
  it("holds a press anywhere on the page for the pause, and starts it again with each", () => {
    vi.useFakeTimers();
    const { seen, button } = mount("a", { appear: "never", change: "never" });
    pauseEverything();
    expect(document.body.getAttribute("aria-disabled")).toBe("true");
    tick(800);
    fireEvent.pointerDown(button());
    click(button());
    tick(HAND_PAUSE_MS - 1);
    click(button());
    expect(seen.pressed).toBe(0);
    tick(1);
    expect(document.body.hasAttribute("aria-disabled")).toBe(false);
    click(button());
    expect(seen.pressed).toBe(1);
  });
});
