import { useState } from "react";
import { Dialog } from "../components/Dialog";
import type { LayerName } from "../components/layers";
import { translate } from "../i18n/translate";
import { SOLD_OUT_REASON } from "../lib/orderRules";
import { useRovingFocus } from "../lib/useRovingFocus";

export interface ReasonDialogProps {
  kind: "reject" | "cancel";
  reasons: readonly string[];
  busy: boolean;
  onConfirm: (reason: string) => void;
  onClose: () => void;
  layer?: LayerName;
  /** The order it asks about: it hands the focus back only to a control that still acts on it. */
  orderId: string;
}

/**
 * Asks why an order is rejected or cancelled; the reason goes to the customer.
 * The reasons are one Tab stop, as radio buttons are: the arrow keys move
 * among them and choose the one they reach.
 */
export function ReasonDialog({ kind, reasons, busy, onConfirm, onClose, layer = "dialog", orderId }: ReasonDialogProps) {
  const [chosen, setChosen] = useState<string | null>(null);
  const roving = useRovingFocus(reasons, chosen, setChosen, busy);
  const title = translate(kind === "reject" ? "reason.rejectTitle" : "reason.cancelTitle");
  const confirmText = busy ? translate("action.busy") : translate(kind === "reject" ? "reason.confirmReject" : "reason.confirmCancel");

  return (
    <Dialog
      title={title}
      onClose={onClose}
      busy={busy}
      width={480}
      testId={`${kind}-dialog`}
      layer={layer}
      subject={orderId}
      footer={
        <>
          <button type="button" className="btn btn-ghost" onClick={onClose} disabled={busy}>
            {translate("reason.back")}
          </button>
          <button
            type="button"
            className="btn bg-danger text-white hover:not-disabled:bg-red-700"
            disabled={chosen === null || busy}
            title={chosen === null ? translate("reason.required") : undefined}
            onClick={() => chosen !== null && onConfirm(chosen)}
            data-testid={`${kind}-confirm`}
          >
            {confirmText}
          </button>
        </>
      }
    >
      <p className="mb-4 leading-relaxed">{translate(kind === "reject" ? "reason.rejectBody" : "reason.cancelBody")}</p>
      {/* The dialog opens on the reasons, so the first key meant for it never lands on its ✕. */}
      <div role="radiogroup" aria-label={title} className="flex flex-col gap-2" onKeyDown={roving.onKeyDown}>
        {reasons.map((reason, i) => {
          const on = reason === chosen;
          return (
            <button
              key={reason}
              type="button"
              role="radio"
              aria-checked={on}
              tabIndex={roving.tabIndex(i)}
              autoFocus={roving.tabIndex(i) === 0}
              disabled={busy}
              data-testid={`${kind}-reason`}
              onClick={() => setChosen(reason)}
              className={`flex min-h-12 items-center gap-3 rounded-control border px-4 text-left text-[15px] font-semibold transition-colors ${
                on ? "border-danger bg-danger-tint text-danger" : "border-border text-ink hover:bg-cream"
              }`}
            >
              <span
                aria-hidden="true"
                className={`grid size-5 shrink-0 place-items-center rounded-full border-2 ${on ? "border-danger" : "border-border"}`}
              >
                {on && <span className="size-2.5 rounded-full bg-danger" />}
              </span>
              {reason}
            </button>
          );
        })}
      </div>
      {chosen === SOLD_OUT_REASON && (
        <p className="mt-4 rounded-control bg-sun-tint px-4 py-3 text-[13.5px] font-semibold text-warn" data-testid="sold-out-hint">
          {translate("reason.soldOutHint")}
        </p>
      )}
    </Dialog>
  );
}
