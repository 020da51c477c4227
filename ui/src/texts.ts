// The interface's one text dictionary: every area's own texts, joined. Each
// area keeps its texts in its folder's texts.ts; a new area adds one line here.
// `mountRoot` puts the dictionary in place for `translate`.

import { DASHBOARD_TEXTS } from "./dashboard/texts";
import { LANGUAGE } from "./i18n/translate";
import { IPC_TEXTS } from "./ipc/texts";
import { MENU_TEXTS } from "./menu/texts";
import { ORDERS_TEXTS } from "./orders/texts";
import { PRINTING_TEXTS } from "./printing/texts";
import { REPORTS_TEXTS } from "./reports/texts";
import { RESTAURANT_TEXTS } from "./restaurant/texts";
import { SESSION_TEXTS } from "./session/texts";
import { SETTINGS_TEXTS } from "./settings/texts";
import { SHELL_TEXTS } from "./shell/texts";
import { STAFF_TEXTS } from "./staff/texts";
import { UPDATES_TEXTS } from "./updates/texts";
import { WIDGETS_TEXTS } from "./widgets/texts";

/** Each area's texts, by the folder that owns them. */
export const AREA_TEXTS: Readonly<Record<string, Readonly<Record<string, string>>>> = {
  shell: SHELL_TEXTS,
  ipc: IPC_TEXTS,
  session: SESSION_TEXTS,
  restaurant: RESTAURANT_TEXTS,
  staff: STAFF_TEXTS,
  reports: REPORTS_TEXTS,
  updates: UPDATES_TEXTS,
  orders: ORDERS_TEXTS,
  widgets: WIDGETS_TEXTS,
  settings: SETTINGS_TEXTS,
  dashboard: DASHBOARD_TEXTS,
  menu: MENU_TEXTS,
  printing: PRINTING_TEXTS,
};

export const TEXTS: Readonly<Record<string, Readonly<Record<string, string>>>> = {
  [LANGUAGE]: Object.assign({}, ...Object.values(AREA_TEXTS)) as Record<string, string>,
};
