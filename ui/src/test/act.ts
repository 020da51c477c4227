// The waits the tests use to let React apply what a command's answer, an event
// or a timer changed.

import { act, fireEvent } from "@testing-library/react";
import { vi } from "vitest";

/** Lets settled answers reach the components. */
export const flush = () => act(async () => {});

/** Runs `change` (settling a held answer, say) and lets what follows from it reach the components. */
export function settle(change: () => unknown): Promise<void> {
  return act(async () => {
    change();
    await Promise.resolve();
  });
}

/** Moves the fake clock on, running the timers and the answers they lead to. */
export const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

/** Moves the fake clock on, running only the timers that fall due. */
export function tick(ms: number): void {
  act(() => {
    vi.advanceTimersByTime(ms);
  });
}

/** A click of the mouse: the pointer goes down on the element first, as the page sees a hand's click. */
export function mouseClick(element: Element): void {
  fireEvent.pointerDown(element);
  fireEvent.click(element, { detail: 1 });
}
