// The updater card's rules, apart from its components.

import type { Order, UpdateProgress } from "../ipc";
import { countWaiting } from "../lib/orderRules";

/** The period of the repeated check: six hours. */
export const CHECK_PERIOD_MS = 21_600_000;

/** "50%", or "" while the download's size is unknown. */
export function progressPercent(progress: UpdateProgress | null): string {
  if (!progress || !progress.total) return "";
  return `${Math.min(100, Math.round((progress.downloaded / progress.total) * 100))}%`;
}

/** The whole package has arrived (its signature is being checked). */
export function downloadComplete(progress: UpdateProgress | null): boolean {
  return !!progress && !!progress.total && progress.downloaded >= progress.total;
}

/** Whether any order of the board waits for the restaurant's answer; none while it is not loaded. */
export function anyOrderWaits(orders: readonly Pick<Order, "status">[] | null): boolean {
  return countWaiting(orders) > 0;
}
