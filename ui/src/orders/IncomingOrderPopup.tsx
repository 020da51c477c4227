// The new-order pop-up over every screen and every dialog. It queues the orders
// that newly wait (oldest first), shows one at a time with everything the
// kitchen needs to decide, and lets the staff accept, reject, open or put it
// aside. Putting it aside only hides it here: the order stays new and the ring
// goes on. An accept or reject made here is confirmed by a short message that
// names the order, so a mistaken one is seen at once.

import { useCallback, useEffect, useId, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useBoard } from "../board/BoardProvider";
import { useNavigation } from "../navigation/NavigationProvider";
import { Chip } from "../components/Chip";
import { BellIcon, CloseIcon } from "../components/icons";
import { LAYERS, useLayer } from "../components/layers";
import { Toast } from "../components/Toast";
import { StatusChip } from "../board/StatusChip";
import { translate } from "../i18n/translate";
import { commandApi, onFocusOrder, release, type Order } from "../ipc";
import { formatDateTime, formatMoney } from "../lib/format";
import { useLatest } from "../lib/useLatest";
import { unheardReason, useSoundOutput } from "../settings/SoundOutputProvider";
import { ActionFeedback } from "./ActionFeedback";
import { AddOnLines } from "../components/AddOnLines";
import {
  INPUT_GUARD_MS,
  REJECT_REASONS,
  addressLines,
  allowedActions,
  basePriceLine,
  cashToCollect,
  courierLine,
  itemCount,
  lineTotal,
  orderLabel,
  paymentLabel,
} from "../lib/orderRules";
import { orderLink } from "./orderLink";
import { ReasonDialog } from "./ReasonDialog";
import { useInputGuard } from "./useInputGuard";
import { useOrderActions } from "./useOrderActions";

/** The ids the pop-up offers, oldest first. */
export function popupQueue(
  newOrderIds: readonly string[],
  orders: readonly Order[] | null,
  dismissed: ReadonlySet<string>,
): string[] {
  const pending = new Set((orders ?? []).filter((o) => o.status === "PENDING").map((o) => o.id));
  return [...newOrderIds].reverse().filter((id) => !dismissed.has(id) && pending.has(id));
}

const isPickup = (order: Order) => order.deliveryType === "PICKUP";

/**
 * Tab stays inside the pop-up: it moves among the controls that take input,
 * and while none does the focus stays on the pop-up itself.
 */
function moveFocusWithin(box: HTMLElement, backwards: boolean): void {
  const items = Array.from(box.querySelectorAll<HTMLElement>("button:not(:disabled)"));
  if (items.length === 0) {
    box.focus();
    return;
  }
  const at = items.indexOf(document.activeElement as HTMLElement);
  const next = backwards ? (at <= 0 ? items.length - 1 : at - 1) : (at + 1) % items.length;
  items[next]?.focus();
}


