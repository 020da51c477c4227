// The district's weather for the dashboard.

import { command, encoded } from "./commandEntry";

/** The district's current weather (`weather_current`). */
export interface CurrentWeather {
  temperatureC: number;
  feelsLikeC: number | null;
  windKmh: number | null;
  humidityPct: number | null;
  condition: string;
  isDay: boolean | null;
  observedAt: string;
  fetchedAt: string;
  provider: string;
  stale: boolean;
}

export const WEATHER_COMMANDS = {
  weather_current: encoded<[force?: boolean], CurrentWeather>(["force"], (force = false) => [force]),
  weather_open_source: command<[], null>(),
};
