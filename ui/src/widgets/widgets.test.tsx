import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CurrentWeather } from "../ipc";
import { apiFailure, deferred, installFakeShell } from "../test/fakeShell";
import { isClockImplausible, zoneDate, zoneTime, zoneWeekday } from "./clock";
import { LiveClock } from "./LiveClock";
import { isWeatherOld, resetLastWeather, weatherPause } from "./useWeather";
import { WeatherCard } from "./WeatherCard";
import { advance, flush, settle, tick } from "../test/act";

const NOW = Date.parse("2026-05-01T10:00:00Z");

function reading(overrides: Partial<CurrentWeather> = {}): CurrentWeather {
  return {
    temperatureC: 21.5,
    feelsLikeC: 20.4,
    windKmh: 12.4,
    humidityPct: 38,
    condition: "partlyCloudy",
    isDay: null,
    observedAt: "2026-05-01T09:45:00Z",
    fetchedAt: "2026-05-01T09:58:00Z",
    provider: "visualcrossing",
    stale: false,
    ...overrides,
  };
}

describe("clock texts", () => {
  it.each([
    ["2026-05-01T18:59:59Z", "Asia/Tashkent", "23:59:59", "01.05.2026", "Juma"],
    ["2026-05-01T18:59:59Z", "Asia/Samarkand", "23:59:59", "01.05.2026", "Juma"],
    ["2026-05-01T19:00:00Z", "Asia/Tashkent", "00:00:00", "02.05.2026", "Shanba"],
    ["2026-05-02T19:00:05Z", "Asia/Tashkent", "00:00:05", "03.05.2026", "Yakshanba"],
    ["2026-05-03T23:30:00Z", "Asia/Tashkent", "04:30:00", "04.05.2026", "Dushanba"],
  ])("%s in %s", (time, zone, clock, date, weekday) => {
    const t = new Date(time);
    expect(zoneTime(t, zone)).toBe(clock);
    expect(zoneDate(t, zone)).toBe(date);
    expect(zoneWeekday(t, zone)).toBe(weekday);
  });

  it.each([
    ["2025-12-31T23:59:59Z", true],
    ["2026-01-01T00:00:00Z", false],
    ["2100-12-31T23:59:59Z", false],
    ["2101-01-01T00:00:00Z", true],
    ["not a time", true],
  ])("a computer clock at %s is implausible: %s", (time, implausible) => {
    expect(isClockImplausible(new Date(time))).toBe(implausible);
  });
});

describe("LiveClock", () => {
  afterEach(() => vi.useRealTimers());

  it("ticks just after each full second and warns about a clock from the past", () => {
    vi.useFakeTimers({ now: Date.parse("2025-06-01T07:00:00.400Z") });
    render(<LiveClock />);
    expect(screen.getByTestId("clock-time")).toHaveTextContent("12:00:00");
    expect(screen.getByTestId("clock-date")).toHaveTextContent("Yakshanba, 01.06.2025");
    expect(screen.getByTestId("clock-invalid")).toHaveTextContent(
      "Kompyuter soati noto'g'ri ko'rinadi — Tizim sozlamalarida vaqtni tekshiring.",
    );
    tick(604);
    expect(screen.getByTestId("clock-time")).toHaveTextContent("12:00:00");
    tick(1);
    expect(screen.getByTestId("clock-time")).toHaveTextContent("12:00:01");
    tick(1_000);
    expect(screen.getByTestId("clock-tavrena")).toHaveTextContent("12:00:02");
  });
});

describe("the weather's rules", () => {
  it.each([
    [0, 15 * 60_000],
    [1, 60_000],
    [2, 120_000],
    [3, 240_000],
    [4, 480_000],
    [5, 15 * 60_000],
    [9, 15 * 60_000],
  ])("after %i failures in a row the next load waits %i ms", (failures, pause) => {
    expect(weatherPause(failures)).toBe(pause);
  });

  it.each([
    ["just fetched", reading({ fetchedAt: "2026-05-01T10:00:00Z" }), false],
    ["marked stale", reading({ fetchedAt: "2026-05-01T10:00:00Z", stale: true }), true],
    ["44 minutes old", reading({ fetchedAt: "2026-05-01T09:16:00Z" }), false],
    ["46 minutes old", reading({ fetchedAt: "2026-05-01T09:14:00Z" }), true],
    ["of unreadable age", reading({ fetchedAt: "soon" }), true],
  ])("a reading %s is old: %s", (_, weather, old) => {
    expect(isWeatherOld(weather, NOW)).toBe(old);
  });
});

