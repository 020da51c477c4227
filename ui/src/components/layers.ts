// The overlays that lie over the screen (dialogs, the new-order pop-up and the
// dialogs opened from it) and which of them is on top. Escape belongs to the top
// one alone, so a dialog under the pop-up keeps what was typed into it.

import { useEffect } from "react";
import { useLatest } from "../lib/useLatest";

/**
 * How high an overlay lies; a higher one is over every lower one whatever
 * opened first, and among equals the one opened last is on top. The class is
 * the overlay's z-index.
 */
export const LAYERS = {
  dialog: { rank: 0, className: "z-50" },
  popup: { rank: 1, className: "z-[55]" },
  overPopup: { rank: 2, className: "z-[57]" },
} as const;

export type LayerName = keyof typeof LAYERS;

interface OpenLayer {
  rank: number;
  opened: number;
  escape: () => void;
}

const open = new Set<OpenLayer>();
let opened = 0;

function topLayer(): OpenLayer | null {
  let top: OpenLayer | null = null;
  for (const layer of open) {
    if (top === null || layer.rank > top.rank || (layer.rank === top.rank && layer.opened > top.opened)) top = layer;
  }
  return top;
}

function onKeyDown(e: KeyboardEvent): void {
  if (e.key !== "Escape") return;
  const top = topLayer();
  if (top === null) return;
  e.stopPropagation();
  top.escape();
}

/**
 * Keeps an overlay among the open ones while `active`. Escape calls `onEscape`
 * only while this overlay is on top; an overlay that cannot close now (busy, or
 * not taking input yet) still takes the key, so it never reaches the one below.
 */
export function useLayer(name: LayerName, onEscape: () => void, active = true): void {
  const latest = useLatest(onEscape);
  const { rank } = LAYERS[name];
  useEffect(() => {
    if (!active) return;
    const layer: OpenLayer = { rank, opened: ++opened, escape: () => latest.current() };
    if (open.size === 0) document.addEventListener("keydown", onKeyDown);
    open.add(layer);
    return () => {
      open.delete(layer);
      if (open.size === 0) document.removeEventListener("keydown", onKeyDown);
    };
  }, [rank, active, latest]);
}
