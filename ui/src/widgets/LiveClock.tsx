import { translate } from "../i18n/translate";
import { byMinute, useTimed, useTimedText, wholeSecond, type Timed } from "../lib/useTimed";
import { CLOCK_ZONES, isClockImplausible, zoneDate, zoneTime, zoneWeekday } from "./clock";

const { uzbekistan, tavrena } = CLOCK_ZONES;

const dayLine = (now: number) => {
  const date = new Date(now);
  return byMinute(`${zoneWeekday(date, uzbekistan)}, ${zoneDate(date, uzbekistan)}`, now);
};

const implausible = (now: number) => byMinute(isClockImplausible(new Date(now)), now);

/** The time of day in a zone, to the second. */
const timeIn =
  (zone: string) =>
  (now: number): Timed<string> => {
    const second = wholeSecond(now);
    return { value: zoneTime(new Date(second.value * 1000), zone), until: second.until };
  };
const uzbekistanTime = timeIn(uzbekistan);
const tavrenaTime = timeIn(tavrena);

/**
 * The two times that tick, renewed 5 ms after every full second. They are
 * written straight into their text as the second begins, so no render runs
 * each second; and they sit in one box out of the flow (`tick-box`) in a slot
 * of fixed size (`tick-slot`), so a second lays out and repaints that box alone.
 */
function TickingLines() {
  const time = useTimedText<HTMLDivElement>(uzbekistanTime);
  const district = useTimedText<HTMLElement>(tavrenaTime);
  return (
    <div className="tick-slot h-[calc(44px+0.5rem+1lh)] text-[13.5px]">
      <div className="tick-box flex flex-col gap-2">
        <div
          ref={time}
          role="timer"
          aria-live="off"
          data-testid="clock-time"
          className="h-[44px] font-display text-[44px] leading-none font-bold tracking-tight text-brand tabular-nums"
        />
        <p className="text-ink-soft">
          {translate("clock.tavrena")}
          {": "}
          <b ref={district} className="text-ink tabular-nums" data-testid="clock-tavrena" />
        </p>
      </div>
    </div>
  );
}

/**
 * Uzbekistan's time and the district's, ticking every second; the weekday,
 * the date and the warning about a wrong computer clock are looked at once a
 * minute and drawn again only when they change.
 */
export function LiveClock() {
  const day = useTimedText<HTMLParagraphElement>(dayLine);
  const wrongClock = useTimed(implausible);
  const label = translate("clock.uzbekistan");
  return (
    <section aria-label={label} data-testid="live-clock" className="card flex min-h-[168px] flex-col gap-2 p-5">
      <header className="flex items-center justify-between text-[13px] font-semibold text-muted">
        <span>{label}</span>
        <span className="chip bg-brand-tint text-brand">{translate("clock.utc")}</span>
      </header>
      <TickingLines />
      <p ref={day} className="text-[13.5px] font-semibold text-ink-soft" data-testid="clock-date" />
      {wrongClock && (
        <p
          role="alert"
          data-testid="clock-invalid"
          className="rounded-control bg-danger-tint px-3 py-2 text-[13px] font-semibold text-danger"
        >
          {translate("clock.invalid")}
        </p>
      )}
    </section>
  );
}
