// Money and time as the interface shows them: whole so'm, and clock times in
// the restaurant's zone whatever the computer's own zone is.

const MONEY = new Intl.NumberFormat("uz-UZ", { maximumFractionDigits: 0, minimumFractionDigits: 0 });

const ZONE = "Asia/Tashkent";

const TIME = new Intl.DateTimeFormat("uz-UZ", {
  timeZone: ZONE,
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

const DATE_TIME = new Intl.DateTimeFormat("uz-UZ", {
  timeZone: ZONE,
  day: "2-digit",
  month: "2-digit",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

const NO_VALUE = "—";

/** "1 234 567 so'm": digit groups split by plain spaces. */
export function formatMoney(amount: number): string {
  return `${MONEY.format(amount).replace(/[\u00a0\u202f]/g, " ")} so'm`;
}

export type TimeText = string | null | undefined;

function parse(time: TimeText): Date | null {
  if (!time) return null;
  const date = new Date(time);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** Hours and minutes in Tashkent, or "—" for a missing or unreadable time. */
export function formatTime(time: TimeText): string {
  const date = parse(time);
  return date ? TIME.format(date) : NO_VALUE;
}

/** Day, month, hours and minutes in Tashkent, or "—". */
export function formatDateTime(time: TimeText): string {
  const date = parse(time);
  return date ? DATE_TIME.format(date) : NO_VALUE;
}

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** "2024-05-01" as "01.05.2024"; any other text as it is. */
export function formatDay(text: string): string {
  const m = DAY.exec(text);
  return m ? `${m[3]}.${m[2]}.${m[1]}` : text;
}
