import { useEffect, useState } from "react";

/**
 * Whether what is shown has been on screen for `ms`. It turns false whenever
 * `shown` changes (to another value or to nothing and back) and true again
 * `ms` later, so input meant for what was there before lands on nothing.
 * With `settledAtFirst`, what is there when the component mounts takes input
 * at once, and only a later change holds it.
 */
export function useInputGuard(shown: string | null, ms: number, settledAtFirst = false): boolean {
  const [turn, setTurn] = useState<{ shown: string | null; n: number }>({ shown, n: 0 });
  if (turn.shown !== shown) setTurn({ shown, n: turn.n + 1 });
  const [settledTurn, setSettledTurn] = useState(settledAtFirst ? 0 : -1);
  // Nothing shown takes no input whatever the turn: no timer runs (and nothing is drawn) for it.
  const showing = shown !== null;
  useEffect(() => {
    if (!showing) return;
    const timer = setTimeout(() => setSettledTurn(turn.n), ms);
    return () => clearTimeout(timer);
  }, [turn.n, ms, showing]);
  return shown !== null && settledTurn === turn.n;
}
