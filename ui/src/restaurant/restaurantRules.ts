// What the restaurant tab shows of its records, as pure rules: the delivery fee
// of the profile, the tariff's fee rows, distances, and which open-state pick
// changes something.

import { translate } from "../i18n/translate";
import { formatMoney } from "../lib/format";
import type { OpenState, RestaurantProfile, TariffFields } from "../ipc";

const NO_VALUE = "—";
const KM = new Intl.NumberFormat("uz-UZ", { maximumFractionDigits: 1 });

/** Metres as kilometres with at most one decimal, or "—". */
export function formatKm(meters: number | null): string {
  return meters === null ? NO_VALUE : `${KM.format(meters / 1000).replace(/[\u00a0\u202f]/g, " ")} km`;
}

/** Money, or "—" for a missing amount. */
export function moneyOrDash(amount: number | null): string {
  return amount === null ? NO_VALUE : formatMoney(amount);
}

/** A text, or "—" when it is missing or empty. */
export function textOrDash(text: string | null): string {
  return text ? text : NO_VALUE;
}

/** The delivery price row of the facts card. */
export function deliveryFeeText(profile: Pick<RestaurantProfile, "freeDelivery" | "deliveryFee">): string {
  if (profile.freeDelivery === true) return translate("settings.info.free");
  return moneyOrDash(profile.deliveryFee);
}

export interface FeeRow {
  key: string;
  value: string;
}

/** The rows of a fee rule: one fixed price, or the distance rule's rows. */
export function feeRows(fields: TariffFields): FeeRow[] {
  const fixed = fields.mode === "FIXED" || (fields.mode === null && fields.fixedFee !== null);
  if (fixed) return [{ key: "settings.tariff.fixed", value: moneyOrDash(fields.fixedFee) }];
  const rows: FeeRow[] = [
    { key: "settings.tariff.base", value: moneyOrDash(fields.baseFee) },
    { key: "settings.tariff.included", value: formatKm(fields.includedDistanceMeters) },
    { key: "settings.tariff.perKm", value: moneyOrDash(fields.pricePerKm) },
  ];
  if (fields.freeDistanceMeters !== null) {
    rows.push({ key: "settings.tariff.freeUpTo", value: formatKm(fields.freeDistanceMeters) });
  }
  rows.push(
    { key: "settings.tariff.min", value: moneyOrDash(fields.minFee) },
    { key: "settings.tariff.max", value: moneyOrDash(fields.maxFee) },
    { key: "settings.tariff.maxDistance", value: formatKm(fields.maxDistanceMeters) },
  );
  return rows;
}

/** How many proposals the tariff card lists. */
export const SHOWN_PROPOSALS = 5;

/**
 * What picking `picked` in the open-state switch does while the board shows
 * `current`: nothing, ask before closing, or change at once.
 */
export function openStatePick(current: string | undefined, picked: OpenState, busy: boolean): "none" | "confirm" | "change" {
  if (busy || current === undefined || picked === current) return "none";
  return picked === "CLOSED" ? "confirm" : "change";
}
