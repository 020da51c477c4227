// One order in full: who, what, where, how it is paid, its history, and the
// actions its status allows. It reads the order again whenever the board's
// copy changes, for the history and the freshest state.

import { useEffect, useState, type ReactNode } from "react";
import { useBoard } from "../board/BoardProvider";
import { stageTone } from "../board/boardRules";
import { StatusChip } from "../board/StatusChip";
import { Chip, type ChipTone } from "../components/Chip";
import { translate } from "../i18n/translate";
import { commandApi, toApiError, type Order } from "../ipc";
import { formatDateTime, formatMoney, formatTime } from "../lib/format";
import { PrintBar } from "../printing/PrintBar";
import { ActionFeedback } from "./ActionFeedback";
import { AddOnLines } from "../components/AddOnLines";
import {
  CANCEL_REASONS,
  REJECT_REASONS,
  addressLines,
  allowedActions,
  basePriceLine,
  cashToCollect,
  courierLine,
  hasAnyAction,
  lineTotal,
  orderLabel,
  orderStage,
  paymentLabel,
  stageLine,
  statusText,
} from "../lib/orderRules";
import { ReasonDialog } from "./ReasonDialog";
import { useOrderActions, type ActionKind } from "./useOrderActions";

const timeOf = (t: string | null) => (t ? new Date(t).getTime() : Number.NaN);

/** The fetched copy unless the board holds a newer one. */
export function shownCopy(board: Order, fetched: Order | null): Order {
  if (!fetched || fetched.id !== board.id) return board;
  if (!fetched.updatedAt || !board.updatedAt) return fetched;
  return timeOf(fetched.updatedAt) >= timeOf(board.updatedAt) ? fetched : board;
}

const BANNER: Record<ChipTone, string> = {
  neutral: "bg-cream text-ink-soft border-border",
  pending: "bg-sun-tint text-warn border-sun",
  info: "bg-info-tint text-info border-info/25",
  success: "bg-success-tint text-success-ink border-success/25",
  danger: "bg-danger-tint text-danger border-danger/25",
  warn: "bg-warn-tint text-warn border-warn/25",
  brand: "bg-brand-tint text-brand border-brand/20",
};

function actorText(kind: string): string {
  const key = `order.actor.${kind}`;
  const text = translate(key);
  return text === key ? kind : text;
}

