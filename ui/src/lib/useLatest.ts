import { useLayoutEffect, useRef } from "react";

/**
 * A ref that holds the latest committed `value`, for callbacks that outlive a
 * render (timers, subscriptions, requests under way) and must not restart
 * when the value changes.
 */
export function useLatest<T>(value: T): { readonly current: T } {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}
