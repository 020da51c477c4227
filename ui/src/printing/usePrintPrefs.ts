// The printing preferences: read at sign-in, kept as the native side stored
// them, and readable at once by a print that starts (through `current`).

import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { commandApi, type PrintPrefs } from "../ipc";
import { DEFAULT_PRINT_PREFS } from "./printRules";

export interface PrintPrefsState {
  prefs: PrintPrefs;
  current: RefObject<PrintPrefs>;
  /** Saves the whole record; resolves with what the native side stored, or rejects. */
  setPrefs: (prefs: PrintPrefs) => Promise<PrintPrefs>;
}

export function usePrintPrefs(): PrintPrefsState {
  const [prefs, setPrefsState] = useState<PrintPrefs>(DEFAULT_PRINT_PREFS);
  const current = useRef<PrintPrefs>(DEFAULT_PRINT_PREFS);

  const keepPrefs = useCallback((next: PrintPrefs) => {
    current.current = next;
    setPrefsState(next);
  }, []);

  useEffect(() => {
    let live = true;
    commandApi
      .printPrefs()
      .then((p) => live && keepPrefs(p))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [keepPrefs]);

  const setPrefs = useCallback(
    async (next: PrintPrefs) => {
      const stored = await commandApi.printSetPrefs(next);
      keepPrefs(stored);
      return stored;
    },
    [keepPrefs],
  );

  return { prefs, current, setPrefs };
}
