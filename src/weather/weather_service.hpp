// The district's current weather from the outside weather service: the request, reading its
// answer into CurrentWeather, and the cache in front of it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "auth/session_slot.hpp"
#include "http/api_error.hpp"
#include "base/clock.hpp"
#include "weather/weather_state.hpp"

namespace tavrena {

// Past this many (decoded) bytes the service's answer counts as unreadable.
inline constexpr std::size_t kWeatherBodyCap = 65536;
// An old reading stands in for a failure while it is younger than this.
inline constexpr std::chrono::seconds kWeatherStaleLimit{10800};
// The pause after a 429: its Retry-After, at most kWeatherMaxPause; kWeatherDefaultPause without.
inline constexpr std::chrono::seconds kWeatherMaxPause{900};
inline constexpr std::chrono::seconds kWeatherDefaultPause{60};

// The shortest decimal text that reads back as the same number ("39.6542", "-0.5", "12").
std::string shortest_decimal(double value);

// GET <origin>/VisualCrossingWebServices/rest/services/timeline/<lat>,<lon>/today?... for the
// current conditions with the elements the reading needs.
std::string weather_request_url(std::string_view origin, double latitude, double longitude);

// One of "clear", "mainlyClear", "partlyCloudy", "cloudy", "fog", "rain", "heavyRain",
// "snow", "thunderstorm", or none.
std::optional<std::string> condition_code(const std::optional<std::string>& icon,
                                          const std::optional<std::string>& conditions,
                                          const std::optional<double>& cloudcover);

// Unix seconds as "YYYY-MM-DDTHH:MM:SSZ"; none outside the years 0000 to 9999.
std::optional<std::string> epoch_rfc3339(std::int64_t seconds);

// The service's answer as a reading taken at `now`, or `malformed`.
Result<CurrentWeather> convert_current(std::string_view body, clock::SysTime now);

// The cached reading marked stale while it is younger than three hours, else `error`.
Result<CurrentWeather> stale_or_error(const WeatherCache& cache, MonotonicTime now, ApiError error);

// The command weather_current: needs a signed-in user; answers a reading younger than the
// freshness time from the cache (a forced refresh asks the service once the reading is older
// than the minimum age), asks the service otherwise, and stands in an old reading for a failure.
// One call at a time talks to the service; the others wait and then find its reading.
Result<CurrentWeather> weather_current(const SessionSlot& session, WeatherState& weather, bool force);

}  // namespace tavrena
