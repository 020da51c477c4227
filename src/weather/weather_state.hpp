// The weather service's state, one part of the running desk: its own HTTP client and the cache.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

#include "http/http_client.hpp"
#include "base/clock.hpp"

namespace tavrena {

// The district's current weather as the interface receives it.
struct CurrentWeather {
  double temperature_c = 0;
  std::optional<double> feels_like_c;
  std::optional<double> wind_kmh;
  std::optional<double> humidity_pct;
  std::string condition;
  std::optional<bool> is_day;
  std::string observed_at;
  std::string fetched_at;
  std::string provider = "visualcrossing";
  bool stale = false;
  bool operator==(const CurrentWeather&) const = default;
  static constexpr auto fields() {
    using R = CurrentWeather;
    using records::field;
    return std::tuple{field("temperatureC", &R::temperature_c), field("feelsLikeC", &R::feels_like_c),
                      field("windKmh", &R::wind_kmh),           field("humidityPct", &R::humidity_pct),
                      field("condition", &R::condition),        field("isDay", &R::is_day),
                      field("observedAt", &R::observed_at),     field("fetchedAt", &R::fetched_at),
                      field("provider", &R::provider),          field("stale", &R::stale)};
  }
};

// {temperatureC, feelsLikeC, windKmh, humidityPct, condition, isDay, observedAt, fetchedAt,
// provider, stale}
nlohmann::ordered_json to_json(const CurrentWeather& weather);

using MonotonicTime = std::chrono::steady_clock::time_point;

struct WeatherCache {
  std::optional<CurrentWeather> reading;    // the last reading converted without failure
  MonotonicTime fetched_instant{};          // when `reading` was stored
  std::optional<MonotonicTime> not_before;  // the service is left alone until then (after a 429)
};

struct WeatherState {
  // Registered at set-up on its own, and refused under this name while it is not.
  static constexpr std::string_view kPartName = "WeatherState";
  std::string origin;  // https origin of the service, no path
  std::chrono::seconds freshness{600};
  std::chrono::seconds min_refresh_age{60};
  std::unique_ptr<http::Client> client;

  // Held by one weather_current at a time, across its request: one fetch at a time.
  std::mutex cache_mu;
  WeatherCache cache;

  // The clocks (tests replace them).
  std::function<MonotonicTime()> monotonic_now = [] { return std::chrono::steady_clock::now(); };
  std::function<clock::SysTime()> utc_now = [] { return clock::now(); };
};

// The weather client: Accept JSON, the program's User-Agent, gzip, 6 s to connect, 10 s in
// all, no redirects, https only. nullptr when it cannot be built.
std::unique_ptr<http::Client> build_weather_client(std::string_view version);

// The program's weather state for the service at `origin`, with an empty cache; nullptr when
// the client cannot be built.
std::shared_ptr<WeatherState> make_weather_state(std::string origin, std::string_view version);

// Tests only: the same, but the client may also reach a plain-http service on the loopback
// interface (a local double of the weather service).
std::shared_ptr<WeatherState> make_weather_state_for_loopback_tests(std::string origin, std::string_view version);

inline constexpr std::string_view kWeatherOrigin = "https://weather.visualcrossing.com";
// The service's web page (the attribution link of the weather card).
inline constexpr std::string_view kWeatherSourcePage = "https://www.visualcrossing.com/";
// The district's fixed place.
inline constexpr double kDistrictLatitude = 39.6542;
inline constexpr double kDistrictLongitude = 66.9597;

}  // namespace tavrena
