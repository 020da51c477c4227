import { useEffect } from "react";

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

/**
 * A short message over the bottom of the screen. It takes no press but on its own button: a click
 * aimed at a control beneath it (the detail's actions lie there) goes through to that control.
 */
export function Toast({ message, tone, onDone, action }: ToastProps) {
  useEffect(() => {
    const timer = setTimeout(onDone, action ? TOAST_WITH_ACTION_MS : TOAST_MS);
    return () => clearTimeout(timer);
  }, [message, onDone, action]);

  const colours = tone === "success" ? "bg-brand-deep text-white" : "bg-danger text-white";
  return (
    <div
      role="status"
      aria-live="polite"
      data-testid="module-toast"
      data-tone={tone}
      className={`toast dark-surface pointer-events-none fixed bottom-[calc(var(--status-bar-height)+0.75rem)] left-1/2 z-[60] flex max-w-[min(640px,calc(100vw-48px))] -translate-x-1/2 items-center gap-4 rounded-control px-5 py-3 text-[14px] font-semibold shadow-float ${colours}`}
    >
      <span>{message}</span>
      {action && (
        <button
          type="button"
          onClick={action.onClick}
          data-testid={action.testId}
          className="pointer-events-auto shrink-0 rounded-lg bg-white/15 px-3 py-1.5 text-[13px] font-bold hover:bg-white/25"
        >
          {action.label}
        </button>
      )}
    </div>
  );
}
