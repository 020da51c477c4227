// The orders screen's deep link: the order it shows selected. The dashboard and
// the new-order pop-up open the screen on an order through it.

import type { DeepLinks } from "../navigation/NavigationProvider";

export const SELECTED_ORDER_LINK = "orders.selectedOrder";

/** The link that opens the orders screen on `orderId`; null selects none. */
export const orderLink = (orderId: string | null): DeepLinks => ({ [SELECTED_ORDER_LINK]: orderId });

/** The selected order's id among the navigation's links. */
export const selectedOrderIn = (links: DeepLinks): string | null => links[SELECTED_ORDER_LINK] ?? null;
