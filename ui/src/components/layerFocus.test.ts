import { afterEach, describe, expect, it, vi } from "vitest";
import { tick } from "../test/act";
import { buttons, keyOn, tabTo } from "../test/afterAClose";
import { HAND_PAUSE_MS } from "../lib/handPause";
import { keyNoteNow } from "../lib/keyNote";
import { FOCUS_LANDING } from "./focusLanding";
import { giveBack, openerNow } from "./layerFocus";

describe("the pop-up's close", () => {
  afterEach(() => document.body.replaceChildren());

  // On a busy machine the landing of the focus takes a moment; the page takes presses again only
  // once the keys' guard no longer counts a key as pressed before the page could be seen, so a
  // hand that waits for the page and then moves onto a control has chosen it.
  it.each([0, 30, 200])("lets the page take presses only once a key chooses again, the landing taking %i ms", async (landingMs) => {
    vi.useFakeTimers();
    const part = document.createElement("div");
    part.setAttribute(FOCUS_LANDING, "");
    const [box, ready] = buttons("Chop etish", "Tayyor");
    part.append(box, ready);
    document.body.append(part);
    box.focus();
    const opener = openerNow(document.body);
    part.addEventListener("focusin", () => vi.advanceTimersByTime(landingMs), { once: true });
    giveBack({ opener, unbidden: true, hadKeyboard: true, beneath: () => null });
    await Promise.resolve();
    expect(document.activeElement).toBe(part);
    let waited = 0;
    while (document.body.getAttribute("aria-disabled") === "true" && waited < 5_000) {
      tick(10);
      waited += 10;
    }
    tabTo(ready);
    tick(HAND_PAUSE_MS);
    keyOn(ready, "Enter");
    expect(keyNoteNow(), "a rested Enter on the control the hand moved onto is not held").toBeNull();
  });
});
