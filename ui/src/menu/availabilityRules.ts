// What the menu says after its in-stock switches answer: one dish by name, a
// selection by its count.

import { translate } from "../i18n/translate";

/** The message after a switch went through; `single` names the one dish switched from its card. */
export function availabilityDone(target: boolean, count: number, single?: string): string {
  return single !== undefined
    ? translate("menu.quick.done", { name: single, state: translate(target ? "menu.state.available" : "menu.state.soldOut") })
    : translate("menu.bulk.done", { count });
}

/** The message after a switch failed with `error`'s text. */
export function availabilityFailed(error: string, single?: string): string {
  return single !== undefined ? translate("menu.quick.failed", { name: single, error }) : error;
}