export function OrderDetail({ order: boardCopy }: { order: Order }) {
  const board = useBoard();
  const runner = useOrderActions();
  const [fetched, setFetched] = useState<Order | null>(null);
  // A failed read's text, shown only until the next read starts.
  const [historyError, setHistoryError] = useState<{ read: string; text: string } | null>(null);
  // The reason dialog belongs to the order it was opened for.
  const [dialog, setDialog] = useState<{ kind: "reject" | "cancel"; orderId: string } | null>(null);

  // The order is read again whenever the board's copy moves; only the latest
  // read's answer counts, and none after the detail is gone.
  const { id, updatedAt, status } = boardCopy;
  const read = `${id} ${updatedAt ?? ""} ${status}`;
  useEffect(() => {
    let latest = true;
    commandApi.getOrder(id).then(
      (answer) => {
        if (latest) setFetched(answer);
      },
      (failure: unknown) => {
        if (!latest) return;
        const error = toApiError(failure);
        const text = translate(error.kind === "notFound" ? "detail.notFound" : "detail.historyUnavailable");
        setHistoryError({ read, text });
      },
    );
    return () => {
      latest = false;
    };
  }, [id, read]);
  const historyErrorText = historyError?.read === read ? historyError.text : null;
  const openDialog = dialog?.orderId === id ? dialog.kind : null;

  const order = shownCopy(boardCopy, fetched);
  const stage = orderStage(order);
  const pickup = order.deliveryType === "PICKUP";
  const actions = allowedActions(order);
  const any = hasAnyAction(order);
  const busy = runner.busyId === order.id;
  const offline = !board.online;
  const disabled = busy || offline;
  const comment = order.address?.comment?.trim() ?? "";
  const lines = addressLines(order);
  const collect = cashToCollect(order);
  const timeline = fetched?.id === order.id ? fetched.timeline : undefined;
  const run = (kind: ActionKind, reason?: string) => void runner.act(order, kind, reason);

  return (
    <article
      className="card flex h-full min-h-0 flex-col overflow-hidden"
      data-testid="order-detail"
      data-order-id={order.id}
    >
      <div className="min-h-0 flex-1 overflow-y-auto" data-testid="order-detail-scroll">
        {/* What to cook comes right under the order's state: a short window
            shows the items and the total first, the rest scrolls. */}
        <header className="flex flex-col gap-0.5 px-5 pt-3 pb-2">
          <div className="flex items-start justify-between gap-3">
            <div className="flex min-w-0 flex-wrap items-center gap-x-2 gap-y-1">
              <h2 className="font-display text-[18px] leading-tight font-bold text-ink" data-testid="detail-number">
                {orderLabel(order.orderNumber, order.id)}
              </h2>
              <StatusChip status={order.status} />
              <Chip tone={pickup ? "brand" : "neutral"}>
                {translate(pickup ? "dashboard.pickup" : "dashboard.delivery")}
              </Chip>
            </div>
            <span
              className="shrink-0 font-display text-[18px] leading-tight font-bold whitespace-nowrap text-brand"
              data-testid="detail-total"
            >
              {formatMoney(order.total)}
            </span>
          </div>
          <div className="flex flex-wrap items-baseline justify-between gap-x-3 text-[13px]">
            <p className="text-muted">
              <span className="whitespace-nowrap">
                {translate("orders.createdAt", { time: formatDateTime(order.createdAt) })}
              </span>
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

        <div
          className={`mx-5 flex flex-wrap items-baseline gap-x-3 gap-y-0.5 rounded-control border px-3.5 py-1.5 text-[14px] font-semibold ${BANNER[stageTone(stage) ?? "neutral"]}`}
          data-testid="status-banner"
          data-stage={stage}
        >
          <span>{stageLine(order)}</span>
          {order.courierArrivedAt && stage !== "HANDED_OVER" && stage !== "DONE" && (
            <span className="text-[13px]">{translate("detail.courierArrived")}</span>
          )}
          {stage === "CLOSED" && order.statusReason && (
            <span className="text-[13px]">{translate("detail.reason", { reason: order.statusReason })}</span>
          )}
          {stage === "PREPARING" && order.estimatedReadyAt && (
            <span className="text-[13px] font-medium">
              {translate("detail.estimatedReady", { time: formatTime(order.estimatedReadyAt) })}
            </span>
          )}
        </div>

        <div className="px-5 pt-2 pb-3">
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
                {order.promoCode && (
                  <p className="text-[12.5px] text-muted">{translate("detail.promo", { code: order.promoCode })}</p>
                )}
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
        </div>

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
                  <p className="text-ink-soft">
                    {translate("detail.courierArrivedAt", { time: formatTime(order.courierArrivedAt) })}
                  </p>
                )}
              </>
            )}
          </Section>
        </div>

        <div className="border-t border-border px-5 py-2.5">
          <PrintBar order={order} />
        </div>

        <div className="px-5 pt-1 pb-4">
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
                {historyErrorText ?? translate("detail.historyLoading")}
              </p>
            )}
          </Section>
        </div>
      </div>

      <footer className="flex shrink-0 flex-col gap-2 border-t border-border bg-ivory px-5 py-2.5" data-testid="actions">
        {/* A slim line: the order above keeps the room. */}
        <div className="empty:hidden *:py-1.5 *:text-[13.5px]">
          <ActionFeedback feedback={runner.feedback} orderId={order.id} testId="action-feedback" />
        </div>
        {offline && any && (
          <p className="rounded-control bg-warn-tint px-4 py-2.5 text-[13.5px] font-semibold text-warn" data-testid="actions-offline">
            {translate("offline.actionsBlocked")}
          </p>
        )}
        {any ? (
          <div className="flex flex-wrap gap-2">
            {actions.acceptOrReject && (
              <button type="button" className="btn btn-cta min-h-11 short:min-h-10 flex-1" disabled={disabled} onClick={() => run("accept")} data-testid="accept">
                {translate(busy ? "action.busy" : "action.accept")}
              </button>
            )}
            {actions.acceptOrReject && (
              <button type="button" className={DANGER_OUTLINE} disabled={disabled} onClick={() => setDialog({ kind: "reject", orderId: id })} data-testid="reject">
                {translate("action.reject")}
              </button>
            )}
            {actions.markReady && (
              <button type="button" className="btn min-h-11 short:min-h-10 flex-1 bg-success text-white hover:not-disabled:bg-success-ink" disabled={disabled} onClick={() => run("ready")} data-testid="ready">
                {translate(busy ? "action.busy" : "action.ready")}
              </button>
            )}
            {actions.retryCourierSearch && (
              <button type="button" className="btn min-h-11 short:min-h-10 flex-1 bg-brand text-white hover:not-disabled:bg-brand-deep" disabled={disabled} onClick={() => run("retrySearch")} data-testid="retry-search">
                {translate(busy ? "action.busy" : "action.retrySearch")}
              </button>
            )}
            {actions.handOver && (
              <button type="button" className="btn min-h-11 short:min-h-10 flex-1 bg-success text-white hover:not-disabled:bg-success-ink" disabled={disabled} onClick={() => run("handOver")} data-testid="hand-over">
                {translate(busy ? "action.busy" : "action.handOver")}
              </button>
            )}
            {actions.cancel && (
              <button type="button" className="btn btn-ghost min-h-11 short:min-h-10 text-danger" disabled={disabled} onClick={() => setDialog({ kind: "cancel", orderId: id })} data-testid="cancel">
                {translate("action.cancel")}
              </button>
            )}
          </div>
        ) : (
          <p className="text-[13.5px] font-semibold text-muted" data-testid="no-actions">
            {translate(stage === "DONE" || stage === "CLOSED" ? "orders.historyNote" : "action.readOnly")}
          </p>
        )}
      </footer>

      {openDialog && (
        <ReasonDialog
          kind={openDialog}
          reasons={openDialog === "reject" ? REJECT_REASONS : CANCEL_REASONS}
          busy={busy}
          onClose={() => setDialog(null)}
          onConfirm={(reason) => {
            const kind = openDialog;
            setDialog(null);
            run(kind, reason);
          }}
        />
      )}
    </article>
  );
}

const DANGER_OUTLINE = "btn min-h-11 short:min-h-10 border border-danger bg-white text-danger hover:not-disabled:bg-danger-tint";

function Section({ title, children, testId }: { title: string; children: ReactNode; testId?: string }) {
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
