import { useEffect, useState } from "react";

/**
 * True once `on` has held for `forMs` without a break; false again the moment
 * it drops, and the wait starts over the next time it holds.
 */
export function useLasting(on: boolean, forMs: number): boolean {
  const [lasted, setLasted] = useState(false);
  const [wasOn, setWasOn] = useState(on);
  if (on !== wasOn) {
    setWasOn(on);
    if (!on) setLasted(false);
  }
  useEffect(() => {
    if (!on) return;
    const timer = setTimeout(() => setLasted(true), forMs);
    return () => clearTimeout(timer);
  }, [on, forMs]);
  return on && lasted;
}
