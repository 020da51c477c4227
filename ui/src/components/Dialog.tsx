import { useId, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { translate } from "../i18n/translate";
import { useHandPause } from "../lib/handPause";
import { CloseIcon } from "./icons";
import { LAYERS, useLayer, type LayerName } from "./layers";

export interface DialogProps {
  title: ReactNode;
  onClose: () => void;
  /** While busy the dialog cannot be closed. */
  busy?: boolean;
  children: ReactNode;
  footer?: ReactNode;
  width?: number;
  testId?: string;
  /** A full-height sheet at the right edge instead of a centred box. */
  side?: boolean;
  /** Where it lies: over the screen, or over the new-order pop-up that opened it. */
  layer?: LayerName;
  /**
   * What Escape and a press on the backdrop do, which may be slips of the hand:
   * a dialog holding unsaved work asks first. Closing, unless given.
   */
  onDismiss?: () => void;
  /** The order it was opened for: as it closes, its opener gets the focus back only while that still acts on this order. */
  subject?: string;
}

export function Dialog({
  title,
  onClose,
  busy = false,
  children,
  footer,
  width = 460,
  testId,
  side = false,
  layer = "dialog",
  onDismiss = onClose,
  subject,
}: DialogProps) {
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  // A dialog that opens under the pointer, or takes the keyboard, takes no press for the hand's
  // pause: the rest of a double click or of a burst of keys never chooses or closes in it.
  const frame = useRef<HTMLDivElement>(null);
  useHandPause(frame, "open", { appear: "underHand", change: "never", probe: panel });

  // It takes the keyboard as it opens: a field the content focused itself (autoFocus) keeps the
  // focus, else its first control takes it; it gives the focus back as it closes.
  useLayer(
    layer,
    () => {
      if (!busy) onDismiss();
    },
    true,
    { root: panel, subject },
  );

  // Only a press that begins on the backdrop itself closes the dialog, so a
  // drag that starts inside and ends outside leaves it open.
  const onBackdropDown = (e: React.MouseEvent) => {
    if (e.target === e.currentTarget && !busy) onDismiss();
  };

  const placement = side
    ? "ml-auto h-full max-w-full rounded-l-card"
    : "m-auto max-h-[calc(100%-48px)] max-w-[calc(100%-32px)] rounded-card";

  return createPortal(
    <div
      ref={frame}
      className={`fixed inset-0 ${LAYERS[layer].className} flex bg-brand-deep/40`}
      onMouseDown={onBackdropDown}
      data-testid={testId && `${testId}-backdrop`}
    >
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-busy={busy || undefined}
        data-testid={testId}
        className={`flex flex-col overflow-hidden border border-border bg-white shadow-float ${placement}`}
        style={{ width }}
      >
        {/* The dialog's own head and foot, not the page's banner and footer. */}
        <div className="flex items-center justify-between gap-4 border-b border-border px-6 py-4">
          <h2 id={titleId} className="font-display text-[17px] font-semibold text-ink">
            {title}
          </h2>
          <button
            type="button"
            onClick={onClose}
            disabled={busy}
            aria-label={translate("dialog.close")}
            data-tip={translate("dialog.close")}
            className="grid size-9 place-items-center rounded-control text-muted hover:bg-cream hover:text-ink disabled:opacity-50"
          >
            <CloseIcon size={18} />
          </button>
        </div>
        <div className="min-h-0 flex-1 overflow-y-auto px-6 py-5 text-ink-soft">{children}</div>
        {footer !== undefined && <div className="flex justify-end gap-3 border-t border-border px-6 py-4">{footer}</div>}
      </div>
    </div>,
    document.body,
  );
}

export interface ConfirmDialogProps {
  title: ReactNode;
  body: ReactNode;
  confirmLabel: string;
  busy?: boolean;
  danger?: boolean;
  onConfirm: () => void;
  onClose: () => void;
  testId?: string;
  /** Opens with the focus on "Bekor qilish" rather than on the close button. */
  focusCancel?: boolean;
}

export function ConfirmDialog({
  title,
  body,
  confirmLabel,
  busy = false,
  danger = true,
  onConfirm,
  onClose,
  testId,
  focusCancel = false,
}: ConfirmDialogProps) {
  const confirmClass = danger ? "btn bg-danger text-white hover:not-disabled:bg-red-700" : "btn btn-cta";
  return (
    <Dialog
      title={title}
      onClose={onClose}
      busy={busy}
      {...(testId !== undefined && { testId })}
      footer={
        <>
          <button
            type="button"
            className="btn btn-ghost"
            onClick={onClose}
            disabled={busy}
            autoFocus={focusCancel}
            data-testid={testId && `${testId}-cancel`}
          >
            Bekor qilish
          </button>
          <button type="button" className={confirmClass} onClick={onConfirm} disabled={busy} data-testid={testId && `${testId}-confirm`}>
            {busy ? "Bajarilmoqda…" : confirmLabel}
          </button>
        </>
      }
    >
      <p className="leading-relaxed">{body}</p>
    </Dialog>
  );
}
