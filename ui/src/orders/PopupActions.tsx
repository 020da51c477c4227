// The new-order pop-up's foot: the last action's outcome, the offline note,
// accept and reject while the order allows them, and the ways to open the
// order on the orders screen or put it aside.

import { CloseIcon } from "../components/icons";
import { translate } from "../i18n/translate";
import type { Order } from "../ipc";
import { allowedActions } from "../lib/orderRules";
import { ActionFeedback } from "./ActionFeedback";
import type { Feedback } from "./useOrderActions";

export interface PopupActionsProps {
  order: Order;
  feedback: Feedback | null;
  busy: boolean;
  /**
   * A move of the order is in flight, sent from another view or possibly still landing: it is
   * neither accepted nor rejected again meanwhile.
   */
  inFlight?: boolean;
  offline: boolean;
  /** Whether the pop-up takes input yet. */
  ready: boolean;
  onAccept: () => void;
  onReject: () => void;
  onDetails: () => void;
  onClose: () => void;
}

export function PopupActions({ order, feedback, busy, inFlight = false, offline, ready, onAccept, onReject, onDetails, onClose }: PopupActionsProps) {
  const actions = allowedActions(order);
  return (
    <footer className="flex flex-col gap-3 border-t border-border bg-ivory px-6 py-4">
      <ActionFeedback feedback={feedback} orderId={order.id} testId="incoming-feedback" />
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
            disabled={busy || inFlight || offline || !ready}
            onClick={onAccept}
            data-testid="incoming-accept"
          >
            {translate(busy ? "popup.saving" : "popup.accept")}
          </button>
          <button
            type="button"
            className="btn min-h-[56px] flex-1 border-2 border-danger bg-white text-danger hover:not-disabled:bg-danger-tint"
            disabled={busy || inFlight || offline || !ready}
            onClick={onReject}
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
          onClick={onDetails}
          data-testid="incoming-details"
        >
          {translate("popup.details")}
        </button>
        <button
          type="button"
          className="btn btn-ghost min-h-10 flex-1 text-[14px]"
          disabled={busy || !ready}
          title={translate("popup.closeHint")}
          onClick={onClose}
          data-testid="incoming-close"
        >
          <CloseIcon size={16} />
          {translate("popup.close")}
        </button>
      </div>
      <p className="text-[12.5px] leading-snug text-muted" data-testid="incoming-hint">
        {translate("popup.closeHint")}
      </p>
    </footer>
  );
}
