import type { ReactNode } from "react";
import { translate } from "../i18n/translate";
import type { SseState } from "../ipc";

export type ChipTone = "neutral" | "pending" | "info" | "success" | "danger" | "warn" | "brand";

const TONE_CLASSES: Record<ChipTone, string> = {
  neutral: "bg-cream text-ink-soft",
  pending: "bg-sun-tint text-warn",
  info: "bg-info-tint text-info",
  success: "bg-success-tint text-success-ink",
  danger: "bg-danger-tint text-danger",
  warn: "bg-warn-tint text-warn",
  brand: "bg-brand-tint text-brand",
};

export interface ChipProps {
  tone?: ChipTone | undefined;
  children: ReactNode;
  /** A small round dot in the text colour before the content. */
  dot?: boolean;
  /** The dot pulses (something is under way). */
  pulse?: boolean;
  testId?: string;
}

export function Chip({ tone = "neutral", children, dot = false, pulse = false, testId }: ChipProps) {
  return (
    <span className={`chip ${TONE_CLASSES[tone]}`} data-testid={testId} data-tone={tone}>
      {dot && <span aria-hidden="true" className={`size-1.5 rounded-full bg-current ${pulse ? "pulse" : ""}`} />}
      {children}
    </span>
  );
}

export function openStateTone(openState: string, accepting: boolean): ChipTone {
  if (openState === "OPEN") return accepting ? "success" : "warn";
  if (openState === "PAUSED") return "pending";
  return "danger";
}

export function OpenStateChip({ openState, accepting }: { openState: string; accepting: boolean }) {
  return (
    <Chip tone={openStateTone(openState, accepting)} dot testId="open-state">
      {translate(`topbar.openState.${openState}`)}
    </Chip>
  );
}

const SSE_TONES: Record<SseState, ChipTone> = {
  connected: "success",
  disconnected: "warn",
  connecting: "info",
  reconnecting: "info",
};

/**
 * The connection as the status bar tells it: no internet only when no answer came; a platform
 * that answers with its own failure (`serverTrouble`) is the server's trouble; else the live
 * stream's state.
 */
export function ConnectionChip({ sse, online, serverTrouble = false }: { sse: SseState; online: boolean; serverTrouble?: boolean }) {
  if (!online) {
    return (
      <Chip tone="danger" dot testId="net-status">
        {translate("status.offline")}
      </Chip>
    );
  }
  if (serverTrouble) {
    return (
      <Chip tone="warn" dot testId="server-status">
        {translate("status.serverTrouble")}
      </Chip>
    );
  }
  return (
    <Chip tone={SSE_TONES[sse] ?? "info"} dot pulse={sse === "connecting" || sse === "reconnecting"} testId="sse-status">
      {translate(`status.sse.${sse}`)}
    </Chip>
  );
}
