import { useMovesInFlight } from "./movesInFlight";
import type { Feedback } from "./useOrderActions";

const TONES: Record<Feedback["tone"], string> = {
  success: "bg-success-tint text-success-ink",
  info: "bg-sun-tint text-warn",
  error: "bg-danger-tint text-danger",
};

/**
 * The outcome of the last action, shown by the view of the order it was run
 * on; any other order starts clean. A move of the order that may still land is
 * told in every view of it, whichever view sent it.
 */
export function ActionFeedback({ feedback, orderId, testId }: { feedback: Feedback | null; orderId: string; testId: string }) {
  const unconfirmed = useMovesInFlight().get(orderId) ?? null;
  const shown: Omit<Feedback, "orderId"> | null =
    feedback?.orderId === orderId ? feedback : unconfirmed !== null ? { tone: "info", text: unconfirmed } : null;
  if (shown === null) return null;
  return (
    <p
      role={shown.tone === "error" ? "alert" : "status"}
      data-testid={testId}
      data-tone={shown.tone}
      className={`rounded-control px-4 py-2.5 text-[14px] font-semibold ${TONES[shown.tone]}`}
    >
      {shown.text}
    </p>
  );
}
