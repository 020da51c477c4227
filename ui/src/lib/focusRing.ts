// Which kind of input moved the focus last, written on the page's root element
// for the focus ring. The engine's own guess (:focus-visible) can miss a focus
// that a script moved on a key once the mouse had been used, as Tab does in the
// new-order pop-up; the style sheet asks this mark as well.

const MODIFIERS = new Set(["Alt", "AltGraph", "Control", "Meta", "Shift", "CapsLock"]);

export const FOCUS_BY = "focusBy";

/** Keeps `data-focus-by` on the root element: "keyboard" after a key, "pointer" after a press. */
export function installFocusRing(doc: Document = document): void {
  const root = doc.documentElement;
  const mark = (by: "keyboard" | "pointer") => {
    if (root.dataset[FOCUS_BY] !== by) root.dataset[FOCUS_BY] = by;
  };
  // Caught on the way down, before any handler moves the focus on the key.
  doc.addEventListener(
    "keydown",
    (e) => {
      if (!MODIFIERS.has(e.key)) mark("keyboard");
    },
    true,
  );
  doc.addEventListener("pointerdown", () => mark("pointer"), true);
}
