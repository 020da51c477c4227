import type { Order } from "../ipc";

/**
 * The print buttons of an order's detail. The print flow fills it in; until
 * then the detail keeps its place for it.
 */
export function PrintBar(_props: { order: Order }) {
  return null;
}
