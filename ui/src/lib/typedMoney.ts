// Money as a person types it into a price field: whole so'm in digits, the thousands maybe set
// apart by spaces as the desk writes them ("1 500"). A sign, a point or a comma, letters or a
// digit group that is not three long are not read as some other sum: the field keeps what was
// typed and its check refuses it.

const WHOLE_SUM = /^(?:\d+|\d{1,3}(?:\s+\d{3})+)$/u;

/** The sum typed, or null when the text (white space around it aside) is no whole amount of so'm. */
export function readWholeSum(text: string): number | null {
  const trimmed = text.trim();
  if (!WHOLE_SUM.test(trimmed)) return null;
  const sum = Number(trimmed.replace(/\s/gu, ""));
  return Number.isSafeInteger(sum) ? sum : null;
}
