import type { Feedback } from "./useOrderActions";

const TONES: Record<Feedback["tone"], string> = {
  success: "bg-success-tint text-success-ink",
  info: "bg-sun-tint text-warn",
  error: "bg-danger-tint text-danger",
};

/**
 * The outcome of the last action, shown by the view of the order it was run
 * on; any other order starts clean.
 */
export function ActionFeedback({
  feedback,
  orderId,
  testId,
}: {
  feedback: Feedback | null;
  orderId: string;
  testId: string;
}) {
  if (feedback?.orderId !== orderId) return null;
  return (
    <p
      role={feedback.tone === "error" ? "alert" : "status"}
      data-testid={testId}
      data-tone={feedback.tone}
      className={`rounded-control px-4 py-2.5 text-[14px] font-semibold ${TONES[feedback.tone]}`}
    >
      {feedback.text}
    </p>
  );
}