describe("WeatherCard", () => {
  beforeEach(() => {
    resetLastWeather();
    vi.useFakeTimers({ now: NOW });
  });
  afterEach(() => vi.useRealTimers());

  it("retries after 1, 2 and 4 minutes, then waits 15 minutes after a success", async () => {
    let failing = 3;
    const shell = installFakeShell({
      weather_current: () => (failing-- > 0 ? Promise.reject({ kind: "network" }) : reading()),
    });
    render(<WeatherCard />);
    await flush();
    const loads = () => shell.calls("weather_current").length;
    expect(screen.getByTestId("weather-unavailable")).toHaveTextContent("Ob-havo ma'lumoti vaqtincha mavjud emas");
    for (const pause of [60_000, 120_000, 240_000]) {
      const before = loads();
      await advance(pause - 1);
      expect(loads()).toBe(before);
      await advance(1);
      expect(loads()).toBe(before + 1);
    }
    expect(screen.getByTestId("weather-temp")).toHaveTextContent("22°C");
    await advance(15 * 60_000 - 1);
    expect(loads()).toBe(4);
    await advance(1);
    expect(loads()).toBe(5);
    expect(shell.calls("weather_current")[0]).toEqual({ force: false });
  });

  it("keeps the last reading with the old badge after a failure, and shows it at once when mounted again", async () => {
    let answer: () => unknown = () => reading({ fetchedAt: "2026-05-01T09:59:00Z" });
    installFakeShell({ weather_current: () => answer() });
    const first = render(<WeatherCard />);
    await flush();
    expect(screen.queryByTestId("weather-stale")).not.toBeInTheDocument();
    answer = apiFailure("server");
    fireEvent.click(screen.getByTestId("weather-refresh"));
    await flush();
    expect(screen.getByTestId("weather-temp")).toHaveTextContent("22°C");
    expect(screen.getByTestId("weather-stale")).toHaveTextContent("Eski ma'lumot");
    first.unmount();

    answer = () => new Promise(() => {});
    render(<WeatherCard />);
    expect(screen.getByTestId("weather-temp")).toHaveTextContent("22°C");
    expect(screen.getByTestId("weather-refresh")).toBeDisabled();
  });

  it("sends no second request while one runs, and a forced one after", async () => {
    const answer = deferred<CurrentWeather>();
    let calls = 0;
    const shell = installFakeShell({ weather_current: () => (++calls === 1 ? answer.promise : reading()) });
    render(<WeatherCard />);
    expect(screen.getByText("Ob-havo yuklanmoqda…")).toBeInTheDocument();
    expect(screen.getByTestId("weather-refresh")).toBeDisabled();
    fireEvent.click(screen.getByTestId("weather-refresh"));
    await settle(() => answer.resolve(reading()));
    fireEvent.click(screen.getByTestId("weather-refresh"));
    await flush();
    expect(shell.calls("weather_current")).toEqual([{ force: false }, { force: true }]);
  });

  it.each([
    [reading({ temperatureC: -0.4, windKmh: 12.4, humidityPct: null, isDay: null }), "0°C", "12 km/soat", "—", "false"],
    [reading({ temperatureC: 21.5, feelsLikeC: null, condition: "rain", isDay: false }), "22°C", "12 km/soat", "38%", "true"],
  ])("%#: shows the reading rounded", async (weather, temp, wind, humidity, night) => {
    installFakeShell({ weather_current: weather });
    render(<WeatherCard />);
    await flush();
    expect(screen.getByTestId("weather-temp")).toHaveTextContent(new RegExp(`^${temp}$`));
    expect(screen.getByTestId("weather-wind")).toHaveTextContent(wind);
    expect(screen.getByTestId("weather-humidity")).toHaveTextContent(new RegExp(`^${humidity}$`));
    expect(screen.getByTestId("weather-condition")).toHaveTextContent(weather.condition === "rain" ? "Yomg'ir" : "Qisman bulutli");
    expect(screen.getByTestId("weather-icon")).toHaveAttribute("data-night", night);
  });

  it("counts an answer without a temperature as a failure and ignores a failed source link", async () => {
    const shell = installFakeShell({
      weather_current: { ...reading(), temperatureC: null },
      weather_open_source: apiFailure("invalid"),
    });
    render(<WeatherCard />);
    await flush();
    expect(screen.getByTestId("weather-unavailable")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("weather-source"));
    await flush();
    expect(shell.calls("weather_open_source")).toHaveLength(1);
    await advance(60_000);
    expect(shell.calls("weather_current")).toHaveLength(2);
  });
});
