import { RefreshIcon } from "./icons";

/** A card's small refresh button: its name as its tooltip, the arrow spinning and the button off while busy. */
export function RefreshIconButton({
  label,
  busy,
  onClick,
  testId,
  tone = "brand",
}: {
  label: string;
  busy: boolean;
  onClick: () => void;
  testId: string;
  /** "light": for a card on a dark background. */
  tone?: "brand" | "light";
}) {
  const colours = tone === "light" ? "text-white hover:not-disabled:bg-white/15" : "text-brand hover:not-disabled:bg-brand-tint";
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      disabled={busy}
      onClick={onClick}
      data-testid={testId}
      className={`grid size-8 place-items-center rounded-control disabled:opacity-50 ${colours}`}
    >
      <RefreshIcon size={17} spinning={busy} />
    </button>
  );
}
