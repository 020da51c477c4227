import { useEffect, useState } from "react";
import { translate } from "../i18n/translate";
import { CLOCK_ZONES, isClockImplausible, zoneDate, zoneTime, zoneWeekday } from "./clock";

/** The current time, renewed 5 ms after every full second. */
export function useSecondTick(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout>;
    const schedule = () => {
      timer = setTimeout(() => {
        setNow(new Date());
        schedule();
      }, 1000 - (Date.now() % 1000) + 5);
    };
    schedule();
    return () => clearTimeout(timer);
  }, []);
  return now;
}

/**
 * Uzbekistan's time and the district's, ticking every second. The tick's state
 * lives here alone, and each ticking line is a `tick-box` in a `tick-slot`, so a
 * second redraws those two lines and nothing else of the screen.
 */
export function LiveClock() {
  const now = useSecondTick();
  const label = translate("clock.uzbekistan");
  const { uzbekistan, tavrena } = CLOCK_ZONES;
  return (
    <section aria-label={label} data-testid="live-clock" className="card flex min-h-[168px] flex-col gap-2 p-5">
      <header className="flex items-center justify-between text-[13px] font-semibold text-muted">
        <span>{label}</span>
        <span className="chip bg-brand-tint text-brand">{translate("clock.utc")}</span>
      </header>
      <div className="tick-slot h-[44px] font-display text-[44px] leading-none font-bold tracking-tight text-brand tabular-nums">
        <div role="timer" aria-live="off" data-testid="clock-time" className="tick-box">
          {zoneTime(now, uzbekistan)}
        </div>
      </div>
      <p className="tick-slot h-[1lh] text-[13.5px] text-ink-soft">
        <span className="tick-box">
          {translate("clock.tavrena")}
          {": "}
          <b className="text-ink tabular-nums" data-testid="clock-tavrena">
            {zoneTime(now, tavrena)}
          </b>
        </span>
      </p>
      <p className="text-[13.5px] font-semibold text-ink-soft" data-testid="clock-date">
        {`${zoneWeekday(now, uzbekistan)}, ${zoneDate(now, uzbekistan)}`}
      </p>
      {isClockImplausible(now) && (
        <p role="alert" data-testid="clock-invalid" className="rounded-control bg-danger-tint px-3 py-2 text-[13px] font-semibold text-danger">
          {translate("clock.invalid")}
        </p>
      )}
    </section>
  );
}
