// A laid-out page for jsdom, which lays nothing out: every element reports the same size, as a
// window of `width` × `height` whose rows are `rowHeight` tall would. The menu's card grid
// draws only the rows in view and needs sizes to know which those are.

import { vi } from "vitest";

export interface Layout {
  width?: number;
  height?: number;
  rowHeight?: number;
}

/** Sizes for every element until `vi.restoreAllMocks()`. */
export function installLayout({ width = 1100, height = 800, rowHeight = 400 }: Layout = {}): void {
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(width);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(height);
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(rowHeight);
}
