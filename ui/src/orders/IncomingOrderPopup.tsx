// The new-order pop-up over every screen and every dialog. It queues the orders
// that newly wait (oldest first), shows one at a time with everything the
// kitchen needs to decide, and lets the staff accept, reject, open or put it
// aside. Putting it aside only hides it here: the order stays new and the ring
// goes on. An accept or reject made here is confirmed by a short message that
// names the order, so a mistaken one is seen at once. An order that leaves it
// by another hand while it is shown (the customer cancelled it, it was answered
// elsewhere) is said where it was, and the pop-up stays until that is read.
// Each arrival is said in the page's polite live region.

import { useCallback, useEffect, useId, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useBoard } from "../board/BoardProvider";
import { LAYERS, useLayer } from "../components/layers";
import { Toast } from "../components/Toast";
import { translate } from "../i18n/translate";
import { commandApi, onFocusOrder, release, type Order } from "../ipc";
import { useHandPause } from "../lib/handPause";
import { REJECT_REASONS, countWaiting, orderLabel, waitsForAnswer } from "../lib/orderRules";
import { useLatest } from "../lib/useLatest";
import { useNavigation } from "../navigation/NavigationProvider";
import { unheardReason, useSoundOutput } from "../settings/SoundOutputProvider";
import { orderLink } from "./orderLink";
import { PopupActions } from "./PopupActions";
import { PopupHeader } from "./PopupHeader";
import { PopupDetails, PopupSummary } from "./PopupOrder";
import { NOTHING_SHOWN, arrivalText, goneText, placeInQueue, popupQueue, type PopupAnswer, type PopupPlace } from "./popupRules";
import { ReasonDialog } from "./ReasonDialog";
import { useOrderActions } from "./useOrderActions";
import { usePopupFocus } from "./usePopupFocus";

