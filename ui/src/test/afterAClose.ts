// The page after something that had the keyboard closed over it, for the tests of the key guard:
// its controls, the pop-ups that come and go over it (through the page's own landing of the
// focus), and the hand's keys on it.
import { fireEvent } from "@testing-library/react";
import { vi } from "vitest";
import { FOCUS_LANDING, landNear } from "../components/focusLanding";
import { openerNow } from "../components/layerFocus";
import { endKeyGuard, pausePagePresses } from "../lib/handPause";
import { keyNoteNow, subscribeKeyNote } from "../lib/keyNote";
import { WORK_STOP } from "../lib/workFocus";

/** Keys pressed on `element` and let go, as a hand does. */
export function keyOn(element: Element, key: string) {
  // A button's click follows Enter, unless the key was kept.
  if (fireEvent.keyDown(element, { key }) && key === "Enter" && element instanceof HTMLButtonElement)
    fireEvent.click(element, { detail: 0 });
  fireEvent.keyUp(element, { key });
}

/** Buttons named as given, one for each name. */
export function buttons<const Names extends readonly string[]>(...names: Names) {
  return names.map((name) => {
    const b = document.createElement("button");
    b.textContent = name;
    return b;
  }) as { [K in keyof Names]: HTMLButtonElement };
}

/** The keys that move the focus, as the tests name them. */
export type MoveKey = "Tab" | "Shift+Tab" | "ArrowDown";

/**
 * `key` pressed on what has the focus. Where the page moves the focus on it itself (the landing
 * does), it goes there; else, as the browser's own key would, to `to` while the key is down (null:
 * it stays).
 */
export function keyTo(key: MoveKey, to: HTMLElement | null) {
  const from = document.activeElement ?? document.body;
  const init = key === "ArrowDown" ? { key, code: key } : { key: "Tab", code: "Tab", shiftKey: key === "Shift+Tab" };
  if (fireEvent.keyDown(from, init)) to?.focus();
  fireEvent.keyUp(from, init);
}

/** Tab (or Shift+Tab) to `to`, as the browser's Tab takes the focus there. */
export const tabTo = (to: HTMLElement, backwards = false) => keyTo(backwards ? "Shift+Tab" : "Tab", to);

/**
 * The page after a close: a checkbox (where the work is, and the cashier was before: chosen), Tayyor
 * and Oshxona cheki, in that order, in a part of the page the focus lands on; what each Enter and
 * Space reached, and the notes said of the keys the guard held (told). `close` is a pop-up that
 * comes over wherever the focus is and goes again; with `pagePause`, as the new-order pop-up does:
 * the page holds the pointer's presses for the pause too.
 */
export function afterAClose({ pagePause = false } = {}) {
  const landing = document.createElement("div");
  landing.setAttribute(FOCUS_LANDING, "");
  const box = document.createElement("input");
  box.type = "checkbox";
  box.setAttribute("aria-label", "Chop etish oynasi");
  box.setAttribute(WORK_STOP, "");
  const [first, second] = buttons("Tayyor", "Oshxona cheki");
  landing.append(box, first, second);
  document.body.append(landing);
  const reached: string[] = [];
  // Whatever control stands there, also one the page put in place of another.
  landing.addEventListener(
    "keydown",
    (e) => e.target !== landing && reached.push(`${e.key} ${(e.target as Element).textContent || "box"}`),
  );
  const pressed: number[] = [];
  landing.addEventListener("pointerdown", () => pressed.push(Date.now()));
  // Each note said of a key the guard held, as the status bar shows it.
  const told = vi.fn();
  const stopTelling = subscribeKeyNote(() => {
    const note = keyNoteNow();
    if (note?.kind === "restFirst" || note?.kind === "chooseFirst") told(note);
  });
  const close = () => {
    // It takes the keyboard from where the focus is, and gives it back as it goes.
    const opener = openerNow(document.body);
    endKeyGuard();
    if (pagePause) pausePagePresses();
    landNear(opener);
  };
  // The cashier is on the checkbox, by a key of their own.
  tabTo(box);
  close();
  const done = () => {
    stopTelling();
    landing.remove();
  };
  return { landing, box, first, second, reached, pressed, told, close, done };
}
