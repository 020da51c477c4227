// What the new-order pop-up shows of one order for the kitchen to decide: its
// number, kind, status and total, the items with their add-ons, the amounts,
// the customer, the address or pickup, and the customer's note.

import { StatusChip } from "../../board/StatusChip";
import { AddOnLines } from "../../components/AddOnLines";
import { Chip } from "../../components/Chip";
import { translate } from "../../i18n/translate";
import type { Order } from "../../ipc";
import { formatDateTime, formatMoney } from "../../lib/format";
import { addressLines, basePriceLine, courierLine, itemCount, lineTotal, orderLabel, paymentLabel } from "../../lib/orderRules";
import { popupAmounts, type AmountLine } from "./popupRules";
import { POPUP_STOPS } from "./popupStops";

/** The order's head, which also describes the pop-up to a screen reader (`id`). */
export function PopupSummary({ order, id }: { order: Order; id?: string }) {
  const pickup = order.deliveryType === "PICKUP";
  return (
    <section id={id} className="flex shrink-0 items-start justify-between gap-4 border-b border-border px-6 py-4 short:py-3">
      <div className="flex min-w-0 flex-col gap-1.5">
        <span className="font-display text-[26px] leading-tight font-bold text-ink short:text-[23px]" data-testid="incoming-number">
          {orderLabel(order.orderNumber, order.id)}
        </span>
        <div className="flex flex-wrap items-center gap-2 text-[13.5px] text-muted">
          <Chip tone={pickup ? "brand" : "neutral"} testId="incoming-type">
            {translate(pickup ? "dashboard.pickup" : "dashboard.delivery")}
          </Chip>
          <StatusChip status={order.status} testId="incoming-status" />
          <span data-testid="incoming-time">{formatDateTime(order.createdAt)}</span>
        </div>
      </div>
      <div className="flex shrink-0 flex-col items-end gap-1 text-right">
        <span className="text-[12.5px] font-semibold text-muted">{translate("detail.total")}</span>
        <span className="font-display text-[24px] leading-tight font-bold text-brand short:text-[21px]" data-testid="incoming-total">
          {formatMoney(order.total)}
        </span>
        <span className="text-[13px] font-semibold text-ink-soft" data-testid="incoming-payment">
          {paymentLabel(order)}
        </span>
      </div>
    </section>
  );
}

export function PopupDetails({ order }: { order: Order }) {
  const pickup = order.deliveryType === "PICKUP";
  const comment = order.address?.comment?.trim() ?? "";
  const lines = addressLines(order);
  const courier = pickup ? null : courierLine(order);
  return (
    // A Tab stop of its own when it scrolls, so the keys (arrows, Page Up and Down) read it all.
    <div
      tabIndex={0}
      role="group"
      aria-label={translate("popup.content")}
      // Set in from the sides, so the focus ring drawn around it is not cut off by the pop-up's edge.
      className="mx-1.5 my-1 min-h-0 flex-1 overflow-y-auto px-[18px] py-3"
      data-testid="incoming-scroll"
      data-popup-stops={POPUP_STOPS.content}
    >
      <h3 className="mb-2 text-[12.5px] font-bold tracking-wide text-muted uppercase">
        {translate("popup.items", { count: itemCount(order) })}
      </h3>
      <ul className="flex flex-col divide-y divide-border rounded-control border border-border">
        {order.items.map((item, i) => {
          const base = basePriceLine(item);
          return (
            <li key={`${i}:${item.id ?? ""}`} className="flex items-start gap-3 px-4 py-2.5 short:py-1.5" data-testid="incoming-item">
              <span
                className="grid min-w-10 place-items-center rounded-lg bg-brand-tint px-1.5 py-0.5 font-display text-[15px] font-bold text-brand"
                data-testid="incoming-item-qty"
              >
                {`${item.quantity}×`}
              </span>
              <div className="min-w-0 flex-1">
                <span className="text-[15.5px] font-semibold text-ink" data-testid="incoming-item-name">
                  {item.name}
                </span>
                <AddOnLines item={item} />
                {base !== null && <p className="text-[12.5px] text-muted">{base}</p>}
              </div>
              <div className="flex shrink-0 flex-col items-end">
                <span className="font-semibold text-ink tabular-nums" data-testid="incoming-item-total">
                  {lineTotal(item)}
                </span>
                <span className="text-[12px] text-muted" data-testid="incoming-item-unit">
                  {translate("popup.unit", { price: formatMoney(item.unitPrice) })}
                </span>
              </div>
            </li>
          );
        })}
      </ul>

      <dl className="mt-3 flex flex-col gap-1 text-[14px]">
        {popupAmounts(order).map((line) => (
          <Amount key={line.label} {...line} />
        ))}
      </dl>

      <div className="mt-4 grid grid-cols-2 gap-4">
        <section className="rounded-control bg-ivory p-3">
          <h3 className="mb-1 text-[12px] font-bold tracking-wide text-muted">{translate("detail.customer")}</h3>
          <p className="font-semibold text-ink" data-testid="incoming-customer">
            {order.customer?.fullName.trim() || "—"}
          </p>
          {order.customer?.phone && (
            <p className="text-[14px] text-ink-soft tabular-nums" data-testid="incoming-phone">
              {order.customer.phone}
            </p>
          )}
        </section>
        <section className="rounded-control bg-ivory p-3">
          <h3 className="mb-1 text-[12px] font-bold tracking-wide text-muted">
            {translate(pickup ? "dashboard.pickup" : "popup.address")}
          </h3>
          {pickup ? (
            <p className="text-[14px] text-ink-soft">{translate("detail.pickupLine")}</p>
          ) : (
            <>
              <div className="text-[14px] text-ink" data-testid="incoming-address">
                {lines.length > 0 ? lines.map((line) => <p key={line}>{line}</p>) : translate("detail.noAddress")}
              </div>
              {courier !== null && <p className="mt-1 text-[13px] text-muted">{courier}</p>}
            </>
          )}
        </section>
      </div>

      {comment !== "" && (
        <section className="mt-3 rounded-control border border-sun bg-sun-tint p-3">
          <h3 className="text-[12px] font-bold tracking-wide text-warn">{translate("detail.note")}</h3>
          <p className="text-[14.5px] font-semibold text-ink" data-testid="incoming-note">
            {comment}
          </p>
        </section>
      )}
    </div>
  );
}

function Amount({ label, value, testId, strong = false }: AmountLine) {
  return (
    <div className={`flex items-baseline justify-between gap-4 ${strong ? "font-bold text-ink" : "text-ink-soft"}`}>
      <dt>{label}</dt>
      <dd className="tabular-nums" data-testid={testId}>
        {value}
      </dd>
    </div>
  );
}
