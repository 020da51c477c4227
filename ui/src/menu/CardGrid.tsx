// The menu's card grid, drawn a row at a time: only the rows in view (and one beyond each
// edge, so that scrolling never shows a gap) are in the page, and the row holding the focus with
// the rows either side of it: Tab always finds the next card, even before the page has heard of
// the scroll the last Tab made (on a busy machine a frame, and with it the scroll, can come only
// after several keys). A card that scrolls far out of view leaves it, and with it its photo,
// unless it holds the focus. The columns are
// those the grid would lay out by itself (as many 260 px columns as fit, sharing the width), so
// a windowed grid looks as the whole one did.

import { useVirtualizer } from "@tanstack/react-virtual";
import { useCallback, useLayoutEffect, useRef, useState, type FocusEvent, type ReactNode } from "react";
import { rowsKeeping } from "../lib/drawnRows";

const MIN_CARD_WIDTH = 260;
const GAP = 16;
// A card is its 4:3 photo over about 230 px of text and buttons: the first guess for the
// height of a row not drawn yet.
const CARD_TEXT_HEIGHT = 230;
const OVERSCAN_ROWS = 1;

export function columnsFor(width: number): number {
  return Math.max(1, Math.floor((width + GAP) / (MIN_CARD_WIDTH + GAP)));
}

/** The nearest ancestor that scrolls, or the page's own scrolling element. */
function scrollingAncestor(el: HTMLElement): HTMLElement {
  for (let node = el.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

export interface CardGridProps<T> {
  items: readonly T[];
  keyOf: (item: T) => string;
  render: (item: T) => ReactNode;
  testId?: string;
}

export function CardGrid<T>({ items, keyOf, render, testId }: CardGridProps<T>) {
  const grid = useRef<HTMLDivElement>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [width, setWidth] = useState(0);
  // Where the grid starts within what its scroller scrolls.
  const [offset, setOffset] = useState(0);
  // The row holding the focus (null: the focus is elsewhere).
  const [focusRow, setFocusRow] = useState<number | null>(null);
  const focusCame = (e: FocusEvent<HTMLDivElement>) => {
    const row = (e.target as Element).closest<HTMLElement>("[data-index]");
    setFocusRow(row ? Number(row.dataset["index"]) : null);
  };
  const focusLeft = (e: FocusEvent<HTMLDivElement>) => {
    if (!(e.relatedTarget instanceof Node && e.currentTarget.contains(e.relatedTarget))) setFocusRow(null);
  };

  const place = useCallback(() => {
    const el = grid.current;
    if (!el) return;
    const outer = scrollingAncestor(el);
    setScroller((s) => (s === outer ? s : outer));
    setWidth(el.clientWidth);
    const top = el.getBoundingClientRect().top - outer.getBoundingClientRect().top + outer.scrollTop;
    setOffset((o) => (Math.abs(o - top) < 1 ? o : top));
  }, []);

  // What stands above the grid (the counters, the selection's bar) may change on any render.
  useLayoutEffect(place);
  useLayoutEffect(() => {
    if (typeof ResizeObserver !== "function" || !grid.current) return;
    const observer = new ResizeObserver(place);
    observer.observe(grid.current);
    return () => observer.disconnect();
  }, [place]);

  const columns = columnsFor(width);
  const cardWidth = (width - GAP * (columns - 1)) / columns;
  const rowEstimate = Math.round(Math.max(cardWidth, MIN_CARD_WIDTH) * 0.75) + CARD_TEXT_HEIGHT + GAP;
  const rows = Math.ceil(items.length / columns);
  // The virtualizer's functions change as it measures; nothing of it is memoized here.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: rows,
    getScrollElement: () => scroller,
    estimateSize: () => rowEstimate,
    overscan: OVERSCAN_ROWS,
    scrollMargin: offset,
    getItemKey: (row) => keyOf(items[row * columns]!),
    rangeExtractor: (range) => rowsKeeping(range, focusRow === null ? [] : [focusRow - 1, focusRow, focusRow + 1]),
  });

  // The last row's gap below it is not part of the grid.
  const height = Math.max(0, virtualizer.getTotalSize() - GAP);
  return (
    <div
      ref={grid}
      className="relative"
      style={{ height }}
      data-testid={testId}
      data-columns={columns}
      onFocus={focusCame}
      onBlur={focusLeft}
    >
      {virtualizer.getVirtualItems().map((row) => (
        <div
          key={row.key}
          ref={virtualizer.measureElement}
          data-index={row.index}
          className="absolute top-0 left-0 grid w-full gap-4 pb-4"
          style={{
            gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
            transform: `translateY(${row.start - virtualizer.options.scrollMargin}px)`,
          }}
        >
          {items.slice(row.index * columns, (row.index + 1) * columns).map(render)}
        </div>
      ))}
    </div>
  );
}
