// The updater's state for the signed-in shell. For now it carries only the
// focus request between the status bar and the settings; the status, the
// checks and the installation come with the self-update area.

import { createContext, useContext, useMemo, useState, type ReactNode } from "react";

export interface UpdateOffer {
  version: string;
  currentVersion: string;
  notes: string | null;
  date: string | null;
}

export interface UpdatesValue {
  available: UpdateOffer | null;
  focusRequested: boolean;
  requestFocus: () => void;
  clearFocus: () => void;
}

const UpdatesContext = createContext<UpdatesValue | null>(null);

export function UpdateProvider({ children }: { children: ReactNode }) {
  const [focusRequested, setFocusRequested] = useState(false);
  const value = useMemo<UpdatesValue>(
    () => ({
      available: null,
      focusRequested,
      requestFocus: () => setFocusRequested(true),
      clearFocus: () => setFocusRequested(false),
    }),
    [focusRequested],
  );
  return <UpdatesContext.Provider value={value}>{children}</UpdatesContext.Provider>;
}

export function useUpdates(): UpdatesValue {
  const value = useContext(UpdatesContext);
  if (!value) throw new Error("useUpdates outside UpdateProvider");
  return value;
}
