// Where the signed-in user is in the shell: the section on screen, the order
// selected on the orders screen and the tab the reports section opens on. It
// mounts with the shell, so every sign-in starts on the dashboard.

import { createContext, useContext, useMemo, useState, type ReactNode } from "react";

export interface Navigation {
  section: string;
  selectedOrderId: string | null;
  reportsTab: string | null;
  /** Shows a section; with an order id (null included) also selects that order. */
  navigate: (section: string, orderId?: string | null) => void;
  selectOrder: (orderId: string | null) => void;
  /** Shows the reports section on the given tab. */
  openReportsTab: (tab: string) => void;
  clearReportsTab: () => void;
}

const NavigationContext = createContext<Navigation | null>(null);

export function NavigationProvider({ children }: { children: ReactNode }) {
  const [section, setSection] = useState("dashboard");
  const [selectedOrderId, setSelectedOrderId] = useState<string | null>(null);
  const [reportsTab, setReportsTab] = useState<string | null>(null);

  const navigation = useMemo<Navigation>(
    () => ({
      section,
      selectedOrderId,
      reportsTab,
      navigate: (next, orderId) => {
        setSection(next);
        if (orderId !== undefined) setSelectedOrderId(orderId);
      },
      selectOrder: setSelectedOrderId,
      openReportsTab: (tab) => {
        setReportsTab(tab);
        setSection("reports");
      },
      clearReportsTab: () => setReportsTab(null),
    }),
    [section, selectedOrderId, reportsTab],
  );

  return <NavigationContext.Provider value={navigation}>{children}</NavigationContext.Provider>;
}

export function useNavigation(): Navigation {
  const value = useContext(NavigationContext);
  if (!value) throw new Error("useNavigation outside NavigationProvider");
  return value;
}

/** The navigation, or null outside the shell (the reports screen reads its tab through it). */
export function useOptionalNavigation(): Navigation | null {
  return useContext(NavigationContext);
}
