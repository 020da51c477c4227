// The order detail's foot: the last action's outcome, the offline note, and
// the actions the order's status allows, with the reason dialog of a reject
// or a cancel. After an action the focus goes to the order's next step, or to
// its card in the list when it has none, so the keyboard goes on where the work is.

import { useLayoutEffect, useRef, useState } from "react";
import { translate } from "../i18n/translate";
import type { Order } from "../ipc";
import { CANCEL_REASONS, REJECT_REASONS, allowedActions, hasAnyAction, type OrderStage } from "../lib/orderRules";
import { focusWork } from "../lib/workFocus";
import { ActionFeedback } from "./ActionFeedback";
import { NEXT_STEP_BUTTONS } from "./detailRules";
import { ReasonDialog } from "./ReasonDialog";
import type { ActionKind, OrderActions } from "./useOrderActions";

const TALL = "min-h-11 short:min-h-10";
const DANGER_OUTLINE = `btn ${TALL} border border-danger bg-white text-danger hover:not-disabled:bg-danger-tint`;
const SUCCESS = `btn ${TALL} flex-1 bg-success text-white hover:not-disabled:bg-success-ink`;

/** One of the foot's buttons, in the order they stand. */
interface FootButton {
  shown: boolean;
  testId: string;
  className: string;
  label: string;
  press: () => void;
}

export interface DetailActionsProps {
  order: Order;
  stage: OrderStage;
  runner: OrderActions;
  offline: boolean;
  /** Whether the buttons take presses yet (the hand's pause is over). */
  ready: boolean;
  /** The buttons shown, as one text (detailRules' shownButtons). */
  buttons: string;
}

/** Whether the focus has gone from where it was (its element left the page or could no longer hold it). */
const focusLost = () => {
  const at = document.activeElement;
  return at === null || at === document.body || !at.isConnected || (at as HTMLElement).matches(":disabled");
};

/** The order's card in the list, or the list's own stop when the order has left the tab shown. */
function focusCard(id: string): void {
  const card = document.querySelector<HTMLElement>(`[data-testid=order-card][data-order-id="${CSS.escape(id)}"]`);
  if (card) card.focus({ preventScroll: true });
  else focusWork();
}

export function DetailActions({ order, stage, runner, offline, ready, buttons }: DetailActionsProps) {
  // The reason dialog belongs to the order it was opened for.
  const [dialog, setDialog] = useState<{ kind: "reject" | "cancel"; orderId: string } | null>(null);
  const { id } = order;
  const actions = allowedActions(order);
  // It closes as the order leaves what it asks about (cancelled, answered elsewhere, moved on).
  const stillAllowed = dialog !== null && (dialog.kind === "reject" ? actions.acceptOrReject : actions.cancel);
  const openDialog = dialog?.orderId === id && stillAllowed ? dialog.kind : null;
  const any = hasAnyAction(order);
  const busy = runner.isBusy(order.id);
  const disabled = busy || offline;
  // Until the hand's pause is over the buttons say so, and keep the focus the keyboard gives them.
  const paused = !ready || undefined;
  const run = (kind: ActionKind, reason?: string) => void runner.act(order, kind, reason);
  // A step's button says so while its move is on its way; the dialogs' buttons keep their names.
  const step = (key: string) => translate(busy ? "action.busy" : key);
  const footButtons: FootButton[] = [
    {
      shown: actions.acceptOrReject,
      testId: "accept",
      className: `btn btn-cta ${TALL} flex-1`,
      label: step("action.accept"),
      press: () => run("accept"),
    },
    {
      shown: actions.acceptOrReject,
      testId: "reject",
      className: DANGER_OUTLINE,
      label: translate("action.reject"),
      press: () => setDialog({ kind: "reject", orderId: id }),
    },
    { shown: actions.markReady, testId: "ready", className: SUCCESS, label: step("action.ready"), press: () => run("ready") },
    {
      shown: actions.retryCourierSearch,
      testId: "retry-search",
      className: `btn ${TALL} flex-1 bg-brand text-white hover:not-disabled:bg-brand-deep`,
      label: step("action.retrySearch"),
      press: () => run("retrySearch"),
    },
    { shown: actions.handOver, testId: "hand-over", className: SUCCESS, label: step("action.handOver"), press: () => run("handOver") },
    {
      shown: actions.cancel,
      testId: "cancel",
      className: `btn btn-ghost ${TALL} text-danger`,
      label: translate("action.cancel"),
      press: () => setDialog({ kind: "cancel", orderId: id }),
    },
  ];

  // An action has ended (its buttons changed, or it came back): a focus it took away goes on to
  // the next step, else to the order's card. A reason dialog that closed meanwhile hands the
  // focus back itself, or lands it on the detail when its order has moved on without it.
  const foot = useRef<HTMLElement>(null);
  const seen = useRef({ buttons, busy, openDialog });
  useLayoutEffect(() => {
    const before = seen.current;
    seen.current = { buttons, busy, openDialog };
    if (before.openDialog !== null && openDialog === null) return;
    if (busy || (before.buttons === buttons && !before.busy) || !focusLost()) return;
    const next = NEXT_STEP_BUTTONS.map((id) => foot.current?.querySelector<HTMLElement>(`[data-testid="${id}"]:not(:disabled)`)).find(
      Boolean,
    );
    if (next) next.focus();
    else focusCard(id);
  }, [buttons, busy, id, openDialog]);

  return (
    <>
      <footer
        ref={foot}
        className="flex shrink-0 flex-col gap-2 border-t border-border bg-ivory px-5 py-2.5"
        data-testid="actions"
        data-ready={ready}
      >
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
            {footButtons
              .filter((button) => button.shown)
              .map((button) => (
                <button
                  key={button.testId}
                  type="button"
                  className={button.className}
                  disabled={disabled}
                  aria-disabled={paused}
                  onClick={button.press}
                  data-testid={button.testId}
                >
                  {button.label}
                </button>
              ))}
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
          orderId={id}
          onClose={() => setDialog(null)}
          onConfirm={(reason) => {
            const kind = openDialog;
            setDialog(null);
            run(kind, reason);
          }}
        />
      )}
    </>
  );
}
