// What a windowed list draws: the rows near the view, as the virtualizer finds them, and some it
// must keep drawn wherever they are (the selected card, the one holding the focus and its
// neighbours), so that the focus never falls out of the page and a key always finds the next one.

import { defaultRangeExtractor, type Range } from "@tanstack/react-virtual";

/** The rows to draw for `range`: those the virtualizer would, and those of `keep` within the list, in order. */
export function rowsKeeping(range: Range, keep: readonly number[]): number[] {
  const rows = new Set(defaultRangeExtractor(range));
  for (const row of keep) if (row >= 0 && row < range.count) rows.add(row);
  return [...rows].sort((a, b) => a - b);
}