export function IncomingOrderPopup() {
  const board = useBoard();
  const { navigate } = useNavigation();
  const runner = useOrderActions();
  const titleId = useId();
  const summaryId = useId();

  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(() => new Set());
  const [place, setPlace] = useState<PopupPlace>(NOTHING_SHOWN);
  // The reason dialog belongs to the order it was opened for.
  const [reasonFor, setReasonFor] = useState<string | null>(null);
  // What is said where an order was that left by another hand; it stays until the next answer here.
  const [gone, setGone] = useState<{ text: string; n: number } | null>(null);
  // The last answer sent from here: the order it moves leaves the pop-up by its own hand.
  const [sent, setSent] = useState<{ id: string; kind: PopupAnswer } | null>(null);
  // The orders said in the live region so far, and what it says now.
  const [heard, setHeard] = useState<{ ids: ReadonlySet<string>; text: string }>(() => ({ ids: new Set(), text: "" }));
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
  if (current !== place) {
    // The order shown has left the queue, not as an answer from here made it, nor put aside: say so where it was.
    const left = place.id;
    if (left !== null && current.id !== left && !queue.includes(left) && !dismissed.has(left)) {
      const text = goneText(left, orders?.find((o) => o.id === left) ?? null, sent?.id === left ? sent.kind : null);
      if (text !== null) setGone((old) => ({ text, n: (old?.n ?? 0) + 1 }));
    }
    setPlace(current);
  }
  const { at, id: shownId } = current;
  const order = shownId === null ? null : (orders?.find((o) => o.id === shownId) ?? null);
  const panel = useRef<HTMLDivElement>(null);
  const shownKey = order !== null ? order.id : gone !== null ? `gone ${gone.n}` : null;
  const ready = useHandPause(panel, shownKey, { appear: "always", change: "always" });
  const reasonOpen = reasonFor !== null && reasonFor === order?.id;

  // Each order that reaches the queue is said once in the live region: its label and its total.
  const arrived = queue.filter((id) => !heard.ids.has(id));
  if (arrived.length > 0) {
    const found = arrived.flatMap((id) => orders?.find((o) => o.id === id) ?? []);
    setHeard({ ids: new Set([...heard.ids, ...arrived]), text: found.length > 0 ? arrivalText(found) : heard.text });
  }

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
        b.newOrderIds.includes(orderId) && (b.data.orders ?? []).some((o) => o.id === orderId && waitsForAnswer(o));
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
    setGone(null);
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

  const open = shownKey !== null;
  const moveTo = (to: number) => {
    if (to < 0 || to >= queue.length || runner.busyId !== null) return;
    setGone(null);
    setPlace({ id: queue[to] ?? null, at: to });
  };
  const holdsKeys = usePopupFocus(panel, open, { covered: reasonOpen, shown: shownKey, step: (by) => moveTo(at + by) });
  // Escape reaches the pop-up only while it is the top layer (not while its
  // reason dialog is open over it), and hides the order only once it takes
  // input and has the keyboard: an Escape typed into a field is the field's.
  useLayer("popup", () => ready && holdsKeys() && close(), open, { holdsKeys });

  const message = done && <Toast key={done.n} message={done.text} tone="success" onDone={dropDone} />;
  // Said politely, whatever is on screen; the region is in the page before anything is said in it.
  const announcer = (
    <p role="status" className="sr-only" data-testid="incoming-announce">
      {heard.text}
    </p>
  );
  // The message keeps its place whether or not an order is shown, so it outlives the pop-up.
  if (!open) return <>{null}{message}{announcer}</>;

  const busy = order !== null && runner.busyId === order.id;
  const waitingCount = countWaiting(orders);
  const silent = board.alert !== null && !board.alert.soundPlayed;
  // The ring plays but cannot be heard: said as the orders screen's chip says it.
  const unheardText = !silent && unheard !== null ? translate("sound.unheard", { cause: translate(`sound.cause.${unheard}`) }) : null;
  const goneLine = gone && (
    <p
      id={order === null ? summaryId : undefined}
      role="alert"
      className={`bg-warn-tint px-6 text-[15px] font-semibold text-warn ${order === null ? "grid flex-1 place-items-center py-6 text-center text-[18px]" : "py-2.5"}`}
      data-testid="incoming-gone"
    >
      {gone.text}
    </p>
  );

  return (
    <>
      {createPortal(
        <div
          className={`incoming-backdrop fixed inset-0 ${LAYERS.popup.className} flex items-center justify-center bg-brand-deep/55 px-6 pt-6 pb-(--toast-room)`}
          data-testid="incoming-popup-backdrop"
        >
          {/* One height whatever the order's length, so its foot (and accept in it) stays in one place. */}
          <div
            ref={panel}
            tabIndex={-1}
            role="alertdialog"
            aria-modal="true"
            aria-labelledby={titleId}
            aria-describedby={summaryId}
            data-testid="incoming-popup"
            data-ready={ready}
            data-order-id={order?.id}
            className="incoming-pop flex h-full max-h-[720px] w-[640px] max-w-full flex-col overflow-hidden rounded-card bg-white outline-none"
          >
            <PopupHeader
              titleId={titleId}
              silent={silent}
              waitingCount={waitingCount}
              at={at}
              queued={order === null ? 0 : queue.length}
              busy={busy}
              onMove={moveTo}
            />
            {unheardText !== null && (
              <p role="status" className="bg-danger-tint px-6 py-2 text-[13.5px] font-semibold text-danger" data-testid="incoming-unheard">
                {unheardText}
              </p>
            )}
            {goneLine}
            {order !== null && <PopupSummary order={order} id={summaryId} />}
            {/* Drawn afresh for each order, so each starts at its top. */}
            {order !== null && <PopupDetails key={order.id} order={order} />}
            <PopupActions
              order={order}
              feedback={runner.feedback}
              busy={busy}
              inFlight={order !== null && runner.isBusy(order.id)}
              offline={!board.online}
              ready={ready}
              onAccept={() => {
                if (order === null || runner.busyId !== null) return;
                setGone(null);
                setSent({ id: order.id, kind: "accept" });
                void runner.act(order, "accept").then((ok) => ok && answered(order, "accept"));
              }}
              onReject={() => {
                setGone(null);
                setReasonFor(order?.id ?? null);
              }}
              onDetails={() => {
                if (order === null) return;
                setGone(null);
                dismiss(order.id);
                clearFeedback();
                navigate("orders", orderLink(order.id));
              }}
              onClose={close}
            />
          </div>
          {reasonOpen && order !== null && (
            <ReasonDialog
              kind="reject"
              reasons={REJECT_REASONS}
              busy={busy}
              layer="overPopup"
              onClose={() => setReasonFor(null)}
              onConfirm={(reason) => {
                setReasonFor(null);
                setSent({ id: order.id, kind: "reject" });
                void runner.act(order, "reject", reason).then((ok) => ok && answered(order, "reject"));
              }}
            />
          )}
        </div>,
        document.body,
      )}
      {message}
      {announcer}
    </>
  );
}
