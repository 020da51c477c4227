// The reports section's deep link: the tab it opens on, asked for from outside
// (the dashboard's balance card) and used once.

import type { DeepLinks } from "../navigation/NavigationProvider";

export const REPORTS_TAB_LINK = "reports.tab";

/** The link that opens the reports section on `tab`. */
export const reportsTabLink = (tab: string): DeepLinks => ({ [REPORTS_TAB_LINK]: tab });

/** The tab asked for among the navigation's links, if any. */
export const reportsTabIn = (links: DeepLinks): string | null => links[REPORTS_TAB_LINK] ?? null;
