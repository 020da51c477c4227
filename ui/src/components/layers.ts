// The overlays that lie over the screen (dialogs, the new-order pop-up and the
// dialogs opened from it) and which of them is on top. Escape belongs to the top
// one alone, so a dialog under the pop-up keeps what was typed into it; the
// keyboard's focus stays in the top one that takes keys (layerFocus.ts).

import { useEffect, type RefObject } from "react";
import { useLatest } from "../lib/useLatest";
import { holdFocus } from "./layerFocus";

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

export interface LayerOptions {
  /** The overlay's own element, inside which the focus stays; without it the overlay keeps the focus itself. */
  root?: RefObject<HTMLElement | null>;
  /** Whether it takes the keyboard yet; until it does, keys go to the overlay beneath it. */
  holdsKeys?: () => boolean;
}

interface OpenLayer {
  rank: number;
  opened: number;
  escape: () => void;
  options: { readonly current: LayerOptions };
}

const open = new Set<OpenLayer>();
let opened = 0;
let releaseFocus: (() => void) | null = null;

const above = (a: OpenLayer, b: OpenLayer) => a.rank > b.rank || (a.rank === b.rank && a.opened > b.opened);

function topLayer(): OpenLayer | null {
  let top: OpenLayer | null = null;
  for (const layer of open) {
    if (top === null || above(layer, top)) top = layer;
  }
  return top;
}

/**
 * The element of the top overlay that takes keys, inside which the focus stays; null when no
 * overlay is open or that overlay keeps the focus itself.
 */
export function keyboardLayer(): HTMLElement | null {
  const taking = [...open].filter((l) => l.options.current.holdsKeys?.() ?? true).sort((a, b) => (above(a, b) ? -1 : 1));
  return taking[0]?.options.current.root?.current ?? null;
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
export function useLayer(name: LayerName, onEscape: () => void, active = true, options: LayerOptions = {}): void {
  const latest = useLatest(onEscape);
  const latestOptions = useLatest(options);
  const { rank } = LAYERS[name];
  useEffect(() => {
    if (!active) return;
    const layer: OpenLayer = { rank, opened: ++opened, escape: () => latest.current(), options: latestOptions };
    if (open.size === 0) {
      document.addEventListener("keydown", onKeyDown);
      releaseFocus = holdFocus(keyboardLayer);
    }
    open.add(layer);
    return () => {
      open.delete(layer);
      if (open.size === 0) {
        document.removeEventListener("keydown", onKeyDown);
        releaseFocus?.();
        releaseFocus = null;
      }
    };
  }, [rank, active, latest, latestOptions]);
}
