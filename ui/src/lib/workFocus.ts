// Where the work is on the screen shown: the order list's card that Tab stops
// at, or the first of the dashboard's open orders. The focus goes there when
// what had it has gone, so the next Tab goes on from the orders rather than
// from the top of the page.

/** The attribute that marks the one element where the work on the screen is. */
export const WORK_STOP = "data-work-stop";

/** Where the work is on the screen shown; null when it has no such place. */
export function workStop(doc: Document = document): HTMLElement | null {
  return doc.querySelector<HTMLElement>(`[${WORK_STOP}]`);
}

/** Puts the focus where the work is; false when the screen has no such place. */
export function focusWork(doc: Document = document): boolean {
  const stop = workStop(doc);
  if (!stop) return false;
  stop.focus({ preventScroll: true });
  return true;
}
