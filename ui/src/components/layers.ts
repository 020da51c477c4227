// The overlays that lie over the screen (dialogs, the new-order pop-up and the
// dialogs opened from it) and which of them is on top. Escape belongs to the top
// one alone, so a dialog under the pop-up keeps what was typed into it; the
// keyboard's focus stays in the top one that has the keyboard (layerFocus.ts says
// how it takes the keyboard and gives it back), and Tab goes round its stops, or
// the page's.

import { useEffect, useState, type RefObject } from "react";
import { isTab } from "../lib/hand";
import { useLatest } from "../lib/useLatest";
import type { HeldPress } from "../lib/handPause";
import { giveBack, keepFocusIn, openerNow, takeKeyboard, type KeyboardLayer, type Opener } from "./layerFocus";
import { stopAfter, tabStops } from "./tabStops";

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
  /** The overlay's own element, inside which the focus stays. */
  root: RefObject<HTMLElement | null>;
  /** Its Tab stops in order, when not its controls in the order of the page. */
  stops?: (root: HTMLElement) => HTMLElement[];
  /** What takes the focus as it takes the keyboard, when not its first stop (or a field it focused itself). */
  first?: (root: HTMLElement) => HTMLElement;
  /** It comes unbidden (the new-order pop-up): it takes the keyboard once keys already moving have rested. */
  unbidden?: boolean;
  /** Told of each key held while it waits for the keys already moving to rest (see unbidden). */
  onKeyHeld?: (press: HeldPress) => void;
  /** The order it was opened for: as it closes, its opener gets the focus back only while it still acts on it. */
  subject?: string | undefined;
}

interface OpenLayer {
  rank: number;
  opened: number;
  escape: () => unknown;
  options: { readonly current: LayerOptions };
  hasKeyboard: boolean;
}

const open = new Set<OpenLayer>();
let opened = 0;
let releaseFocus: (() => void) | null = null;

const above = (a: OpenLayer, b: OpenLayer) => a.rank > b.rank || (a.rank === b.rank && a.opened > b.opened);

const topLayer = () => [...open].reduce<OpenLayer | null>((top, layer) => (top === null || above(layer, top) ? layer : top), null);

function asKeyboardLayer(layer: OpenLayer | undefined): KeyboardLayer | null {
  const options = layer?.options.current;
  const root = options?.root.current;
  if (!options || !root) return null;
  return {
    root,
    stops: () => (options.stops ? options.stops(root) : (tabStops(root) as HTMLElement[])),
    // Its first Tab stop, as Tab's round among them starts: a disabled control is none.
    first: () => (options.first ? options.first(root) : ((tabStops(root)[0] as HTMLElement | undefined) ?? root)),
  };
}

/** The open overlays that have the keyboard, the top one first. */
const withKeyboard = () => [...open].filter((l) => l.hasKeyboard).sort((a, b) => (above(a, b) ? -1 : 1));

/** The top overlay that has the keyboard, inside which the focus stays; null when none has it. */
export function keyboardLayer(): KeyboardLayer | null {
  return asKeyboardLayer(withKeyboard()[0]);
}

function onKeyDown(e: KeyboardEvent): void {
  if (e.key !== "Escape") return;
  const top = topLayer();
  if (top === null) return;
  e.stopPropagation();
  top.escape();
}

/** The part of the page an overlay opens over: the overlay beneath that has the keyboard, or the page. */
const scopeBeneath = () => keyboardLayer()?.root ?? document.body;

/**
 * Keeps an overlay among the open ones while `active`: it takes the keyboard (see
 * LayerOptions.unbidden) and gives it back as it closes. Escape calls `onEscape` only while this
 * overlay is on top; an overlay that cannot close now (busy, or not taking input yet) still
 * takes the key, so it never reaches the one below.
 */
export function useLayer(name: LayerName, onEscape: () => void, active: boolean, options: LayerOptions): void {
  const latest = useLatest(onEscape);
  const latestOptions = useLatest(options);
  const { rank } = LAYERS[name];
  const unbidden = options.unbidden ?? false;
  // Where the focus was as the overlay was first drawn, before anything inside it took it.
  const [drawnOver] = useState<Opener | null>(() =>
    active && !unbidden && typeof document !== "undefined" ? openerNow(scopeBeneath()) : null,
  );

  useEffect(() => {
    if (!active) return;
    // Until it has the keyboard it takes Escape and does nothing with it.
    const layer: OpenLayer = {
      rank,
      opened: ++opened,
      escape: () => layer.hasKeyboard && latest.current(),
      options: latestOptions,
      hasKeyboard: false,
    };
    if (open.size === 0) {
      tabRoundThePage();
      document.addEventListener("keydown", onKeyDown);
      releaseFocus = keepFocusIn(keyboardLayer);
    }
    let opener: Opener | null = drawnOver;
    const onKeyHeld = (press: HeldPress) => latestOptions.current.onKeyHeld?.(press);
    const cancel = takeKeyboard(unbidden, onKeyHeld, () => {
      if (unbidden) opener = openerNow(scopeBeneath());
      open.add(layer);
      layer.hasKeyboard = true;
      const own = asKeyboardLayer(layer);
      if (own && !own.root.contains(document.activeElement)) own.first().focus();
    });
    open.add(layer);
    return () => {
      cancel();
      open.delete(layer);
      if (open.size === 0) {
        document.removeEventListener("keydown", onKeyDown);
        releaseFocus?.();
        releaseFocus = null;
      }
      // Come unbidden and gone before it took the keyboard: the focus is still where it was beneath.
      if (unbidden && !layer.hasKeyboard) opener = openerNow(scopeBeneath());
      giveBack({ opener, unbidden, hadKeyboard: layer.hasKeyboard, subject: layer.options.current.subject, beneath: keyboardLayer });
    };
  }, [rank, active, latest, latestOptions, unbidden, drawnOver]);
}

/**
 * Puts the focus on the first focus of the overlay whose element is `root`, while it has the
 * keyboard and no other overlay that has it lies over it.
 */
export function focusFirstOf(root: HTMLElement | null): void {
  const layer = keyboardLayer();
  if (root !== null && layer?.root === root) layer.first().focus();
}

/**
 * Tab goes round: in the overlay that has the keyboard among its own stops, and on the page from
 * its last stop to its first (Shift+Tab the other way): in the desk's window there is nothing
 * beyond the page, and a Tab past its end left the focus nowhere to be seen. On the page between
 * its ends Tab is the browser's own.
 */
function onTab(e: KeyboardEvent): void {
  if (!isTab(e) || e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey) return;
  const layer = keyboardLayer();
  const stops: readonly Element[] = layer ? layer.stops() : tabStops(document.body);
  const at = document.activeElement === null ? -1 : stops.indexOf(document.activeElement);
  if (layer === null && (stops.length === 0 || at !== (e.shiftKey ? 0 : stops.length - 1))) return;
  e.preventDefault();
  if (stops.length === 0) layer?.root.focus();
  else (stopAfter(stops, at, e.shiftKey) as HTMLElement | undefined)?.focus();
}

let roundingTab = false;

/** Starts taking Tab round, once: at the start, and as the first overlay opens. */
export function tabRoundThePage(): void {
  if (roundingTab || typeof document === "undefined") return;
  roundingTab = true;
  document.addEventListener("keydown", onTab);
}
