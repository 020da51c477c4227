// The order detail's foot: the last action's outcome, the offline note, and
// the actions the order's status allows, with the reason dialog of a reject
// or a cancel.

import { useState } from "react";
import { translate } from "../i18n/translate";
import type { Order } from "../ipc";
import { CANCEL_REASONS, INPUT_GUARD_MS, REJECT_REASONS, allowedActions, hasAnyAction, type OrderStage } from "../lib/orderRules";
import { ActionFeedback } from "./ActionFeedback";
import { ReasonDialog } from "./ReasonDialog";
import { useInputGuard } from "./useInputGuard";
import type { ActionKind, OrderActions } from "./useOrderActions";

const DANGER_OUTLINE = "btn min-h-11 short:min-h-10 border border-danger bg-white text-danger hover:not-disabled:bg-danger-tint";

export function DetailActions({ order, stage, runner, offline }: { order: Order; stage: OrderStage; runner: OrderActions; offline: boolean }) {
  // The reason dialog belongs to the order it was opened for.
  const [dialog, setDialog] = useState<{ kind: "reject" | "cancel"; orderId: string } | null>(null);
  const { id } = order;
  const openDialog = dialog?.orderId === id ? dialog.kind : null;
  const actions = allowedActions(order);
  const any = hasAnyAction(order);
  const busy = runner.isBusy(order.id);
  // When the order moves on, other buttons come in place of the ones clicked
  // (TAYYOR becomes MIJOZGA TOPSHIRILDI); they wait a moment before they take a
  // click, so a double click never runs the next step as well.
  const shownButtons = Object.entries(actions)
    .filter(([, allowed]) => allowed)
    .map(([flag]) => flag)
    .join(" ");
  const settled = useInputGuard(shownButtons, INPUT_GUARD_MS, true);
  const disabled = busy || offline || !settled;
  const run = (kind: ActionKind, reason?: string) => void runner.act(order, kind, reason);

  return (
    <>
        <footer className="flex shrink-0 flex-col gap-2 border-t border-border bg-ivory px-5 py-2.5" data-testid="actions" data-ready={settled}>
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
    </>
  );
}
