// The name by which the status bar's note calls a control: its accessible name, as a screen
// reader says it and a cashier reads it on the screen (a checkbox by its label), cut short at a
// word. A control that reads as a whole record (an order's card or row, named by all it shows)
// marks the part that names it for the note (NOTE_NAME: the order's number). What is no control (a
// part of the page, the page itself) is named by nothing: its run-together text would name nothing
// a cashier could find.

import { CONTROL } from "./hand";

/** Marks, within a control that reads as a whole record, the part the note calls it by. */
export const NOTE_NAME = "data-note-name";

/** The longest name a note gives; a longer one is cut at a word. */
const LONGEST = 32;

const plain = (text: string | null | undefined) => (text ?? "").replace(/\s+/g, " ").trim();

/** The text of `element` as its accessible name takes it: what is hidden from assistive technology left out. */
function textOf(element: Element): string {
  const parts: string[] = [];
  const walk = (node: Node) => {
    if (node instanceof Element && (node.getAttribute("aria-hidden") === "true" || node instanceof HTMLInputElement)) return;
    if (node.nodeType === Node.TEXT_NODE) parts.push(node.textContent ?? "");
    // Blocks and cells read apart, as the screen draws them apart.
    else
      for (const child of node.childNodes) {
        walk(child);
        if (child instanceof Element) parts.push(" ");
      }
  };
  walk(element);
  return plain(parts.join(""));
}

function accessibleName(element: Element): string {
  const by = element.getAttribute("aria-labelledby");
  if (by) {
    const named = by
      .split(/\s+/)
      .map((id) => element.ownerDocument.getElementById(id))
      .filter((e): e is HTMLElement => e !== null)
      .map(textOf)
      .join(" ");
    if (plain(named) !== "") return plain(named);
  }
  const label = plain(element.getAttribute("aria-label"));
  if (label !== "") return label;
  if (element instanceof HTMLInputElement || element instanceof HTMLSelectElement || element instanceof HTMLTextAreaElement) {
    const labels = plain([...(element.labels ?? [])].map(textOf).join(" "));
    return labels !== "" ? labels : plain(element.getAttribute("title") ?? element.getAttribute("placeholder"));
  }
  const text = textOf(element);
  return text !== "" ? text : plain(element.getAttribute("title"));
}

/** Cut at the last word that fits, with an ellipsis. */
function cut(name: string): string {
  if (name.length <= LONGEST) return name;
  const head = name.slice(0, LONGEST - 1);
  const space = head.lastIndexOf(" ");
  return `${(space > LONGEST / 2 ? head.slice(0, space) : head).trimEnd()}…`;
}

/** The name a note gives `element`: null when it is no control or has no name. */
export function nameForNote(element: Element | null): string | null {
  if (element === null || !element.matches(CONTROL)) return null;
  const marked = element.querySelector(`[${NOTE_NAME}]`);
  const name = marked === null ? accessibleName(element) : textOf(marked);
  return name === "" ? null : cut(name);
}
