// What the scenarios do with a page: find by test id, read the commands the
// page invoked, emit a native event, change a command's script.

import type { Locator, Page } from "playwright-core";
import type { CommandName, EventName, EventPayload } from "../src/ipc";
import type { Script } from "./bridge";

export const byTestId = (p: Page, id: string) => p.getByTestId(id);

/** The arguments of every call of `cmd`, in order. */
export const calls = (p: Page, cmd: CommandName) =>
  p.evaluate((c) => window.__e2e.calls.filter((x) => x.cmd === c).map((x) => x.args), cmd);

export const emit = <E extends EventName>(p: Page, event: E, payload: EventPayload<E>) =>
  p.evaluate(([e, v]) => window.__e2e.emit(e, v), [event, payload] as const);

export const script = <N extends CommandName>(p: Page, cmd: N, answer: Script<N>) =>
  p.evaluate(([c, a]) => window.__e2e.script(c, a), [cmd, answer] as const);

/**
 * What marks a part of the page in the hand's pause, which holds a press: whatever has just come
 * under the hand or taken the keyboard, the body while the whole page waits. An element lies in
 * the pause when it, or a part around it, carries the mark.
 */
const IN_PAUSE = '[aria-disabled="true"]';

/**
 * Puts the focus on `target` as the cashier's own move would, where a scenario reaches a control
 * without walking the stops to it: with a key of theirs that moves nothing else (Shift). A focus
 * the page moves by itself chooses nothing, and its control takes no key.
 */
export const focusByHand = (target: Locator) =>
  target.evaluate((element) => {
    const shift = (type: string) =>
      (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent(type, { key: "Shift", bubbles: true }));
    shift("keydown");
    (element as HTMLElement).focus();
    shift("keyup");
  });

/** Waits, as a person does, until the page as a whole takes presses again. */
export const pageTakesPresses = (p: Page) => p.waitForFunction((mark) => document.body.closest(mark) === null, IN_PAUSE);

/**
 * What the page's root element carries while keys wait for the hand to rest (those that took the
 * focus on from where it landed after the pop-up, or those already moving as the pop-up came): an
 * Enter then acts on nothing, and the focused control shows the rest's bar.
 */
const KEYS_WAIT = "data-keys-wait";

/**
 * Waits, as a person does, until a control has the focus and takes keys: it lies in no part of
 * the page in the hand's pause, and no keys wait for the hand to rest.
 */
export const focusTakesKeys = (p: Page) =>
  p.waitForFunction(
    ([mark, keysWait]) => {
      const active = document.activeElement;
      return (
        active !== null && active !== document.body && active.closest(mark) === null && !document.documentElement.hasAttribute(keysWait)
      );
    },
    [IN_PAUSE, KEYS_WAIT] as const,
  );
