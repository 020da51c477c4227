// Where the signed-in user is in the shell: the section on screen, and the
// deep links the areas keep here (the orders screen's selected order, the tab
// the reports section opens on), each under a key its area owns. It mounts
// with the shell, so every sign-in starts on the dashboard.

import { createContext, useContext, useMemo, useState, type ReactNode } from "react";

/** The areas' deep links, by the key each area names its own with. */
export type DeepLinks = Readonly<Record<string, string | null>>;

export interface Navigation {
  section: string;
  links: DeepLinks;
  /** Shows a section; with links, also sets those (a null included), the others stay. */
  navigate: (section: string, links?: DeepLinks) => void;
  /** Sets one deep link where the user is. */
  setLink: (key: string, value: string | null) => void;
}

const NavigationContext = createContext<Navigation | null>(null);

export function NavigationProvider({ children }: { children: ReactNode }) {
  const [section, setSection] = useState("dashboard");
  const [links, setLinks] = useState<DeepLinks>({});

  const navigation = useMemo<Navigation>(
    () => ({
      section,
      links,
      navigate: (next, changed) => {
        if (changed) setLinks((old) => ({ ...old, ...changed }));
        setSection(next);
      },
      setLink: (key, value) => setLinks((old) => ({ ...old, [key]: value })),
    }),
    [section, links],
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
