// The printing preferences: read at sign-in, kept as the native side stored
// them, and readable at once by a print that starts (through `current`).

import { useCallback } from "react";
import { commandApi, type PrintPrefs } from "../ipc";
import { useLatest } from "../lib/useLatest";
import { useLoad } from "../lib/useLoad";
import { DEFAULT_PRINT_PREFS } from "./printRules";

export interface PrintPrefsState {
  prefs: PrintPrefs;
  current: { readonly current: PrintPrefs };
  /** Saves the whole record; resolves with what the native side stored, or rejects. */
  setPrefs: (prefs: PrintPrefs) => Promise<PrintPrefs>;
}

export function usePrintPrefs(): PrintPrefsState {
  // The defaults hold until the stored preferences are read, and when they cannot be.
  const { value, set } = useLoad(() => commandApi.printPrefs(), []);
  const prefs = value ?? DEFAULT_PRINT_PREFS;
  const current = useLatest(prefs);

  const setPrefs = useCallback(
    async (next: PrintPrefs) => {
      const stored = await commandApi.printSetPrefs(next);
      set(stored);
      return stored;
    },
    [set],
  );

  return { prefs, current, setPrefs };
}
