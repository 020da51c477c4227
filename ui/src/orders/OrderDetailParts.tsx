// The order detail's parts: its head, the status banner, the items with the
// amounts, the customer and the courier, and the history.

import type { ReactNode } from "react";
import { stageTone } from "../board/boardRules";
import { StatusChip } from "../board/StatusChip";
import { AddOnLines } from "../components/AddOnLines";
import { Chip, type ChipTone } from "../components/Chip";
import { translate } from "../i18n/translate";
import type { Order, TimelineEvent } from "../ipc";
import { formatDateTime, formatMoney, formatTime } from "../lib/format";
import {
  addressLines,
  basePriceLine,
  cashToCollect,
  courierLine,
  lineTotal,
  orderLabel,
  paymentLabel,
  statusText,
  stageLine,
  type OrderStage,
} from "../lib/orderRules";
import { actorText, bannerNotes } from "./detailRules";

const BANNER: Record<ChipTone, string> = {
  neutral: "bg-cream text-ink-soft border-border",
  pending: "bg-sun-tint text-warn border-sun",
  info: "bg-info-tint text-info border-info/25",
  success: "bg-success-tint text-success-ink border-success/25",
  danger: "bg-danger-tint text-danger border-danger/25",
  warn: "bg-warn-tint text-warn border-warn/25",
  brand: "bg-brand-tint text-brand border-brand/20",
};

export function DetailHeader({ order }: { order: Order }) {
  const pickup = order.deliveryType === "PICKUP";
  return (
    <header className="flex flex-col gap-0.5 px-5 pt-3 pb-2">
      <div className="flex items-start justify-between gap-3">
        <div className="flex min-w-0 flex-wrap items-center gap-x-2 gap-y-1">
          <h2 className="font-display text-[18px] leading-tight font-bold text-ink" data-testid="detail-number">
            {orderLabel(order.orderNumber, order.id)}
          </h2>
          <StatusChip status={order.status} />
          <Chip tone={pickup ? "brand" : "neutral"}>{translate(pickup ? "dashboard.pickup" : "dashboard.delivery")}</Chip>
        </div>
        <span className="shrink-0 font-display text-[18px] leading-tight font-bold whitespace-nowrap text-brand" data-testid="detail-total">
          {formatMoney(order.total)}
        </span>
      </div>
      <div className="flex flex-wrap items-baseline justify-between gap-x-3 text-[13px]">
        <p className="text-muted">
          <span className="whitespace-nowrap">{translate("orders.createdAt", { time: formatDateTime(order.createdAt) })}</span>
          {order.preparationTimeMinutes ? (
            <>
              {" · "}
              <span className="whitespace-nowrap" data-testid="detail-prep-time">
                {translate("detail.prepTime", { minutes: order.preparationTimeMinutes })}
              </span>
            </>
          ) : null}
        </p>
        <span className="font-semibold text-ink-soft">{paymentLabel(order)}</span>
      </div>
    </header>
  );
}

export function StatusBanner({ order, stage }: { order: Order; stage: OrderStage }) {
  return (
    <div
      className={`mx-5 flex flex-wrap items-baseline gap-x-3 gap-y-0.5 rounded-control border px-3.5 py-1.5 text-[14px] font-semibold ${BANNER[stageTone(stage) ?? "neutral"]}`}
      data-testid="status-banner"
      data-stage={stage}
    >
      <span>{stageLine(order)}</span>
      {bannerNotes(order, stage).map((note) => (
        <span key={note.text} className={note.light ? "text-[13px] font-medium" : "text-[13px]"}>
          {note.text}
        </span>
      ))}
    </div>
  );
}

export function DetailItems({ order }: { order: Order }) {
  const collect = cashToCollect(order);
  return (
    <Section title={translate("detail.items")} testId="detail-items">
      <ul className="flex flex-col divide-y divide-border">
        {order.items.map((item, i) => {
          const base = basePriceLine(item);
          return (
            <li key={`${i}:${item.id ?? ""}`} className="flex items-baseline gap-3 py-1" data-testid="detail-item">
              <span className="min-w-9 shrink-0 font-display font-bold text-brand">{`${item.quantity} ×`}</span>
              <div className="min-w-0 flex-1">
                <span className="font-semibold text-ink">{item.name}</span>
                <AddOnLines item={item} />
                {base !== null && <p className="text-[12.5px] text-muted">{base}</p>}
              </div>
              {/* The unit price beside the line's sum, so a plain dish takes one line. */}
              {item.quantity > 1 && (
                <span className="shrink-0 text-[12px] whitespace-nowrap text-muted tabular-nums">
                  {`${item.quantity} × ${formatMoney(item.unitPrice)}`}
                </span>
              )}
              <span className="shrink-0 text-right font-semibold whitespace-nowrap text-ink tabular-nums">{lineTotal(item)}</span>
            </li>
          );
        })}
      </ul>
      {/* The amounts in two columns: what makes the sum, and what to take. */}
      <div className="mt-1 grid grid-cols-2 gap-x-6 border-t border-border pt-2 text-[13.5px]">
        <dl className="flex flex-col gap-0.5">
          <Row label={translate("detail.subtotal")} value={formatMoney(order.subtotal)} />
          {order.deliveryFee > 0 && <Row label={translate("detail.deliveryFee")} value={formatMoney(order.deliveryFee)} />}
          {order.discount > 0 && <Row label={translate("detail.discount")} value={`−${formatMoney(order.discount)}`} />}
          {order.promoCode && <p className="text-[12.5px] text-muted">{translate("detail.promo", { code: order.promoCode })}</p>}
        </dl>
        <dl className="flex flex-col gap-0.5">
          <Row label={translate("detail.total")} value={formatMoney(order.total)} strong testId="detail-grand-total" />
          <Row label={translate("detail.payment.method")} value={paymentLabel(order)} />
          <Row
            label={translate("detail.cashToCollect")}
            value={collect > 0 ? formatMoney(collect) : translate("detail.cashNone")}
            strong={collect > 0}
            testId="detail-collect"
          />
        </dl>
      </div>
    </Section>
  );
}

