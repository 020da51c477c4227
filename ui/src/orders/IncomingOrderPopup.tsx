// The new-order pop-up over every screen and every dialog. It queues the orders
// that newly wait (oldest first), shows one at a time with everything the
// kitchen needs to decide, and lets the staff accept, reject, open or put it
// aside. Putting it aside only hides it here: the order stays new and the ring
// goes on. An accept or reject made here is confirmed by a short message that
// names the order, so a mistaken one is seen at once.

import { useCallback, useEffect, useId, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useBoard } from "../board/BoardProvider";
import { LAYERS, useLayer } from "../components/layers";
import { Toast } from "../components/Toast";
import { translate } from "../i18n/translate";
import { commandApi, onFocusOrder, release, type Order } from "../ipc";
import { INPUT_GUARD_MS, REJECT_REASONS, orderLabel } from "../lib/orderRules";
import { useLatest } from "../lib/useLatest";
import { useNavigation } from "../navigation/NavigationProvider";
import { unheardReason, useSoundOutput } from "../settings/SoundOutputProvider";
import { orderLink } from "./orderLink";
import { PopupActions } from "./PopupActions";
import { PopupHeader } from "./PopupHeader";
import { PopupDetails, PopupSummary } from "./PopupOrder";
import { NOTHING_SHOWN, placeInQueue, popupQueue, type PopupPlace } from "./popupRules";
import { ReasonDialog } from "./ReasonDialog";
import { useInputGuard } from "./useInputGuard";
import { useOrderActions } from "./useOrderActions";
import { usePopupFocus } from "./usePopupFocus";

export function IncomingOrderPopup() {
  const board = useBoard();
  const { navigate } = useNavigation();
  const runner = useOrderActions();
  const titleId = useId();

  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(() => new Set());
  const [place, setPlace] = useState<PopupPlace>(NOTHING_SHOWN);
  const [reasonOpen, setReasonOpen] = useState(false);
  const [focusRequest, setFocusRequest] = useState<string | null>(null);
  const [done, setDone] = useState<{ text: string; n: number } | null>(null);
  const reported = useRef(new Set<string>());
  const unheard = unheardReason(useSoundOutput());

  const orders = board.data.orders;
  const queue = useMemo(() => popupQueue(board.newOrderIds, orders, dismissed), [board.newOrderIds, orders, dismissed]);
  // A requested order is shown as soon as it is in the queue. Otherwise the
  // order being read stays in front until the person moves on: arrivals change
  // only the count and the position.
  const requestedAt = focusRequest === null ? -1 : queue.indexOf(focusRequest);
  const current = requestedAt >= 0 ? { id: focusRequest, at: requestedAt } : placeInQueue(queue, place);
  if (requestedAt >= 0) setFocusRequest(null);
  if (current !== place) setPlace(current);
  const { at, id: shownId } = current;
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
  const panel = useRef<HTMLDivElement>(null);
  const holdsKeys = usePopupFocus(panel, open, reasonOpen);
  // Escape reaches the pop-up only while it is the top layer (not while its
  // reason dialog is open over it), and hides the order only once it takes
  // input and has the keyboard: an Escape typed into a field is the field's.
  useLayer("popup", () => ready && holdsKeys() && close(), open);

  const message = done && <Toast key={done.n} message={done.text} tone="success" onDone={dropDone} />;
  // The message keeps its place whether or not an order is shown, so it outlives the pop-up.
  if (!order) return <>{null}{message}</>;

  const busy = runner.busyId === order.id;
  const waitingCount = (orders ?? []).filter((o) => o.status === "PENDING").length;
  const silent = board.alert !== null && !board.alert.soundPlayed;
  // The ring plays but cannot be heard: said as the orders screen's chip says it.
  const unheardText = !silent && unheard !== null ? translate("sound.unheard", { cause: translate(`sound.cause.${unheard}`) }) : null;

  return (
    <>
      {createPortal(
        <div
          className={`incoming-backdrop fixed inset-0 ${LAYERS.popup.className} flex items-center justify-center bg-brand-deep/55 px-6 pt-6 pb-(--toast-room)`}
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
            <PopupHeader
              titleId={titleId}
              silent={silent}
              waitingCount={waitingCount}
              at={at}
              queued={queue.length}
              busy={busy}
              onMove={(to) => setPlace({ id: queue[to] ?? null, at: to })}
            />
            {unheardText !== null && (
              <p role="status" className="bg-danger-tint px-6 py-2 text-[13.5px] font-semibold text-danger" data-testid="incoming-unheard">
                {unheardText}
              </p>
            )}
            <PopupSummary order={order} />
            {/* Drawn afresh for each order, so each starts at its top. */}
            <PopupDetails key={order.id} order={order} />
            <PopupActions
              order={order}
              feedback={runner.feedback}
              busy={busy}
              inFlight={runner.isBusy(order.id)}
              offline={!board.online}
              ready={ready}
              onAccept={() => void runner.act(order, "accept").then((ok) => ok && answered(order, "accept"))}
              onReject={() => setReasonOpen(true)}
              onDetails={() => {
                dismiss(order.id);
                clearFeedback();
                navigate("orders", orderLink(order.id));
              }}
              onClose={close}
            />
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
