import { useEffect } from "react";
import { createPortal } from "react-dom";

export type ToastTone = "success" | "danger";

export interface ToastAction {
  label: string;
  onClick: () => void;
  testId?: string;
}

export interface ToastProps {
  message: string;
  tone: ToastTone;
  /** Called when the toast's time is up. */
  onDone: () => void;
  action?: ToastAction | undefined;
}

export const TOAST_MS = 4_000;
export const TOAST_WITH_ACTION_MS = 9_000;

/** The id of the place in the status bar where messages are shown. */
export const TOAST_PLACE = "toast-place";

/**
 * A short message, shown in the status bar in place of its hints: it lies over no control, so a
 * click on a control is that control's and a click on the message is the message's. It stays in
 * sight over the new-order pop-up, below its buttons. Without a status bar (a screen shown on its
 * own) it stands at the foot of the window.
 */
export function Toast({ message, tone, onDone, action }: ToastProps) {
  useEffect(() => {
    const timer = setTimeout(onDone, action ? TOAST_WITH_ACTION_MS : TOAST_MS);
    return () => clearTimeout(timer);
  }, [message, onDone, action]);

  const colours = tone === "success" ? "bg-brand-deep text-white" : "bg-danger text-white";
  const place = document.getElementById(TOAST_PLACE);
  const where = place
    ? "relative min-w-0 max-w-[60%] py-1"
    : "fixed bottom-3 left-1/2 max-w-[min(640px,calc(100vw-48px))] -translate-x-1/2 py-2";
  return createPortal(
    <div
      role="status"
      aria-live="polite"
      data-testid="module-toast"
      data-tone={tone}
      className={`toast dark-surface z-[60] flex items-center gap-3 rounded-control px-3 text-[12.5px] leading-tight font-semibold shadow-float ${where} ${colours}`}
    >
      <span className="line-clamp-2">{message}</span>
      {action && (
        <button
          type="button"
          onClick={action.onClick}
          data-testid={action.testId}
          className="shrink-0 rounded-lg bg-white/15 px-3 py-1 text-[12.5px] font-bold hover:bg-white/25"
        >
          {action.label}
        </button>
      )}
    </div>,
    place ?? document.body,
  );
}