export function CustomerAndCourier({ order }: { order: Order }) {
  const pickup = order.deliveryType === "PICKUP";
  const comment = order.address?.comment?.trim() ?? "";
  const lines = addressLines(order);
  return (
    <div className="grid grid-cols-[3fr_2fr] gap-4 px-5 pb-3" data-testid="detail-customer">
      <Section title={translate("detail.customer")}>
        <p>
          <span className="font-semibold text-ink" data-testid="customer-name">
            {order.customer?.fullName.trim() || "—"}
          </span>
          {order.customer?.phone && (
            <>
              {" · "}
              <span className="whitespace-nowrap text-ink-soft tabular-nums" data-testid="customer-phone">
                {order.customer.phone}
              </span>
            </>
          )}
        </p>
        {pickup ? (
          <p className="text-ink-soft">{translate("detail.pickupLine")}</p>
        ) : lines.length > 0 ? (
          lines.map((line) => (
            <p key={line} className="text-ink">
              {line}
            </p>
          ))
        ) : (
          <p className="text-muted">{translate("detail.noAddress")}</p>
        )}
        {comment !== "" && (
          <p className="mt-1 rounded-lg bg-sun-tint px-2.5 py-1.5 text-ink" data-testid="customer-note">
            <b className="text-warn">{translate("detail.note")}</b>
            {": "}
            {comment}
          </p>
        )}
      </Section>
      <Section title={translate("detail.courier")}>
        {pickup ? (
          <p className="text-ink-soft">{translate("detail.pickupLine")}</p>
        ) : (
          <>
            <p className="font-semibold text-ink" data-testid="courier-line">
              {courierLine(order) ?? "—"}
            </p>
            {order.courier?.phone && <p className="text-ink-soft tabular-nums">{order.courier.phone}</p>}
            {order.courierArrivedAt && (
              <p className="text-ink-soft">{translate("detail.courierArrivedAt", { time: formatTime(order.courierArrivedAt) })}</p>
            )}
          </>
        )}
      </Section>
    </div>
  );
}

export function OrderHistory({ timeline, error }: { timeline: TimelineEvent[] | undefined; error: string | null }) {
  return (
    <Section title={translate("detail.history")} testId="detail-timeline">
      {timeline ? (
        <ol className="flex flex-col gap-2">
          {[...timeline].reverse().map((event, i) => (
            <li key={`${i}:${event.id ?? ""}`} className="flex gap-3 text-[13.5px]" data-testid="timeline-entry">
              <span className="w-12 shrink-0 font-semibold text-muted tabular-nums">{formatTime(event.at)}</span>
              <div className="min-w-0">
                <span className="font-semibold text-ink">{statusText(event.status)}</span>
                <span className="text-muted">
                  {" · "}
                  {actorText(event.actorKind)}
                  {event.actorName ? ` (${event.actorName})` : ""}
                </span>
                {event.note && <p className="text-ink-soft">{event.note}</p>}
              </div>
            </li>
          ))}
        </ol>
      ) : (
        <p className="text-[13.5px] text-muted" data-testid="history-status">
          {error ?? translate("detail.historyLoading")}
        </p>
      )}
    </Section>
  );
}

export function Section({ title, children, testId }: { title: string; children: ReactNode; testId?: string }) {
  return (
    <section className="flex flex-col gap-1 text-[14px]" data-testid={testId}>
      <h3 className="text-[12px] font-bold tracking-wider text-muted">{title}</h3>
      {children}
    </section>
  );
}

function Row({ label, value, strong = false, testId }: { label: string; value: string; strong?: boolean; testId?: string }) {
  return (
    <div className={`flex items-baseline justify-between gap-4 ${strong ? "font-bold text-ink" : "text-ink-soft"}`}>
      <dt>{label}</dt>
      <dd className="text-right tabular-nums" data-testid={testId}>
        {value}
      </dd>
    </div>
  );
}
