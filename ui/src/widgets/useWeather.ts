// The district's weather for the dashboard: loaded on mount, again every 15
// minutes, and after a failure again after 1, 2, 4, 8 minutes, then every 15.
// The last good reading outlives the card, so coming back to the dashboard
// shows it at once while a new load runs.

import { useCallback, useEffect, useRef, useState } from "react";
import { commandApi, type CurrentWeather } from "../ipc";
import { keepSame } from "../lib/sameData";

export const WEATHER_REFRESH = 15 * 60_000;
export const WEATHER_RETRY_BASE = 60_000;
export const WEATHER_STALE_AFTER = 45 * 60_000;

let lastWeather: CurrentWeather | null = null;

/** Forgets the kept reading (for tests). */
export function resetLastWeather(): void {
  lastWeather = null;
}

/** The pause before the next load after `failures` failed loads in a row. */
export function weatherPause(failures: number): number {
  if (failures <= 0) return WEATHER_REFRESH;
  return Math.min(WEATHER_REFRESH, WEATHER_RETRY_BASE * 2 ** (failures - 1));
}

/** Whether a reading is too old to show without the "old" badge. */
export function isWeatherOld(weather: CurrentWeather, now: number): boolean {
  if (weather.stale) return true;
  const fetched = new Date(weather.fetchedAt).getTime();
  if (Number.isNaN(fetched)) return true;
  return now - fetched > WEATHER_STALE_AFTER;
}

export interface WeatherState {
  weather: CurrentWeather | null;
  failed: boolean;
  loading: boolean;
  refresh: () => void;
}

export function useWeather(): WeatherState {
  const [weather, setWeather] = useState<CurrentWeather | null>(lastWeather);
  const [failed, setFailed] = useState(false);
  // The first load starts at mount, so the card begins loading.
  const [loading, setLoading] = useState(true);
  const work = useRef({
    inFlight: false,
    failures: 0,
    timer: null as ReturnType<typeof setTimeout> | null,
    mounted: false,
  });

  const load = useCallback(function run(force = false): void {
    const w = work.current;
    if (w.inFlight) return;
    w.inFlight = true;
    if (w.timer !== null) clearTimeout(w.timer);
    w.timer = null;
    commandApi
      .weatherCurrent(force)
      .then((answer) => {
        if (!Number.isFinite(answer.temperatureC)) throw new Error("no temperature");
        lastWeather = answer;
        w.failures = 0;
        if (!w.mounted) return;
        setWeather((old) => keepSame(old, answer));
        setFailed(false);
      })
      .catch(() => {
        w.failures += 1;
        if (w.mounted) setFailed(true);
      })
      .finally(() => {
        w.inFlight = false;
        if (!w.mounted) return;
        setLoading(false);
        w.timer = setTimeout(() => {
          setLoading(true);
          run();
        }, weatherPause(w.failures));
      });
  }, []);

  useEffect(() => {
    const w = work.current;
    w.mounted = true;
    load();
    return () => {
      w.mounted = false;
      if (w.timer !== null) clearTimeout(w.timer);
      w.timer = null;
    };
  }, [load]);

  const refresh = useCallback(() => {
    if (work.current.inFlight) return;
    setLoading(true);
    load(true);
  }, [load]);
  return { weather, failed, loading, refresh };
}
