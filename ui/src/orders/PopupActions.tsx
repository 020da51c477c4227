// The new-order pop-up's foot: the last action's outcome, the offline note,
// accept and reject while the order allows them, and the ways to open the
// order on the orders screen or put it aside. Until the pop-up takes presses
// its buttons say they are paused (they keep the focus Tab gives them), and a
// press the pause held is told why just above them.

import { useId } from "react";
import { CloseIcon } from "../components/icons";
import { translate } from "../i18n/translate";
import type { Order } from "../ipc";
import { allowedActions } from "../lib/orderRules";
import { ActionFeedback } from "./ActionFeedback";
import type { Feedback } from "./useOrderActions";
import { POPUP_STOPS } from "./popupStops";

export interface PopupActionsProps {
  /** The order shown; null while the pop-up only says that the order it showed has gone. */
  order: Order | null;
  feedback: Feedback | null;
  /** Its answer is being sent from here. */
  sending: boolean;
  /**
   * A move of the order is in flight, sent from another view or possibly still landing: it is
   * neither accepted nor rejected again meanwhile.
   */
  inFlight?: boolean;
  offline: boolean;
  /** Whether the pop-up takes input yet. */
  ready: boolean;
  /** How many presses were held, while the word on them shows (0: none a moment ago). */
  heldWord: number;
  onAccept: () => void;
  onReject: () => void;
  onDetails: () => void;
  onClose: () => void;
}

export function PopupActions(props: PopupActionsProps) {
  const { order, feedback, sending, inFlight = false, offline, ready, heldWord, onAccept, onReject, onDetails, onClose } = props;
  const acceptOrReject = order !== null && allowedActions(order).acceptOrReject;
  const paused = !ready || undefined;
  // Neither accepted nor rejected again while a move of it is on its way, from here or elsewhere.
  const busy = sending || inFlight;
  const hintId = useId();
  return (
    <div
      className="relative flex shrink-0 flex-col gap-3 border-t border-border bg-ivory px-6 py-4 short:gap-2 short:py-3"
      data-popup-stops={POPUP_STOPS.actions}
    >
      {/* Over the foot's top edge, so nothing beneath the hand moves as it comes and goes; drawn
          afresh for each press held, so each is seen. */}
      {heldWord > 0 && (
        <p
          key={heldWord}
          role="status"
          className="held-word absolute right-6 bottom-full left-6 mb-2 rounded-control bg-brand-deep px-4 py-2 text-[13.5px] font-semibold text-white shadow-float"
          data-testid="incoming-held"
        >
          {translate("popup.held")}
        </p>
      )}
      {order !== null && <ActionFeedback feedback={feedback} orderId={order.id} testId="incoming-feedback" />}
      {offline && order !== null && (
        <p className="rounded-control bg-warn-tint px-4 py-2.5 text-[14px] font-semibold text-warn">
          {translate("offline.actionsBlocked")}
        </p>
      )}
      {acceptOrReject && (
        <div className="flex gap-2">
          <button
            type="button"
            className="btn btn-cta min-h-[56px] flex-[2] text-[17px] short:min-h-12"
            disabled={busy || offline}
            aria-disabled={paused}
            onClick={onAccept}
            data-testid="incoming-accept"
          >
            {translate(sending ? "popup.saving" : "popup.accept")}
          </button>
          <button
            type="button"
            className="btn min-h-[56px] flex-1 border-2 border-danger bg-white text-danger hover:not-disabled:bg-danger-tint short:min-h-12"
            disabled={busy || offline}
            aria-disabled={paused}
            onClick={onReject}
            data-testid="incoming-reject"
          >
            {translate("action.reject")}
          </button>
        </div>
      )}
      <div className="flex items-center gap-2">
        {order !== null && (
          <button
            type="button"
            className="btn btn-ghost min-h-10 flex-1 text-[14px] short:min-h-9"
            disabled={sending}
            aria-disabled={paused}
            onClick={onDetails}
            data-testid="incoming-details"
          >
            {translate("popup.details")}
          </button>
        )}
        <button
          type="button"
          className="btn btn-ghost min-h-10 flex-1 text-[14px] short:min-h-9"
          disabled={sending}
          aria-disabled={paused}
          aria-describedby={hintId}
          onClick={onClose}
          data-testid="incoming-close"
        >
          <CloseIcon size={16} />
          {translate("popup.close")}
        </button>
      </div>
      {/* Close's tip, written out under it. */}
      <p id={hintId} className="text-[12.5px] leading-snug text-muted" data-testid="incoming-hint">
        {translate("popup.closeHint")}
      </p>
    </div>
  );
}
