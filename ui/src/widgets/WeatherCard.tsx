import { RefreshIconButton } from "../components/RefreshButton";
import { translate } from "../i18n/translate";
import { commandApi } from "../ipc";
import { formatTime } from "../lib/format";
import { byMinute, useTimed } from "../lib/useTimed";
import { isWeatherOld, useWeather } from "./useWeather";
import { WeatherIcon } from "./WeatherIcon";

/** Rounded to a whole number, halves upward, never "-0". */
export function roundWhole(value: number): number {
  const n = Math.round(value);
  return n === 0 ? 0 : n;
}

const orDash = (value: number | null, unit: string) => (value === null ? "—" : `${roundWhole(value)}${unit}`);

export function WeatherFact({ label, value, testId }: { label: string; value: string; testId: string }) {
  return (
    <div className="flex items-baseline justify-between gap-3 text-[13px]">
      <dt className="text-muted">{label}</dt>
      <dd className="font-semibold text-ink tabular-nums" data-testid={testId}>
        {value}
      </dd>
    </div>
  );
}

/** The district's current weather, with its source and its age. */
export function WeatherCard() {
  const { weather, failed, loading, refresh } = useWeather();
  const title = translate("weather.title");
  // The reading's age is looked at once a minute.
  const aged = useTimed((now) => byMinute(weather !== null && isWeatherOld(weather, now), now));
  const old = weather !== null && (failed || aged);

  return (
    <section aria-label={title} data-testid="weather-card" className="card flex min-h-[168px] flex-col gap-2 p-5">
      <header className="flex items-center justify-between gap-2 text-[13px] font-semibold text-muted">
        <span>{title}</span>
        <RefreshIconButton label={translate("weather.refresh")} busy={loading} onClick={refresh} testId="weather-refresh" />
      </header>

      {weather ? (
        <>
          <div className="flex items-center gap-4">
            <WeatherIcon condition={weather.condition} night={weather.isDay === false} />
            <div className="flex flex-col">
              <span className="font-display text-[34px] leading-none font-bold text-ink tabular-nums" data-testid="weather-temp">
                {`${roundWhole(weather.temperatureC)}°C`}
              </span>
              <span className="text-[14px] font-semibold text-ink-soft" data-testid="weather-condition">
                {translate(`weather.cond.${weather.condition}`)}
              </span>
            </div>
            <dl className="ml-auto flex min-w-[150px] flex-col gap-0.5">
              <WeatherFact label={translate("weather.feelsLike")} value={orDash(weather.feelsLikeC, "°C")} testId="weather-feels" />
              <WeatherFact
                label={translate("weather.wind")}
                value={weather.windKmh === null ? "—" : translate("weather.kmh", { value: roundWhole(weather.windKmh) })}
                testId="weather-wind"
              />
              <WeatherFact label={translate("weather.humidity")} value={orDash(weather.humidityPct, "%")} testId="weather-humidity" />
            </dl>
          </div>
          <p className="flex flex-wrap items-center gap-2 text-[12.5px] text-muted" data-testid="weather-updated">
            <span>
              {translate("weather.updated", { time: formatTime(weather.fetchedAt) })}
              {" · "}
              <span data-testid="weather-observed">{translate("weather.observed", { time: formatTime(weather.observedAt) })}</span>
            </span>
            {old && (
              <span className="chip bg-warn-tint text-warn" data-testid="weather-stale">
                {translate("weather.stale")}
              </span>
            )}
          </p>
        </>
      ) : loading ? (
        <p className="flex-1 text-[14px] text-muted">{translate("weather.loading")}</p>
      ) : (
        <div role="status" className="flex flex-1 items-center gap-3 text-[14px] text-muted" data-testid="weather-unavailable">
          <WeatherIcon condition="cloudy" muted />
          <span>{translate("weather.unavailable")}</span>
        </div>
      )}

      <div className="mt-auto flex items-center gap-2 text-[12px]" data-testid="weather-attribution">
        <button
          type="button"
          className="font-semibold text-brand-ink underline-offset-2 hover:underline"
          title={translate("weather.sourceOpen")}
          onClick={() => void commandApi.weatherOpenSource().catch(() => {})}
          data-testid="weather-source"
        >
          {translate("weather.source")}
        </button>
        <span
          role="note"
          tabIndex={0}
          aria-label={translate("weather.disclaimer")}
          title={translate("weather.disclaimer")}
          data-testid="weather-disclaimer"
          className="grid size-[18px] place-items-center rounded-full border border-border text-[11px] font-bold text-muted"
        >
          i
        </span>
      </div>
    </section>
  );
}
