import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach, vi } from "vitest";
import type * as Tabbable from "tabbable";
import { installTexts } from "../i18n/translate";
import { resetLayerFocus } from "../components/layerFocus";
import { resetHandPauses } from "../lib/handPause";
import { forgetKeyNote } from "../lib/keyNote";
import { TEXTS } from "../texts";

installTexts(TEXTS);

// jsdom lays nothing out, so an element reports no box and Tab would stop nowhere. Here every
// element drawn reports one, as in a browser: what Tab stops at is what the page shows.
function drawn(element: Element): boolean {
  for (let at: Element | null = element; at !== null; at = at.parentElement) {
    if (!at.isConnected || getComputedStyle(at).display === "none") return false;
  }
  return true;
}
Element.prototype.getClientRects = function (this: Element) {
  return (drawn(this) ? [new DOMRect(0, 0, 10, 10)] : []) as unknown as DOMRectList;
};

// jsdom's selector engine answers a list of selectors group by group rather than in the page's
// order, so the Tab stops come back shuffled; the page uses no positive tabindex, so its stops
// are in the page's order.
vi.mock("tabbable", async (actual) => {
  const real = await actual<typeof Tabbable>();
  const inPageOrder = (a: Element, b: Element) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1);
  return { ...real, tabbable: (...args: Parameters<typeof real.tabbable>) => real.tabbable(...args).sort(inPageOrder) };
});

afterEach(() => {
  cleanup();
  resetLayerFocus();
  resetHandPauses();
  forgetKeyNote();
  vi.useRealTimers();
  Reflect.deleteProperty(window, "__TAVRENA_INTERNALS__");
  delete document.documentElement.dataset.appInfo;
});
