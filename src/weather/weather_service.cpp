/*
 * Answers the current weather from a cached reading, or from one HTTP request when that reading is
 * too old. weather_current decides between cache, pause and request; fetch sends the request, and
 * convert_current turns the JSON into a checked reading. After a rate-limited answer, requests
 * pause until not_before. When no new reading can be had, stale_or_error falls back on the old one
 * while it is recent enough. The cache and the pause are shared between calls and are used here
 * under cache_mu.
 */
#include "weather/weather_service.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "auth/session.hpp"
#include "http/api_client.hpp"
#include "base/log.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"

namespace tavrena {

namespace {

constexpr std::string_view kTimelinePath = "/VisualCrossingWebServices/rest/services/timeline/";
// These are the ten fields convert_current reads; a field newly read there must be asked for here.
constexpr std::string_view kElements =
    "datetimeEpoch,temp,feelslike,humidity,windspeed,conditions,icon,cloudcover,sunriseEpoch,sunsetEpoch";
// 0000-01-01T00:00:00Z and 9999-12-31T23:59:59Z.
constexpr std::int64_t kFirstEpoch = -62167219200;
constexpr std::int64_t kLastEpoch = 253402300799;

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Drops a doubtful optional value instead of refusing the whole answer. A wind of 400 is dropped,
// as its upper bound is exclusive, while a humidity of 100 stays.
std::optional<double> in_range(const std::optional<double>& v, double low, double high, bool high_inclusive) {
  if (!v || !std::isfinite(*v) || *v < low) return std::nullopt;
  if (high_inclusive ? *v > high : *v >= high) return std::nullopt;
  return v;
}

ApiError malformed() { return ApiError(ApiErrorKind::Malformed); }

std::chrono::seconds whole_seconds(MonotonicTime::duration d) {
  if (d < MonotonicTime::duration::zero()) return std::chrono::seconds(0);
  return std::chrono::duration_cast<std::chrono::seconds>(d);
}

// The answer of the service, or the error it amounts to.
Result<CurrentWeather> fetch(WeatherState& weather) {
  http::Request req;
  req.url = weather_request_url(weather.origin, kDistrictLatitude, kDistrictLongitude);
  std::uint16_t status = 0;
  std::string body;
  bool too_large = false;
  req.on_head = [&status](const http::Response& head) { status = head.status; };
  // The body is counted as it is decoded, so a compressed answer cannot grow past the cap.
  req.on_chunk = [&](std::string_view chunk) {
    if (status != 200) return false;
    // The body never grows past the cap, so this subtraction cannot wrap below zero.
    if (chunk.size() > kWeatherBodyCap - body.size()) {
      too_large = true;
      return false;
    }
    body.append(chunk);
    return true;
  };
  auto outcome = weather.client->perform(req);
  if (const auto* failure = std::get_if<TransportFailure>(&outcome)) return error_from_transport(*failure);
  if (std::holds_alternative<http::Cancelled>(outcome)) return ApiError(ApiErrorKind::Network);
  const auto& resp = std::get<http::Response>(outcome);
  logger("weather")->info("weather: HTTP {}", resp.status);
  if (resp.status != 200) {
    std::optional<std::uint64_t> retry;
    if (auto ra = resp.header("retry-after")) retry = parse_retry_after(*ra);
    return error_from_status(resp.status, std::nullopt, retry);
  }
  // Asked before body_error, so an oversized answer counts as malformed and not as network
  // trouble, whatever the client reports for the cut body.
  if (too_large) return malformed();
  if (resp.body_error) return error_from_transport(*resp.body_error);
  return convert_current(body, weather.utc_now());
}

}  // namespace

std::string shortest_decimal(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string weather_request_url(std::string_view origin, double latitude, double longitude) {
  std::string url(origin);
  url += kTimelinePath;
  url += shortest_decimal(latitude) + "," + shortest_decimal(longitude);
  url += "/today?unitGroup=metric&include=current&iconSet=icons2&elements=";
  url += kElements;
  url += "&contentType=json";
  return url;
}

// Tries the icon first, then words in the conditions, then the cloud cover; none means that
// nothing matched. The order decides mixed texts: with an unlisted icon, "Snow, Rain" is snow and
// "Rain, Overcast" is rain.
std::optional<std::string> condition_code(const std::optional<std::string>& icon,
                                          const std::optional<std::string>& conditions,
                                          const std::optional<double>& cloudcover) {
  const std::string i = icon ? text::lower_ascii(text::trim(*icon)) : std::string();
  const std::string t = conditions ? text::lower_ascii(*conditions) : std::string();
  const auto heavy_or = [&t](const char* code) { return std::string(contains(t, "heavy") ? "heavyRain" : code); };

  if (i.rfind("thunder", 0) == 0) return "thunderstorm";
  if (i.rfind("snow", 0) == 0) return "snow";
  if (i == "fog") return "fog";
  // These icons do not tell the strength, so the text does: "rain" with "Heavy Rain" gives
  // heavyRain.
  if (i == "rain" || i == "showers-day" || i == "showers-night") return heavy_or("rain");
  if (i == "cloudy") return "cloudy";
  if (i == "clear-day" || i == "clear-night") {
    return std::string(cloudcover && *cloudcover >= 10 ? "mainlyClear" : "clear");
  }
  if (i == "partly-cloudy-day" || i == "partly-cloudy-night") return "partlyCloudy";

  if (contains(t, "thunder")) return "thunderstorm";
  if (contains(t, "snow")) return "snow";
  if (contains(t, "rain") || contains(t, "drizzle") || contains(t, "shower")) return heavy_or("rain");
  if (contains(t, "fog") || contains(t, "mist")) return "fog";
  if (contains(t, "overcast")) return "cloudy";

  if (cloudcover && std::isfinite(*cloudcover)) {
    // A value on a border belongs to the cloudier class: 10 is mainlyClear, 30 partlyCloudy and 70
    // cloudy.
    if (*cloudcover < 10) return "clear";
    if (*cloudcover < 30) return "mainlyClear";
    if (*cloudcover < 70) return "partlyCloudy";
    return "cloudy";
  }
  if (contains(t, "partially cloudy")) return "partlyCloudy";
  if (contains(t, "clear")) return "clear";
  return std::nullopt;
}

std::optional<std::string> epoch_rfc3339(std::int64_t seconds) {
  // Checked before any calendar arithmetic, which would overflow far outside this range.
  if (seconds < kFirstEpoch || seconds > kLastEpoch) return std::nullopt;
  using namespace std::chrono;
  const sys_seconds t{std::chrono::seconds(seconds)};
  // Rounding down keeps times before 1970 right: -1 falls on 1969-12-31 at 23:59:59, where
  // rounding towards zero would give 1970-01-01 and a negative time of day.
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<std::chrono::seconds> hms{t - day};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return std::string(buf);
}

Result<CurrentWeather> convert_current(std::string_view body, clock::SysTime now) {
  auto doc = strict_json::parse(body);
  if (!doc || !doc->is_object()) return malformed();
  strict_json::ObjectReader root(*doc);
  const nlohmann::json* current = root.raw("currentConditions");
  if (current == nullptr || !current->is_object()) return malformed();

  strict_json::ObjectReader r(*current);
  const auto epoch = r.opt_integer("datetimeEpoch");
  const auto temp = r.opt_number("temp");
  const auto feelslike = r.opt_number("feelslike");
  const auto humidity = r.opt_number("humidity");
  const auto windspeed = r.opt_number("windspeed");
  const auto conditions = r.opt_text("conditions");
  const auto icon = r.opt_text("icon");
  const auto cloudcover = r.opt_number("cloudcover");
  const auto sunrise = r.opt_integer("sunriseEpoch");
  const auto sunset = r.opt_integer("sunsetEpoch");
  if (!r.ok()) return malformed();

  // Temperature, observation time and a condition are required; without one of them the answer is
  // refused. Both temperature limits, -70 and 65, still pass.
  if (!temp || !std::isfinite(*temp) || *temp < -70 || *temp > 65 || !epoch) return malformed();
  auto observed = epoch_rfc3339(*epoch);
  if (!observed) return malformed();
  auto condition = condition_code(icon, conditions, cloudcover);
  if (!condition) return malformed();

  CurrentWeather w;
  w.temperature_c = *temp;
  w.feels_like_c = in_range(feelslike, -90, 80, true);
  w.wind_kmh = in_range(windspeed, 0, 400, false);
  w.humidity_pct = in_range(humidity, 0, 100, true);
  w.condition = std::move(*condition);
  // The icon's suffix wins over the sun times. With sunrise 1000 and sunset 2000, epoch 1000 is
  // day and 2000 is night; with neither source, is_day keeps its initial value.
  if (icon && ends_with(*icon, "-day")) {
    w.is_day = true;
  } else if (icon && ends_with(*icon, "-night")) {
    w.is_day = false;
  } else if (sunrise && sunset && *sunrise < *sunset) {
    w.is_day = *epoch >= *sunrise && *epoch < *sunset;
  }
  w.observed_at = std::move(*observed);
  w.fetched_at = clock::format_rfc3339(now);
  w.stale = false;
  return w;
}

// Returns a copy marked stale, so the cached reading keeps its own flag. An age of exactly
// kWeatherStaleLimit is already too old.
Result<CurrentWeather> stale_or_error(const WeatherCache& cache, MonotonicTime now, ApiError error) {
  if (cache.reading && whole_seconds(now - cache.fetched_instant) < kWeatherStaleLimit) {
    CurrentWeather old = *cache.reading;
    old.stale = true;
    return old;
  }
  return error;
}

Result<CurrentWeather> weather_current(const SessionSlot& session, WeatherState& weather, bool force) {
  if (auto signed_in = session_restaurant_id(session); !signed_in) return signed_in.error();

  // Held through the request, so callers arriving together wait and can then use the new reading
  // instead of each sending a request.
  std::lock_guard lock(weather.cache_mu);
  WeatherCache& cache = weather.cache;
  const MonotonicTime now = weather.monotonic_now();
  if (cache.reading) {
    const auto age = std::max(now - cache.fetched_instant, MonotonicTime::duration::zero());
    // Forcing lowers the bar but does not remove it. If freshness were 10 minutes and
    // min_refresh_age 1 minute, a reading 3 minutes old would be fetched again only when forced,
    // and one 30 seconds old not at all.
    if (age < weather.freshness && (!force || age < weather.min_refresh_age)) return *cache.reading;
  }

  if (cache.not_before) {
    if (now < *cache.not_before) {
      // The pause is not moved by the calls that wait it out.
      const auto left = std::chrono::duration_cast<std::chrono::seconds>(*cache.not_before - now);
      ApiError paused(ApiErrorKind::RateLimited);
      paused.status = 429;
      // Rounded down, then raised to at least 1: 2.9 seconds left gives 2, and 0.4 gives 1, not 0.
      paused.retry_after_seconds = static_cast<std::uint64_t>(std::max<std::int64_t>(left.count(), 1));
      return stale_or_error(cache, weather.monotonic_now(), std::move(paused));
    }
    cache.not_before.reset();
  }

  auto fetched = fetch(weather);
  if (fetched) {
    cache.reading = *fetched;
    // Read again once the answer is in, so the age excludes the request's own time; on a monotonic
    // clock, setting the system time does not change it.
    cache.fetched_instant = weather.monotonic_now();
    return fetched;
  }
  ApiError error = fetched.error();
  if (error.kind == ApiErrorKind::RateLimited) {
    // Capped while still unsigned, so a huge Retry-After can neither overflow the signed seconds
    // nor stop requests for longer than kWeatherMaxPause.
    const auto pause = error.retry_after_seconds
                           ? std::chrono::seconds(static_cast<std::int64_t>(
                                 std::min<std::uint64_t>(*error.retry_after_seconds, kWeatherMaxPause.count())))
                           : kWeatherDefaultPause;
    cache.not_before = now + pause;
  }
  return stale_or_error(cache, weather.monotonic_now(), std::move(error));
}

}  // namespace tavrena
