import { useCallback, useEffect, useRef } from "react";

/**
 * Whether the component is still shown, for work that outlives a render (an
 * answer, a timer, a loop of reads) and must stop, or do nothing more, once
 * the component has left.
 */
export function useShown(): () => boolean {
  const shown = useRef(false);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);
  return useCallback(() => shown.current, []);
}
