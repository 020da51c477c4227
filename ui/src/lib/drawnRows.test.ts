import { describe, expect, it } from "vitest";
import { rowsKeeping } from "./drawnRows";

// Rows 10 to 14 in view of 100, one row drawn beyond each edge: 9 to 15.
const range = { startIndex: 10, endIndex: 14, overscan: 1, count: 100 };

describe("the rows a windowed list draws", () => {
  it.each([
    { keep: [], rows: [9, 10, 11, 12, 13, 14, 15] },
    { keep: [12], rows: [9, 10, 11, 12, 13, 14, 15] },
    { keep: [40, 39, 41], rows: [9, 10, 11, 12, 13, 14, 15, 39, 40, 41] },
    { keep: [2, 2], rows: [2, 9, 10, 11, 12, 13, 14, 15] },
    { keep: [-1, 0, 100], rows: [0, 9, 10, 11, 12, 13, 14, 15] },
  ])("keeping $keep: $rows, each once, in order, none outside the list", ({ keep, rows }) => {
    expect(rowsKeeping(range, keep)).toEqual(rows);
  });
});
