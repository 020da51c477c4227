// The new-order pop-up's Tab stops, in a fixed order whatever the queue: the actions first
// (accept is always the first stop), then the order's content when it scrolls, then the way
// along the queue, which ← and → walk as well.

/** The pop-up's parts that hold Tab stops, in the order Tab visits them. */
export const POPUP_STOPS = { actions: "actions", content: "content", queue: "queue" } as const;

const STOP_ORDER = [
  `[data-popup-stops=${POPUP_STOPS.actions}] button:not(:disabled)`,
  `[data-popup-stops=${POPUP_STOPS.content}]`,
  `[data-popup-stops=${POPUP_STOPS.queue}] button:not(:disabled)`,
];

const scrolls = (e: HTMLElement) => e.scrollHeight > e.clientHeight + 1;

/** The pop-up's Tab stops in their order; the content only when there is more of it than shows. */
export function popupStops(box: HTMLElement): HTMLElement[] {
  return STOP_ORDER.flatMap((css) => Array.from(box.querySelectorAll<HTMLElement>(css))).filter(
    (e) => e.dataset["popupStops"] !== POPUP_STOPS.content || scrolls(e),
  );
}
