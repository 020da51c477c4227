import { fireEvent, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { tick } from "../test/act";
import { afterAClose, buttons, keyOn, keyTo, tabTo, type MoveKey } from "../test/afterAClose";
import { keyNoteNow } from "./keyNote";
import { HAND_PAUSE_MS, holdKeysUntilRest, pausePagePresses, resetHandPauses, useHandPause, type HandPauseOptions } from "./handPause";

/** A press of the pointer at a point: it goes down there, then clicks. */
function pressAt(element: HTMLElement, x: number, y: number) {
  fireEvent.pointerDown(element, { clientX: x, clientY: y });
  fireEvent.mouseDown(element, { clientX: x, clientY: y });
  fireEvent.click(element, { detail: 1, clientX: x, clientY: y });
}
const moveTo = (x: number, y: number) => fireEvent.pointerMove(window, { clientX: x, clientY: y });
/** Enter pressed on the element, as a browser sends it (the key's own click follows it). */
function enterOn(element: HTMLElement) {
  fireEvent.keyDown(element, { key: "Enter" });
  fireEvent.click(element, { detail: 0 });
  fireEvent.keyUp(element, { key: "Enter" });
}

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

describe("pausePagePresses", () => {
  it("holds a press of the pointer anywhere on the page for the pause, and starts it again with each; keys are not its", () => {
    vi.useFakeTimers();
    const { seen, button } = mount("a", { appear: "never", change: "never" });
    pausePagePresses();
    expect(document.body.getAttribute("aria-disabled")).toBe("true");
    enterOn(button());
    expect(seen.pressed).toBe(1);
    tick(800);
    fireEvent.pointerDown(button());
    click(button());
    tick(HAND_PAUSE_MS - 1);
    click(button());
    expect(seen.pressed).toBe(1);
    tick(1);
    expect(document.body.hasAttribute("aria-disabled")).toBe(false);
    click(button());
    expect(seen.pressed).toBe(2);
  });
});

describe("holdKeysUntilRest", () => {
  /** The page's button with the focus, an overlay beside it, and what reached each. */
  function overlayComing() {
    const { button, field } = mount("a", { appear: "never", change: "never" });
    const overlay = document.createElement("div");
    overlay.tabIndex = -1;
    document.body.append(overlay);
    const reached = { page: [] as string[], overlay: [] as string[] };
    button().addEventListener("keydown", (e) => reached.page.push(e.key));
    overlay.addEventListener("keydown", (e) => reached.overlay.push(e.key));
    button().focus();
    const told = vi.fn();
    // As the pop-up does: it takes the focus as it takes the keyboard.
    const took = vi.fn(() => overlay.focus());
    return { button, field, overlay, reached, told, took, done: () => overlay.remove() };
  }

  it("keeps every key of the run already moving from the page, tells each, then lets the overlay take the keyboard", () => {
    vi.useFakeTimers();
    const { button, field, reached, told, took, overlay, done } = overlayComing();
    keyOn(button(), "Tab");
    reached.page.length = 0;
    holdKeysUntilRest(told, took);
    expect(document.documentElement.hasAttribute("data-keys-wait")).toBe(true);
    for (const key of ["Enter", "Escape", "ArrowDown", " "]) {
      tick(600);
      keyOn(document.activeElement!, key);
      // Typing into a field goes in, and the keys are still moving.
      fireEvent.keyDown(field(), { key: "a" });
    }
    expect(reached.page).toEqual([]);
    expect(told).toHaveBeenCalledTimes(4);
    expect(told).toHaveBeenLastCalledWith({ byKey: true, cause: "change" });
    tick(HAND_PAUSE_MS - 1);
    expect(took).not.toHaveBeenCalled();
    tick(1);
    expect(took).toHaveBeenCalledTimes(1);
    expect(overlay).toHaveFocus();
    expect(document.documentElement.hasAttribute("data-keys-wait")).toBe(false);
    keyOn(overlay, "Enter");
    expect(reached.overlay).toEqual(["Enter"]);
    done();
  });

  // The rest is judged on the keys' own clock: a key just past it, come before the page's timer
  // ran (a page busy drawing the overlay), still reaches nothing beneath, however long taking the
  // keyboard takes (the key is judged on the one time read for it).
  it.each([0, 1, 5, 20].flatMap((past) => [0, 2].map((taking) => [past, taking] as const)))(
    "keeps from the page a key %i ms past the rest, come before its timer, with the keyboard taken in %i ms, and the one 400 ms later",
    (past, taking) => {
      vi.useFakeTimers();
      const { button, reached, told, overlay, done } = overlayComing();
      const took = vi.fn(() => {
        vi.setSystemTime(Date.now() + taking);
        overlay.focus();
      });
      keyOn(button(), "Tab");
      reached.page.length = 0;
      holdKeysUntilRest(told, took);
      vi.setSystemTime(Date.now() + HAND_PAUSE_MS + past);
      keyOn(button(), "Enter");
      expect(reached.page).toEqual([]);
      expect(told).toHaveBeenCalledWith({ byKey: true, cause: "change" });
      expect(overlay).toHaveFocus();
      tick(400);
      keyOn(document.activeElement!, "Enter");
      expect(reached.page).toEqual([]);
      expect(took).toHaveBeenCalledTimes(1);
      done();
    },
  );

  it("lets the overlay take the keyboard at once when no key is moving", () => {
    vi.useFakeTimers();
    const { button, told, took, done } = overlayComing();
    keyOn(button(), "Tab");
    tick(HAND_PAUSE_MS);
    holdKeysUntilRest(told, took);
    expect(took).toHaveBeenCalledTimes(1);
    expect(document.documentElement.hasAttribute("data-keys-wait")).toBe(false);
    done();
  });
});

describe("the key guard", () => {
  // Steps after the close, each at its time: a key on what has the focus (with what came of it:
  // a control acted, the guard held it and said so, or nothing took it), a key that moves the focus
  // (to where it must go), a press of the pointer, the focus put on nothing, or another pop-up
  // that comes over where the focus is and goes.
  type Step = [what: string, at: number, outcome?: "acts" | "held" | "none"];
  it.each<[string, Step[]]>([
    [
      "Enter and Space sooner than the pause after the focus came act on nothing; other keys go on; a rested Enter acts",
      [
        ["Tab to first", 1_000],
        ["Enter", 1_100, "held"],
        [" ", 1_350, "held"],
        ["ArrowDown", 1_900, "acts"],
        ["Enter", 1_999, "held"],
        ["Enter", 2_000, "acts"],
      ],
    ],
    [
      "every run is judged, however long after the close: the control the focus came to waits for its own pause",
      [
        ["Tab to first", 2_000],
        ["Enter", 2_100, "held"],
        ["Tab to second", 14_000],
        ["Enter", 14_300, "held"],
        ["Enter", 15_000, "acts"],
      ],
    ],
    [
      "a control a key took the focus to within the close's pause takes no Enter or Space, however often and however long after, until the cashier moves onto it",
      [
        ["Tab to first", 300],
        ["Enter", 1_300, "held"],
        ["Enter", 2_600, "held"],
        [" ", 3_900, "held"],
        ["Enter", 9_000, "held"],
        ["Shift+Tab to box", 9_100],
        ["Tab to first", 9_200],
        ["Enter", 9_500, "held"],
        ["Enter", 10_200, "acts"],
      ],
    ],
    [
      "nor does one the focus went on to from there within the pause; one a key reached after it is chosen as it comes",
      [
        ["Tab to first", 300],
        ["Tab to second", 800],
        ["Enter", 1_300, "held"],
        ["Shift+Tab to first", 1_500],
        ["Enter", 2_500, "acts"],
      ],
    ],
    [
      "the control the cashier was on before had been chosen: back on it within the pause, a Space a pause later acts",
      [
        ["Tab to first", 300],
        ["Shift+Tab to box", 500],
        [" ", 1_500, "acts"],
        ["Tab to first", 1_600],
        ["Enter", 1_700, "acts"],
      ],
    ],
    [
      "the landing's arrow back to a control the cashier had chosen finds it chosen, within the pause too",
      [
        ["ArrowDown to box", 300],
        [" ", 1_300, "acts"],
      ],
    ],
    [
      "one a stray key reached before another pop-up stays unchosen across it: the arrow back holds it, a move onto it chooses it",
      [
        ["Tab to first", 300],
        ["popup", 1_000],
        ["ArrowDown to first", 2_500],
        ["Enter", 3_600, "held"],
        [" ", 4_900, "held"],
        ["Shift+Tab to box", 5_000],
        ["Tab to first", 5_100],
        ["Enter", 6_200, "acts"],
      ],
    ],
    [
      "a pop-up over the landing remembers what the landing stood for",
      [
        ["popup", 600],
        ["ArrowDown to box", 700],
        [" ", 1_700, "acts"],
      ],
    ],
    [
      "after an Enter that acted keys are ordinary again",
      [
        ["Tab to first", 1_000],
        ["Enter", 2_000, "acts"],
        ["Tab to second", 2_100],
        ["Enter", 2_150, "acts"],
      ],
    ],
    [
      "a press of the pointer that moves no focus (a scroll bar, text, the page) chooses nothing, nor ends the guard",
      [
        ["Tab to first", 300],
        ["pointer", 1_500, "acts"],
        ["Enter", 2_500, "held"],
        ["Enter", 3_800, "held"],
        ["Shift+Tab to box", 3_900],
        ["pointer", 4_000, "acts"],
        [" ", 5_000, "acts"],
      ],
    ],
    [
      "a press of the pointer on a control the page took chooses it and is the cashier's act: keys are ordinary again",
      [
        ["Tab to first", 300],
        ["pointer on second", 1_500, "acts"],
        ["Shift+Tab to first", 1_600],
        ["Enter", 1_700, "acts"],
      ],
    ],
    [
      "with the focus on nothing, the work's place the focus lands near is nobody's choice, after one pop-up or two; moved onto, it is",
      [
        ["blur", 100],
        ["popup", 200],
        ["ArrowDown to box", 300],
        [" ", 1_400, "held"],
        ["blur", 1_500],
        ["popup", 1_600],
        ["popup", 1_700],
        ["ArrowDown to box", 1_800],
        [" ", 2_900, "held"],
        ["Tab to first", 3_000],
        ["Shift+Tab to box", 3_100],
        [" ", 4_200, "acts"],
      ],
    ],
    [
      "neither an Enter where the focus landed, nor one on a checkbox, nor one on nothing acts, nor ends the guard",
      [
        ["Enter", 2_000, "none"],
        ["ArrowDown to box", 2_100],
        ["Enter", 2_200, "held"],
        ["Enter", 3_200, "none"],
        ["blur", 3_300],
        ["Enter", 3_400, "none"],
        ["Tab to first", 3_500],
        ["Enter", 3_600, "held"],
      ],
    ],
  ])("%s", (_, steps) => {
    vi.useFakeTimers();
    const page = afterAClose();
    const { landing, box, first, second, reached, pressed, told, close, done } = page;
    const controls: Record<string, HTMLElement> = { box, first, second };
    let now = 0;
    for (const [what, at, outcome] of steps) {
      tick(at - now);
      now = at;
      const before = [reached.length, pressed.length, told.mock.calls.length];
      const [key, to] = (what.startsWith("pointer") ? ["pointer"] : what.split(" to ")) as [string, string | undefined];
      const where = `${what} at ${at} ms`;
      if (key === "pointer") {
        // On the landing, or on a control, which the press focuses as a browser does.
        const on = what === "pointer" ? landing : controls[what.slice("pointer on ".length)]!;
        if (fireEvent.pointerDown(on, { clientX: 5, clientY: 5 }) && on !== landing) on.focus();
        expect(pressed.length > before[1]! ? "acts" : "held", where).toBe(outcome);
      } else if (key === "blur") (document.activeElement as HTMLElement).blur();
      else if (key === "popup") close();
      else if (to !== undefined) {
        keyTo(key as MoveKey, controls[to]!);
        expect(document.activeElement, `${where}: the focus`).toBe(controls[to]);
      } else {
        const on = document.activeElement ?? document.body;
        keyOn(on, key);
        const taken = reached.length > before[0]! && !(on === box && key === "Enter");
        expect(told.mock.calls.length > before[2]! ? "held" : taken ? "acts" : "none", where).toBe(outcome);
      }
    }
    done();
  });

  it.each([
    { what: "a press on a control the page's pause held does not end it", at: 250, ends: false },
    { what: "a press on a control the page took ends it", at: 2_500, ends: true },
  ])("$what", ({ at, ends }) => {
    vi.useFakeTimers();
    const { second, first, pressed, told, done } = afterAClose({ pagePause: true });
    tick(at);
    if (fireEvent.pointerDown(second, { clientX: 5, clientY: 5 })) second.focus();
    expect(pressed.length).toBe(ends ? 1 : 0);
    tick(2_000);
    keyTo("Tab", first);
    keyOn(first, "Enter");
    expect(told).toHaveBeenCalledTimes(ends ? 0 : 1);
    done();
  });

  it("says what to do of each key held: choose a control not chosen, rest on one chosen; and of a key a control does not take, the one it does", () => {
    vi.useFakeTimers();
    const { box, first, done } = afterAClose();
    keyTo("Tab", first);
    let now = 0;
    for (const at of [1_300, 2_600, 3_900]) {
      tick(at - now);
      now = at;
      keyOn(first, "Enter");
      expect(keyNoteNow(), `Enter at ${at} ms`).toMatchObject({ kind: "chooseFirst", control: "Tayyor" });
    }
    keyTo("Shift+Tab", box);
    keyOn(box, " ");
    expect(keyNoteNow()).toMatchObject({ kind: "restFirst", control: "Chop etish oynasi" });
    tick(HAND_PAUSE_MS);
    keyOn(box, "Enter");
    expect(keyNoteNow()).toMatchObject({ kind: "otherKey", control: "Chop etish oynasi", pressed: "Enter", takes: " " });
    done();
  });

  it("draws the bar on the focused control until it has rested there, standing still on one not chosen", () => {
    vi.useFakeTimers();
    const { box, first, second, done } = afterAClose();
    const meter = () => document.querySelector("[data-testid=hand-meter]");
    const marked = () => document.documentElement.hasAttribute("data-keys-wait");
    // Where the focus landed there is no control, and no bar.
    expect([meter() !== null, marked()]).toEqual([false, false]);
    // A Tab within the close's pause: not chosen, however long after and however many keys.
    keyTo("Tab", first);
    tick(5_000);
    keyOn(first, "Enter");
    tick(5_000);
    expect([meter() !== null, marked()]).toEqual([true, true]);
    // A control the keys reach later waits for its own pause: a checkbox (by its Space) and a list alike.
    const list = document.createElement("select");
    second.after(list);
    for (const control of [box, list]) {
      tabTo(control);
      expect([meter() !== null, marked()], control.tagName).toEqual([true, true]);
      tick(HAND_PAUSE_MS);
      expect([meter() !== null, marked()], control.tagName).toEqual([false, false]);
    }
    done();
  });

  it.each([
    { before: "a control the cashier chose", stray: false, note: "replaced" },
    { before: "one a stray key reached", stray: true, note: "chooseFirst" },
  ])(
    "a control the page puts in place of $before, giving it the focus, nobody chose: its keys are held and said until the cashier moves onto it",
    ({ stray, note }) => {
      vi.useFakeTimers();
      const { box, first, second, reached, done } = afterAClose();
      tick(stray ? 300 : 1_500);
      keyTo("Tab", first);
      tick(1_100);
      if (!stray) {
        // A rested Enter acts (the order is marked ready), which ends the guard.
        keyOn(first, "Enter");
        expect(reached).toEqual(["Enter Tayyor"]);
      }
      // The order moves on (the answer, or another device): its next step takes the place of
      // Tayyor, and the page gives it the focus.
      tick(50);
      const [next] = buttons("Mijozga topshirildi");
      first.replaceWith(next);
      next.focus();
      for (const [at, key] of [
        [100, "Enter"],
        [1_300, " "],
        [6_000, "Enter"],
      ] as const) {
        tick(at);
        keyOn(next, key);
        expect(keyNoteNow(), `${key} after ${at} ms`).toMatchObject({ kind: note, control: "Mijozga topshirildi" });
      }
      expect(reached.filter((key) => key.endsWith("topshirildi"))).toEqual([]);
      // The cashier moves onto it: off and back, a rest, and its Enter acts.
      keyTo("Shift+Tab", box);
      keyTo("Tab", next);
      tick(HAND_PAUSE_MS);
      keyOn(next, "Enter");
      expect(reached.at(-1)).toBe("Enter Mijozga topshirildi");
      expect(second.isConnected).toBe(true);
      next.replaceWith(first);
      done();
    },
  );

  it("finds the control the cashier chose as it was when the page puts the focus back on it, and one it moves it to as nobody's", () => {
    vi.useFakeTimers();
    const { first, second, reached, done } = afterAClose();
    tick(1_500);
    keyTo("Tab", first);
    tick(HAND_PAUSE_MS);
    keyOn(first, "Enter");
    // The page takes the focus away (a dialog of its own, say) and gives it back.
    first.blur();
    tick(500);
    first.focus();
    keyOn(first, "Enter");
    expect(reached).toEqual(["Enter Tayyor", "Enter Tayyor"]);
    tick(50);
    second.focus();
    keyOn(second, "Enter");
    expect(reached).toHaveLength(2);
    expect(keyNoteNow()).toMatchObject({ kind: "replaced", control: "Oshxona cheki" });
    done();
  });

  it("takes the bar and the mark away with the focus when the control it stood on leaves the page", async () => {
    vi.useFakeTimers();
    const { first, done } = afterAClose();
    const drawn = () => [
      document.querySelector("[data-testid=hand-meter]") !== null,
      document.documentElement.hasAttribute("data-keys-wait"),
    ];
    tick(300);
    keyTo("Tab", first);
    tick(2_000);
    expect(drawn()).toEqual([true, true]);
    // The order's card leaves the list with the focus on it: the focus is on nothing.
    const place = first.nextSibling;
    first.remove();
    await Promise.resolve();
    expect(drawn()).toEqual([false, false]);
    place?.before(first);
    done();
  });

  it("lets the note of a key held go once its control acts, or once the focus leaves it", () => {
    vi.useFakeTimers();
    const { box, first, done } = afterAClose();
    keyTo("Tab", first);
    keyOn(first, "Enter");
    expect(keyNoteNow()?.kind).toBe("chooseFirst");
    keyTo("Shift+Tab", box);
    expect(keyNoteNow()).toBeNull();
    keyOn(box, " ");
    expect(keyNoteNow()?.kind).toBe("restFirst");
    tick(HAND_PAUSE_MS);
    // The sound's switch, say: its Space acts, and what was said of it no longer holds.
    keyOn(box, " ");
    expect(keyNoteNow()).toBeNull();
    done();
  });

  it("never holds what is typed into a field", () => {
    vi.useFakeTimers();
    const { done } = afterAClose();
    const field = document.createElement("input");
    document.body.append(field);
    const typed: string[] = [];
    field.addEventListener("keydown", (e) => typed.push(e.key));
    field.focus();
    for (const key of ["a", "Enter", " "]) fireEvent.keyDown(field, { key });
    expect(typed).toEqual(["a", "Enter", " "]);
    field.remove();
    done();
  });

  afterEach(() => resetHandPauses());
});

describe("a press within the pause", () => {
  // The region changes at 0 with the pointer at (150, 150); where the hand is, and when it presses.
  it.each([
    {
      hand: "the pointer resting where it was, clicking on: each click starts the pause again",
      before: () => moveTo(150, 150),
      presses: [600, 1_200, 2_300],
      move: null,
      took: [0, 0, 1],
    },
    {
      hand: "the pointer that travelled there after the change: held only until the change's pause ends",
      before: () => moveTo(20, 20),
      presses: [600, 1_200, 1_800],
      move: { at: 300, x: 150, y: 150 },
      took: [0, 1, 2],
    },
  ])("$hand", ({ before, presses, move, took }) => {
    vi.useFakeTimers();
    before();
    const { seen, show, button } = mount(null);
    show("a");
    let now = 0;
    const taken: number[] = [];
    for (const at of presses) {
      if (move !== null && now < move.at && move.at <= at) {
        tick(move.at - now);
        now = move.at;
        moveTo(move.x, move.y);
      }
      tick(at - now);
      now = at;
      pressAt(button(), 150, 150);
      taken.push(seen.pressed);
    }
    expect(taken).toEqual(took);
  });

  it.each([
    { keys: "already moving as it changed: each Enter starts the pause again", first: -300, enters: [500, 1_300], took: [0, 0] },
    { keys: "begun after it changed: held only until its pause ends", first: 300, enters: [500, 1_100], took: [0, 1] },
  ])("from keys $keys", ({ first, enters, took }) => {
    vi.useFakeTimers();
    const { seen, show, button } = mount(null);
    let now = Math.min(first, 0);
    const at = (t: number) => {
      tick(t - now);
      now = t;
    };
    if (first < 0) fireEvent.keyDown(document.body, { key: "Tab" });
    at(0);
    show("a");
    if (first > 0) {
      at(first);
      fireEvent.keyDown(document.body, { key: "Tab" });
    }
    const taken: number[] = [];
    for (const t of enters) {
      at(t);
      enterOn(button());
      taken.push(seen.pressed);
    }
    expect(taken).toEqual(took);
  });

  it("holds to its end a press whose beginning it held, also when the pause ends on the way", () => {
    vi.useFakeTimers();
    moveTo(20, 20);
    const { seen, show, button } = mount(null);
    show("a");
    tick(HAND_PAUSE_MS - 10);
    fireEvent.pointerDown(button(), { clientX: 150, clientY: 150 });
    fireEvent.keyDown(button(), { key: " " });
    tick(20);
    fireEvent.click(button(), { detail: 1 });
    fireEvent.keyUp(button(), { key: " " });
    expect(seen.pressed).toBe(0);
    pressAt(button(), 150, 150);
    expect(seen.pressed).toBe(1);
  });

  it("keeps a region that asks for it paused while keys already moving as it came go on", () => {
    vi.useFakeTimers();
    const { seen, show } = mount(null, { ...ALWAYS, untilKeysRest: true });
    fireEvent.keyDown(document.body, { key: "Tab" });
    tick(200);
    show("a");
    // A Tab every 0.45 s until 1.15 s: the region waits a pause after the last.
    for (let at = 250; at <= 1_150; at += 450) {
      tick(450);
      fireEvent.keyDown(document.body, { key: "Tab" });
    }
    tick(HAND_PAUSE_MS - 1);
    expect(seen.ready).toBe(false);
    tick(1);
    expect(seen.ready).toBe(true);
  });

  it("tells the region of each press it held, and by what", () => {
    vi.useFakeTimers();
    const told = vi.fn();
    const { show, button } = mount(null, { ...ALWAYS, onHeld: told });
    show("a");
    pressAt(button(), 150, 150);
    enterOn(button());
    // Held on and on by a resting hand: it is the hand's repeated presses that hold it now.
    moveTo(150, 150);
    for (let at = 700; at <= 2_100; at += 700) {
      tick(700);
      pressAt(button(), 150, 150);
    }
    expect(told.mock.calls.map(([press]) => press as unknown)).toEqual([
      { byKey: false, cause: "change" },
      { byKey: true, cause: "change" },
      { byKey: false, cause: "change" },
      { byKey: false, cause: "repeats" },
      { byKey: false, cause: "repeats" },
    ]);
  });
});

describe("what the pause looks like", () => {
  it("marks the focused control of a paused region with a bar, and the whole page with one at its top", () => {
    vi.useFakeTimers();
    const { show, button } = mount(null);
    tabTo(button());
    show("a");
    expect(document.querySelector("[data-testid=hand-meter]")).not.toBeNull();
    tick(HAND_PAUSE_MS);
    expect(document.querySelector("[data-testid=hand-meter]")).toBeNull();
    pausePagePresses();
    const bar = () => document.querySelector<HTMLElement>("[data-testid=hand-page-meter] .hand-meter-fill");
    const fill = () => Number(/scaleX\(([\d.]+)\)/.exec(bar()?.style.transform ?? "")?.[1]);
    expect(fill()).toBe(0);
    // A resting hand's press starts the pause again: the bar runs on from where it is, it does not empty.
    tick(HAND_PAUSE_MS / 2);
    moveTo(150, 150);
    pressAt(button(), 150, 150);
    expect(fill()).toBeCloseTo(0.5);
    tick(HAND_PAUSE_MS);
    expect(bar()).toBeNull();
  });

  it("draws the bar on the control the next press would act on: the focused one once a key moved last, else the pointer's", () => {
    vi.useFakeTimers();
    const { show, button: first, field, region } = mount(null);
    const button = first();
    // Beside the button under the pointer, a second control, which Tab reaches.
    const other = document.createElement("button");
    region().append(other);
    vi.spyOn(button, "getBoundingClientRect").mockReturnValue(DOMRect.fromRect({ x: 100, y: 100, width: 80, height: 30 }));
    vi.spyOn(other, "getBoundingClientRect").mockReturnValue(DOMRect.fromRect({ x: 200, y: 100, width: 80, height: 30 }));
    // jsdom lays nothing out: what stands under the pointer is the button.
    document.elementFromPoint = () => button;
    const barAt = () => document.querySelector<HTMLElement>("[data-testid=hand-meter]")?.style.left;
    moveTo(120, 110);
    pressAt(field(), 120, 110);
    show("a");
    expect(barAt()).toBe("100px");
    fireEvent.keyDown(document.body, { key: "Tab", code: "Tab" });
    other.focus();
    expect(barAt()).toBe("200px");
    Reflect.deleteProperty(document, "elementFromPoint");
  });
});
