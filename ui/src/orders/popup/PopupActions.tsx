// The new-order pop-up's foot: the last action's outcome, the offline note,
// accept and reject while the order allows them, and the ways to open the
// order on the orders screen or put it aside. Until the pop-up takes presses
// its buttons say they are paused (they keep the focus Tab gives them), and a
// press the pause held is told why in the line under them, in place of close's
// tip: it covers nothing of the order, and nothing moves as it comes and goes.

import { useId, type ReactNode } from "react";
import { CloseIcon } from "../../components/icons";
import { translate } from "../../i18n/translate";
import type { Order } from "../../ipc";
import type { HeldPress } from "../../lib/handPause";
import { allowedActions } from "../../lib/orderRules";
import { ActionFeedback } from "../ActionFeedback";
import type { Feedback } from "../useOrderActions";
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
  /** The last press the pause held, while the word on it shows, and how many were held (n). */
  held: (HeldPress & { n: number }) | null;
  onAccept: () => void;
  onReject: () => void;
  onDetails: () => void;
  onClose: () => void;
}

/** One of the foot's buttons, in the order they stand (and Tab reaches them). */
interface FootButton {
  shown: boolean;
  /** The row it stands in: the answers, or the ways on. */
  row: "answer" | "on";
  testId: string;
  className: string;
  label: ReactNode;
  disabled: boolean;
  press: () => void;
  describedBy?: string;
}

const ANSWER = "btn min-h-[56px] short:min-h-12";
const ON = "btn btn-ghost min-h-10 flex-1 text-[14px] short:min-h-9";

export function PopupActions(props: PopupActionsProps) {
  const { order, feedback, sending, inFlight = false, offline, ready, held, onAccept, onReject, onDetails, onClose } = props;
  const acceptOrReject = order !== null && allowedActions(order).acceptOrReject;
  const paused = !ready || undefined;
  // Neither accepted nor rejected again while a move of it is on its way, from here or elsewhere.
  const busy = sending || inFlight;
  const hintId = useId();
  const buttons: FootButton[] = [
    {
      shown: acceptOrReject,
      row: "answer",
      testId: "incoming-accept",
      className: `${ANSWER} btn-cta flex-[2] text-[17px]`,
      label: translate(sending ? "popup.saving" : "popup.accept"),
      disabled: busy || offline,
      press: onAccept,
    },
    {
      shown: acceptOrReject,
      row: "answer",
      testId: "incoming-reject",
      className: `${ANSWER} flex-1 border-2 border-danger bg-white text-danger hover:not-disabled:bg-danger-tint`,
      label: translate("action.reject"),
      disabled: busy || offline,
      press: onReject,
    },
    {
      shown: order !== null,
      row: "on",
      testId: "incoming-details",
      className: ON,
      label: translate("popup.details"),
      disabled: sending,
      press: onDetails,
    },
    {
      shown: true,
      row: "on",
      testId: "incoming-close",
      className: ON,
      label: (
        <>
          <CloseIcon size={16} />
          {translate("popup.close")}
        </>
      ),
      disabled: sending,
      press: onClose,
      describedBy: hintId,
    },
  ];
  const row = (which: FootButton["row"]) =>
    buttons
      .filter((b) => b.shown && b.row === which)
      .map((b) => (
        <button
          key={b.testId}
          type="button"
          className={b.className}
          disabled={b.disabled}
          aria-disabled={paused}
          aria-describedby={b.describedBy}
          onClick={b.press}
          data-testid={b.testId}
        >
          {b.label}
        </button>
      ));
  return (
    <div
      className="flex shrink-0 flex-col gap-3 border-t border-border bg-ivory px-6 py-4 short:gap-2 short:py-3"
      data-popup-stops={POPUP_STOPS.actions}
    >
      {order !== null && <ActionFeedback feedback={feedback} orderId={order.id} testId="incoming-feedback" />}
      {offline && order !== null && (
        <p className="rounded-control bg-warn-tint px-4 py-2.5 text-[14px] font-semibold text-warn">
          {translate("offline.actionsBlocked")}
        </p>
      )}
      {acceptOrReject && <div className="flex gap-2">{row("answer")}</div>}
      <div className="flex items-center gap-2">{row("on")}</div>
      {/* Close's tip, written out under it; a held press is told in its place, drawn afresh for
          each, the cell as tall as the taller of the two so nothing moves. */}
      <div className="grid text-[12.5px] leading-snug *:col-start-1 *:row-start-1">
        <p id={hintId} className={`text-muted ${held ? "invisible" : ""}`} data-testid="incoming-hint">
          {translate("popup.closeHint")}
        </p>
        <p role="status" className="font-semibold text-brand-deep">
          {held && (
            <span key={held.n} className="held-word block" data-testid="incoming-held">
              {translate(held.cause === "change" ? "popup.held" : "popup.heldRepeats")}
            </span>
          )}
        </p>
      </div>
    </div>
  );
}
