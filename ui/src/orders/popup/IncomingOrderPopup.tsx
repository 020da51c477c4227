// The new-order pop-up over every screen and every dialog. It queues the orders
// that newly wait (oldest first, usePopupQueue.ts), shows one at a time with
// everything the kitchen needs to decide, and lets the staff accept, reject,
// open or put it aside. Putting it aside only hides it here: the order stays new
// and the ring goes on. An accept or reject made here is confirmed by a short
// message that names the order, so a mistaken one is seen at once; while one
// waits for the platform's answer the staff may go on to the next order. An
// order that leaves it by another hand while it is shown (the customer cancelled
// it, it was answered elsewhere) is said where it was, and the pop-up stays
// until that is read. Each arrival is said in the page's polite live region.
//
// It comes unbidden: it takes the keyboard only once keys already moving have
// rested, and as it goes the page waits for the hand's pause while the focus
// lands near where it was (layerFocus.ts). Each order it shows takes a press
// only after the hand's pause; a press held then says why, and a key held puts
// the focus back on the pop-up, from where Tab reaches accept. Its reason dialog
// belongs to the order it was opened for and closes as that order leaves.

import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { useBoard } from "../../board/BoardProvider";
import { LAYERS, focusFirstOf, useLayer } from "../../components/layers";
import { Toast } from "../../components/Toast";
import { translate } from "../../i18n/translate";
import type { Order } from "../../ipc";
import { HAND_PAUSE_MS, typesText, useHandPause, type HeldPress } from "../../lib/handPause";
import { REJECT_REASONS, countWaiting, orderLabel } from "../../lib/orderRules";
import { useNavigation } from "../../navigation/NavigationProvider";
import { unheardReason, useSoundOutput } from "../../settings/SoundOutputProvider";
import { orderLink } from "../orderLink";
import { PopupActions } from "./PopupActions";
import { PopupHeader } from "./PopupHeader";
import { PopupDetails, PopupSummary } from "./PopupOrder";
import { popupStops } from "./popupStops";
import { ReasonDialog } from "../ReasonDialog";
import { useOrderActions } from "../useOrderActions";
import { usePopupArrivals, usePopupQueue } from "./usePopupQueue";

const STEPS: Record<string, -1 | 1> = { ArrowLeft: -1, ArrowRight: 1 };

/** How long the word on a held press stays, after the last one. */
const HELD_WORD_MS = 2 * HAND_PAUSE_MS;

const LAYER_OPTIONS = { stops: popupStops, first: (root: HTMLElement) => root, unbidden: true } as const;

export function IncomingOrderPopup() {
  const board = useBoard();
  const { navigate } = useNavigation();
  const runner = useOrderActions();
  const titleId = useId();
  const summaryId = useId();
  const { queue, at, order, gone, shownKey, moveTo, dismiss, clearGone, answered } = usePopupQueue();
  const announced = usePopupArrivals(queue, board.data.orders);

  // The reason dialog belongs to the order it was opened for.
  const [reasonFor, setReasonFor] = useState<string | null>(null);
  const [done, setDone] = useState<{ text: string; n: number } | null>(null);
  // The last press the pause held, said briefly under the buttons.
  const [held, setHeld] = useState<(HeldPress & { n: number }) | null>(null);
  const unheard = unheardReason(useSoundOutput());

  const panel = useRef<HTMLDivElement>(null);
  const open = shownKey !== null;
  const reasonOpen = reasonFor !== null && reasonFor === order?.id;
  const { clearFeedback } = runner;
  const close = useCallback(() => {
    clearGone();
    if (order === null) return;
    clearFeedback();
    dismiss(order.id);
  }, [order, clearGone, clearFeedback, dismiss]);

  const onHeld = useCallback((press: HeldPress) => {
    // A key held leaves the focus where the next Tab reaches accept, whatever it was on.
    if (press.byKey) focusFirstOf(panel.current);
    setHeld((last) => ({ ...press, n: (last?.n ?? 0) + 1 }));
  }, []);
  const ready = useHandPause(panel, shownKey, { appear: "always", change: "always", untilKeysRest: true, onHeld });
  // Escape reaches the pop-up only while it is the top layer (not while its reason dialog is
  // open over it), and hides the order only once it takes input and has the keyboard: an
  // Escape typed into a field is the field's. Whether it takes input is asked of the page as the
  // pause marks it, not of the last drawing, which may lag behind it by a moment.
  useLayer("popup", () => panel.current?.getAttribute("aria-disabled") !== "true" && close(), open, {
    root: panel,
    ...LAYER_OPTIONS,
    onKeyHeld: onHeld,
  });
  useEffect(() => {
    if (held === null) return;
    const timer = setTimeout(() => setHeld(null), HELD_WORD_MS);
    return () => clearTimeout(timer);
  }, [held]);

  // Another order in front: the focus goes to the pop-up, from where Tab reaches its accept first.
  useLayoutEffect(() => {
    if (shownKey !== null) focusFirstOf(panel.current);
  }, [shownKey]);

  // The message after an answer given here; each answer shows afresh.
  const confirm = useCallback((answer: Order, kind: "accept" | "reject") => {
    const label = orderLabel(answer.orderNumber, answer.id);
    const text = translate(kind === "accept" ? "popup.accepted" : "popup.rejected", { order: label });
    setDone((old) => ({ text, n: (old?.n ?? 0) + 1 }));
  }, []);
  const dropDone = useCallback(() => setDone(null), []);

  // ← and → walk the queue from anywhere in the pop-up.
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const by = STEPS[e.key];
    if (by === undefined || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || typesText(e.target)) return;
    e.preventDefault();
    moveTo(at + by);
  };

  const message = done && <Toast key={done.n} message={done.text} tone="success" onDone={dropDone} />;
  // Said politely, whatever is on screen; the region is in the page before anything is said in it.
  const announcer = (
    <p role="status" className="sr-only" data-testid="incoming-announce">
      {announced}
    </p>
  );
  // The message keeps its place whether or not an order is shown, so it outlives the pop-up.
  if (!open)
    return (
      <>
        {null}
        {message}
        {announcer}
      </>
    );

  const sending = order !== null && runner.isSending(order.id);
  const waitingCount = countWaiting(board.data.orders);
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
            onKeyDown={onKeyDown}
            className="incoming-pop flex h-full max-h-[720px] w-[640px] max-w-full flex-col overflow-hidden rounded-card bg-white outline-none"
          >
            <PopupHeader
              titleId={titleId}
              silent={silent}
              waitingCount={waitingCount}
              at={at}
              queued={order === null ? 0 : queue.length}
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
              sending={sending}
              inFlight={order !== null && runner.isBusy(order.id)}
              offline={!board.online}
              ready={ready}
              held={held}
              onAccept={() => {
                if (order === null) return;
                answered(order.id, "accept");
                void runner.act(order, "accept").then((ok) => ok && confirm(order, "accept"));
              }}
              onReject={() => {
                clearGone();
                setReasonFor(order?.id ?? null);
              }}
              onDetails={() => {
                if (order === null) return;
                clearGone();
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
              busy={sending}
              layer="overPopup"
              orderId={order.id}
              onClose={() => setReasonFor(null)}
              onConfirm={(reason) => {
                setReasonFor(null);
                answered(order.id, "reject");
                void runner.act(order, "reject", reason).then((ok) => ok && confirm(order, "reject"));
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
