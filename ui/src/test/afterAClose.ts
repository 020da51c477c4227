// The page after something that had the keyboard closed over it, for the tests of the keys after
// a close: its controls, the close itself, and the hand's keys on it.
import { fireEvent } from "@testing-library/react";
import { vi } from "vitest";
import { FOCUS_LANDED, guardKeysAfterClose, pausePagePresses } from "../lib/handPause";

/** Keys pressed on `element` and let go, as a hand does. */
export function keyOn(element: Element, key: string) {
  // A button's click follows Enter, unless the key was kept.
  if (fireEvent.keyDown(element, { key }) && key === "Enter" && element instanceof HTMLButtonElement)
    fireEvent.click(element, { detail: 0 });
  fireEvent.keyUp(element, { key });
}

/** A key pressed on what has the focus, which moves the focus (`to`) while it is down, as a browser's Tab does. */
export function tabTo(to: HTMLElement, shiftKey = false) {
  const from = document.activeElement ?? document.body;
  if (fireEvent.keyDown(from, { key: "Tab", code: "Tab", shiftKey })) to.focus();
  fireEvent.keyUp(from, { key: "Tab", code: "Tab", shiftKey });
}

/**
 * The page after a close: a checkbox (the focus was on it before: seen), Tayyor and Oshxona cheki,
 * in that order, with the focus landed on the part of the page they lie in; what each Enter and
 * Space reached, and the keys held (told). With `pagePause`, the pop-up's close: the page holds
 * the pointer's presses for the pause too.
 */
export function afterAClose({ pagePause = false } = {}) {
  const landing = document.createElement("div");
  landing.tabIndex = -1;
  const box = document.createElement("input");
  box.type = "checkbox";
  box.setAttribute("aria-label", "Chop etish oynasi");
  const [first, second] = ["Tayyor", "Oshxona cheki"].map((name) => {
    const b = document.createElement("button");
    b.textContent = name;
    return b;
  }) as [HTMLButtonElement, HTMLButtonElement];
  landing.append(box, first, second);
  document.body.append(landing);
  const reached: string[] = [];
  for (const c of [box, first, second] as HTMLElement[])
    c.addEventListener("keydown", (e) => reached.push(`${e.key} ${c.textContent || "box"}`));
  const pressed: number[] = [];
  landing.addEventListener("pointerdown", () => pressed.push(Date.now()));
  const told = vi.fn();
  /** The close, again: the focus was on the box, and lands beside it. */
  const close = () => {
    landing.removeAttribute(FOCUS_LANDED);
    box.focus();
    if (pagePause) pausePagePresses();
    landing.setAttribute(FOCUS_LANDED, "");
    landing.focus();
    guardKeysAfterClose(told, box);
  };
  close();
  return { landing, box, first, second, reached, pressed, told, close, done: () => landing.remove() };
}
