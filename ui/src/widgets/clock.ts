// Clock texts for the dashboard: the time, date and weekday in a given zone,
// whatever zone the computer itself is set to.

export const CLOCK_ZONES = {
  uzbekistan: "Asia/Tashkent",
  tavrena: "Asia/Samarkand",
} as const;

export const WEEKDAYS_UZ = ["Yakshanba", "Dushanba", "Seshanba", "Chorshanba", "Payshanba", "Juma", "Shanba"] as const;

const SHORT_WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

const timeFormats = new Map<string, Intl.DateTimeFormat>();
const dateFormats = new Map<string, Intl.DateTimeFormat>();
const weekdayFormats = new Map<string, Intl.DateTimeFormat>();

function cached(cache: Map<string, Intl.DateTimeFormat>, zone: string, make: () => Intl.DateTimeFormat) {
  let format = cache.get(zone);
  if (!format) {
    format = make();
    cache.set(zone, format);
  }
  return format;
}

function part(parts: Intl.DateTimeFormatPart[], type: Intl.DateTimeFormatPartTypes): string {
  return parts.find((p) => p.type === type)?.value ?? "";
}

/** "HH:MM:SS" on a 24-hour clock in the zone. */
export function zoneTime(time: Date, zone: string): string {
  if (Number.isNaN(time.getTime())) return "—";
  const format = cached(
    timeFormats,
    zone,
    () =>
      new Intl.DateTimeFormat("en-GB", {
        timeZone: zone,
        hour: "2-digit",
        minute: "2-digit",
        second: "2-digit",
        hourCycle: "h23",
      }),
  );
  const parts = format.formatToParts(time);
  return [part(parts, "hour"), part(parts, "minute"), part(parts, "second")].join(":");
}

/** "DD.MM.YYYY" in the zone. */
export function zoneDate(time: Date, zone: string): string {
  if (Number.isNaN(time.getTime())) return "—";
  const format = cached(
    dateFormats,
    zone,
    () => new Intl.DateTimeFormat("en-GB", { timeZone: zone, day: "2-digit", month: "2-digit", year: "numeric" }),
  );
  const parts = format.formatToParts(time);
  return [part(parts, "day"), part(parts, "month"), part(parts, "year")].join(".");
}

/** The Uzbek weekday name in the zone, or "". */
export function zoneWeekday(time: Date, zone: string): string {
  if (Number.isNaN(time.getTime())) return "";
  const format = cached(weekdayFormats, zone, () => new Intl.DateTimeFormat("en-US", { timeZone: zone, weekday: "short" }));
  const at = SHORT_WEEKDAYS.indexOf(format.format(time));
  return at < 0 ? "" : (WEEKDAYS_UZ[at] ?? "");
}

/** A computer clock that cannot be right: not a date, or outside 2026–2100. */
export function isClockImplausible(time: Date): boolean {
  const ms = time.getTime();
  if (Number.isNaN(ms)) return true;
  const year = time.getUTCFullYear();
  return year < 2026 || year > 2100;
}
