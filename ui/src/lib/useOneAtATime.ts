// One action at a time: while a save, a switch or an export runs, a second click
// starts nothing, and the buttons read `busy`. What follows an action (a notice,
// closing a dialog, a parent's callback) happens only while the component is
// still shown.

import { useCallback, useRef, useState } from "react";
import { useShown } from "./useShown";

export interface AfterAction<T, K> {
  /** After the action succeeded, while the component is shown. */
  done?: (value: T) => void;
  /** After it failed, while the component is shown. */
  failed?: (failure: unknown) => void;
  /** What runs, for `running` (a button saying which of several is under way). */
  name?: K;
}

export interface OneAtATime<K> {
  busy: boolean;
  /** The name the running action was started with, or null while none runs. */
  running: K | null;
  /** Starts `action` unless one runs; false when it did not start. */
  run: <T>(action: () => Promise<T>, after?: AfterAction<T, K>) => boolean;
  /** Whether the component is still shown, for an action that goes on for a while. */
  shown: () => boolean;
}

export function useOneAtATime<K = true>(): OneAtATime<K> {
  const [running, setRunning] = useState<K | null>(null);
  // Known at once, so a second click before the next render is refused too.
  const now = useRef(false);
  const shown = useShown();

  const run = useCallback(
    <T>(action: () => Promise<T>, after: AfterAction<T, K> = {}): boolean => {
      if (now.current) return false;
      now.current = true;
      setRunning(after.name ?? (true as K));
      const finish = () => {
        now.current = false;
        if (shown()) setRunning(null);
      };
      // Started at once; an action that throws before its promise counts as failed.
      new Promise<T>((resolve) => resolve(action())).then(
        (value) => {
          finish();
          if (shown()) after.done?.(value);
        },
        (failure: unknown) => {
          finish();
          if (shown()) after.failed?.(failure);
        },
      );
      return true;
    },
    [shown],
  );

  return { busy: running !== null, running, run, shown };
}
