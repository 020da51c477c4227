// When the session's time is up the desk asks the platform at once, which ends
// the session there and then (its answer to an ended session signs the desk
// out), rather than showing "0 daq" beside a live connection until the next
// synchronisation happens to ask.

import { useEffect } from "react";
import { useBoard } from "../board/BoardProvider";

/** How long after the session's end the desk asks: a moment for the two clocks to disagree. */
export const ASK_AFTER_END_MS = 1_000;

export function useSessionEnd(expiresAt: string | null | undefined): void {
  const { refresh } = useBoard();
  useEffect(() => {
    const end = expiresAt ? new Date(expiresAt).getTime() : Number.NaN;
    if (Number.isNaN(end)) return;
    // Timers hold at most about 24 days; a session ends long before that.
    const timer = setTimeout(refresh, Math.min(Math.max(0, end - Date.now()) + ASK_AFTER_END_MS, 2 ** 31 - 1));
    return () => clearTimeout(timer);
  }, [expiresAt, refresh]);
}