export function IncomingOrderPopup() {
  const board = useBoard();
  const { navigate } = useNavigation();
  const runner = useOrderActions();
  const titleId = useId();

  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(() => new Set());
  const [index, setIndex] = useState(0);
  const [reasonOpen, setReasonOpen] = useState(false);
  const [focusRequest, setFocusRequest] = useState<string | null>(null);
  const [done, setDone] = useState<{ text: string; n: number } | null>(null);
  const reported = useRef(new Set<string>());
  const unheard = unheardReason(useSoundOutput());

  const orders = board.data.orders;
  const queue = useMemo(() => popupQueue(board.newOrderIds, orders, dismissed), [board.newOrderIds, orders, dismissed]);
  // A requested order is shown as soon as it is in the queue.
  const requestedAt = focusRequest === null ? -1 : queue.indexOf(focusRequest);
  if (requestedAt >= 0) {
    setIndex(requestedAt);
    setFocusRequest(null);
  }
  const at = Math.max(0, Math.min(index, queue.length - 1));
  const shownId = queue[at] ?? null;
  const order = shownId === null ? null : (orders?.find((o) => o.id === shownId) ?? null);
  const ready = useInputGuard(order === null ? null : order.id, INPUT_GUARD_MS);

  // Each order that reaches the queue is reported once, for the latency log.
  useEffect(() => {
    for (const id of queue) {
      if (reported.current.has(id)) continue;
      reported.current.add(id);
      const found = orders?.find((o) => o.id === id);
      if (found) commandApi.diagOrderShown(orderLabel(found.orderNumber, found.id)).catch(() => {});
    }
  }, [queue, orders]);

  // A clicked notification (or a second start) asks for an order.
  const latest = useLatest({ board, navigate });
  useEffect(() => {
    const sub = onFocusOrder(({ orderId }) => {
      const { board: b, navigate: go } = latest.current;
      if (orderId === null) {
        setDismissed(new Set());
        return;
      }
      const waiting =
        b.newOrderIds.includes(orderId) && (b.data.orders ?? []).some((o) => o.id === orderId && o.status === "PENDING");
      if (waiting) {
        setDismissed((old) => {
          if (!old.has(orderId)) return old;
          const next = new Set(old);
          next.delete(orderId);
          return next;
        });
        setFocusRequest(orderId);
      } else {
        go("orders", orderLink(orderId));
      }
    });
    return () => release(sub);
  }, [latest]);

  const dismiss = useCallback((id: string) => setDismissed((old) => new Set(old).add(id)), []);
  const { clearFeedback } = runner;
  const close = useCallback(() => {
    if (shownId === null) return;
    clearFeedback();
    dismiss(shownId);
  }, [shownId, clearFeedback, dismiss]);

  // The message after an answer given here; each answer shows afresh.
  const answered = useCallback((answer: Order, kind: "accept" | "reject") => {
    const label = orderLabel(answer.orderNumber, answer.id);
    const text = translate(kind === "accept" ? "popup.accepted" : "popup.rejected", { order: label });
    setDone((old) => ({ text, n: (old?.n ?? 0) + 1 }));
  }, []);
  const dropDone = useCallback(() => setDone(null), []);

  const open = order !== null;
  // Escape reaches the pop-up only while it is the top layer (not while its
  // reason dialog is open over it), and hides the order only once it takes input.
  useLayer("popup", () => ready && close(), open);

  const keys = useLatest({ reasonOpen });
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (keys.current.reasonOpen) return;
      if (e.key === "Tab" && panel.current) {
        e.preventDefault();
        moveFocusWithin(panel.current, e.shiftKey);
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [open, keys]);

  // The pop-up takes the focus while it is open and gives it back where it was,
  // so typing in a dialog under it goes on where it stopped.
  useEffect(() => {
    if (!open) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    panel.current?.focus();
    return () => {
      if (before?.isConnected) before.focus();
    };
  }, [open]);

  const message = done && <Toast key={done.n} message={done.text} tone="success" onDone={dropDone} />;
  // The message keeps its place whether or not an order is shown, so it outlives the pop-up.
  if (!order) return <>{null}{message}</>;

  const actions = allowedActions(order);
  const busy = runner.busyId === order.id;
  const offline = !board.online;
  const pickup = isPickup(order);
  const waitingCount = (orders ?? []).filter((o) => o.status === "PENDING").length;
  const silent = board.alert !== null && !board.alert.soundPlayed;
  // The ring plays but cannot be heard: said as the orders screen's chip says it.
  const unheardText = !silent && unheard !== null ? translate("sound.unheard", { cause: translate(`sound.cause.${unheard}`) }) : null;
  const comment = order.address?.comment?.trim() ?? "";
  const collect = cashToCollect(order);
  const lines = addressLines(order);
  const courier = pickup ? null : courierLine(order);

  return (
    <>
      {createPortal(
        <div
          className={`fixed inset-0 ${LAYERS.popup.className} flex items-center justify-center bg-brand-deep/55 p-6`}
          data-testid="incoming-popup-backdrop"
        >
          <div
            ref={panel}
            tabIndex={-1}
            role="alertdialog"
            aria-modal="true"
            aria-labelledby={titleId}
            data-testid="incoming-popup"
            data-ready={ready}
            data-order-id={order.id}
            className="incoming-pop flex max-h-full w-[640px] max-w-full flex-col overflow-hidden rounded-card bg-white outline-none"
          >
            <header className="flex items-center gap-3 bg-brand-deep px-6 py-3.5 text-white">
              <span className="grid size-10 shrink-0 place-items-center rounded-full bg-sun text-brand-deep">
                <BellIcon size={22} />
              </span>
              <h2 id={titleId} className="font-display text-[20px] font-bold tracking-wide text-sun">
                {translate("popup.title")}
              </h2>
              <div className="ml-auto flex items-center gap-2">
                {silent && (
                  <span className="chip bg-white/15 text-white" data-testid="incoming-silent">
                    {translate("popup.silent")}
                  </span>
                )}
                <span className="chip bg-sun text-brand-deep" data-testid="incoming-waiting">
                  {translate("popup.waiting", { count: waitingCount })}
                </span>
                {queue.length > 1 && (
                  <div className="flex items-center gap-1" data-testid="incoming-nav">
                    <button
                      type="button"
                      aria-label={translate("popup.prev")}
                      title={translate("popup.prev")}
                      disabled={at === 0 || busy}
                      onClick={() => setIndex(at - 1)}
                      data-testid="incoming-prev"
                      className="grid size-9 place-items-center rounded-control bg-white/10 pb-0.5 text-[24px] leading-none font-bold hover:not-disabled:bg-white/20 disabled:opacity-40"
                    >
                      ‹
                    </button>
                    <span className="min-w-12 text-center text-[14px] font-bold tabular-nums" data-testid="incoming-position">
                      {`${at + 1} / ${queue.length}`}
                    </span>
                    <button
                      type="button"
                      aria-label={translate("popup.next")}
                      title={translate("popup.next")}
                      disabled={at >= queue.length - 1 || busy}
                      onClick={() => setIndex(at + 1)}
                      data-testid="incoming-next"
                      className="grid size-9 place-items-center rounded-control bg-white/10 pb-0.5 text-[24px] leading-none font-bold hover:not-disabled:bg-white/20 disabled:opacity-40"
                    >
                      ›
                    </button>
                  </div>
                )}
              </div>
            </header>
            {unheardText !== null && (
              <p role="status" className="bg-danger-tint px-6 py-2 text-[13.5px] font-semibold text-danger" data-testid="incoming-unheard">
                {unheardText}
              </p>
            )}

            <section className="flex items-start justify-between gap-4 border-b border-border px-6 py-4">
              <div className="flex min-w-0 flex-col gap-1.5">
                <span className="font-display text-[26px] leading-tight font-bold text-ink" data-testid="incoming-number">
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
                <span className="font-display text-[24px] leading-tight font-bold text-brand" data-testid="incoming-total">
                  {formatMoney(order.total)}
                </span>
                <span className="text-[13px] font-semibold text-ink-soft" data-testid="incoming-payment">
                  {paymentLabel(order)}
                </span>
              </div>
            </section>

            <div className="min-h-0 flex-1 overflow-y-auto px-6 py-4" data-testid="incoming-scroll">
              <h3 className="mb-2 text-[12.5px] font-bold tracking-wide text-muted uppercase">
                {translate("popup.items", { count: itemCount(order) })}
              </h3>
              <ul className="flex flex-col divide-y divide-border rounded-control border border-border">
                {order.items.map((item, i) => {
                  const base = basePriceLine(item);
                  return (
                    <li key={`${i}:${item.id ?? ""}`} className="flex items-start gap-3 px-4 py-2.5" data-testid="incoming-item">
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
                <Amount label={translate("detail.subtotal")} value={formatMoney(order.subtotal)} testId="incoming-subtotal" />
                {!pickup && (
                  <Amount
                    label={translate("detail.deliveryFee")}
                    value={formatMoney(order.deliveryFee)}
                    testId="incoming-delivery-fee"
                  />
                )}
                {order.discount > 0 && (
                  <Amount
                    label={translate("detail.discount") + (order.promoCode ? ` (${order.promoCode})` : "")}
                    value={`−${formatMoney(order.discount)}`}
                    testId="incoming-discount"
                  />
                )}
                <Amount label={translate("detail.total")} value={formatMoney(order.total)} strong />
                {collect > 0 && (
                  <Amount
                    label={translate("detail.cashToCollect")}
                    value={formatMoney(collect)}
                    testId="incoming-collect"
                    strong
                  />
                )}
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
                        {lines.length > 0
                          ? lines.map((line) => <p key={line}>{line}</p>)
                          : translate("detail.noAddress")}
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

            <footer className="flex flex-col gap-3 border-t border-border bg-ivory px-6 py-4">
              <ActionFeedback feedback={runner.feedback} orderId={order.id} testId="incoming-feedback" />
              {offline && (
                <p className="rounded-control bg-warn-tint px-4 py-2.5 text-[14px] font-semibold text-warn">
                  {translate("offline.actionsBlocked")}
                </p>
              )}
              {actions.acceptOrReject && (
                <div className="flex gap-2">
                  <button
                    type="button"
                    className="btn btn-cta min-h-[56px] flex-[2] text-[17px]"
                    disabled={busy || offline || !ready}
                    onClick={() => void runner.act(order, "accept").then((ok) => ok && answered(order, "accept"))}
                    data-testid="incoming-accept"
                  >
                    {translate(busy ? "popup.saving" : "popup.accept")}
                  </button>
                  <button
                    type="button"
                    className="btn min-h-[56px] flex-1 border-2 border-danger bg-white text-danger hover:not-disabled:bg-danger-tint"
                    disabled={busy || offline || !ready}
                    onClick={() => setReasonOpen(true)}
                    data-testid="incoming-reject"
                  >
                    {translate("action.reject")}
                  </button>
                </div>
              )}
              <div className="flex items-center gap-2">
                <button
                  type="button"
                  className="btn btn-ghost min-h-10 flex-1 text-[14px]"
                  disabled={busy || !ready}
                  onClick={() => {
                    dismiss(order.id);
                    clearFeedback();
                    navigate("orders", orderLink(order.id));
                  }}
                  data-testid="incoming-details"
                >
                  {translate("popup.details")}
                </button>
                <button
                  type="button"
                  className="btn btn-ghost min-h-10 flex-1 text-[14px]"
                  disabled={busy || !ready}
                  title={translate("popup.closeHint")}
                  onClick={close}
                  data-testid="incoming-close"
                >
                  <CloseIcon size={16} />
                  {translate("popup.close")}
                </button>
              </div>
              <p className="text-[12.5px] leading-snug text-muted">{translate("popup.closeHint")}</p>
            </footer>
          </div>
          {reasonOpen && (
            <ReasonDialog
              kind="reject"
              reasons={REJECT_REASONS}
              busy={busy}
              layer="overPopup"
              onClose={() => setReasonOpen(false)}
              onConfirm={(reason) => {
                setReasonOpen(false);
                void runner.act(order, "reject", reason).then((ok) => ok && answered(order, "reject"));
              }}
            />
          )}
        </div>,
        document.body,
      )}
      {message}
    </>
  );
}

function Amount({ label, value, testId, strong = false }: { label: string; value: string; testId?: string; strong?: boolean }) {
  return (
    <div className={`flex items-baseline justify-between gap-4 ${strong ? "font-bold text-ink" : "text-ink-soft"}`}>
      <dt>{label}</dt>
      <dd className="tabular-nums" data-testid={testId}>
        {value}
      </dd>
    </div>
  );
}
