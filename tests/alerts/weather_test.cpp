// The weather service: reading the service's answer, the condition codes, the cache with its
// freshness, forced refresh and pause after 429, the body cap on decoded bytes, one fetch at a
// time, and the commands. The service is the local weather double; the clocks are the test's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "alert_test_support.hpp"
#include "desk_fixture.hpp"
#include "desktop/open/web_page.hpp"
#include "test_app.hpp"
#include "weather/weather_service.hpp"
#include "weather_double.hpp"

namespace tavrena {
namespace {

using namespace std::chrono_literals;
using alerts_test::LogCapture;
using testing::WeatherAnswer;
using testing::WeatherDouble;

constexpr std::int64_t kObserved = 1700000000;  // 2023-11-14T22:13:20Z

// A service answer with the current conditions given (other keys as the service writes them).
std::string vc_body(const nlohmann::ordered_json& current) {
  // The keys beside currentConditions are ones the reader has no use for; they are there to show
  // that it passes over them.
  nlohmann::ordered_json doc;
  doc["queryCost"] = 1;
  doc["latitude"] = 39.6542;
  doc["resolvedAddress"] = "Tavrena";
  doc["currentConditions"] = current;
  return doc.dump();
}

// A reading that passes each check, from which the tests change or remove single keys. The sun
// rises an hour before the observation and sets an hour after it, so it is day by the sun as well
// as by the icon.
nlohmann::ordered_json good_current() {
  nlohmann::ordered_json c;
  c["datetimeEpoch"] = kObserved;
  c["temp"] = 21.5;
  c["feelslike"] = 20.0;
  c["humidity"] = 40.2;
  c["windspeed"] = 12.5;
  c["conditions"] = "Partially cloudy";
  c["icon"] = "partly-cloudy-day";
  c["cloudcover"] = 45.0;
  c["sunriseEpoch"] = kObserved - 3600;
  c["sunsetEpoch"] = kObserved + 3600;
  return c;
}

// The second argument adds a fraction: utc(kObserved + 5, 500000000) is 22:13:25.5 on that day.
clock::SysTime utc(std::int64_t seconds, std::int64_t nanos = 0) {
  return clock::SysTime(std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanos));
}

// ---- reading the answer -----------------------------------------------------------------

TEST(WeatherRequest, TheUrlOfTheDistrictsCurrentConditions) {
  EXPECT_EQ(weather_request_url("https://weather.visualcrossing.com", 39.6542, 66.9597),
            "https://weather.visualcrossing.com/VisualCrossingWebServices/rest/services/timeline/39.6542,66.9597/"
            "today?unitGroup=metric&include=current&iconSet=icons2&elements=datetimeEpoch,temp,feelslike,humidity,"
            "windspeed,conditions,icon,cloudcover,sunriseEpoch,sunsetEpoch&contentType=json");
  // The coordinates go into the address in the shortest form that still names the same number:
  // 12.0 gives "12" without a point, and 0.1 shows none of its binary rounding error.
  const std::vector<std::pair<double, std::string>> decimals = {
      {39.6542, "39.6542"}, {66.9597, "66.9597"}, {41.3, "41.3"}, {-0.5, "-0.5"}, {12.0, "12"}, {0.1, "0.1"},
  };
  for (const auto& [v, text] : decimals) EXPECT_EQ(shortest_decimal(v), text);
}

TEST(ConditionCode, FirstMatchingRuleWins) {
  // Inputs and result are all optional: the service may leave out any of the three, and no
  // matching rule gives no code.
  struct Case {
    std::optional<std::string> icon;
    std::optional<std::string> conditions;
    std::optional<double> cloudcover;
    std::optional<std::string> code;
  };
  const auto none = std::nullopt;
  // Thunder, snow, fog and rain come first, from the icon or the text, so "snow" with the text
  // "Rain" is snow. "Heavy" in the text turns rain into heavyRain. Then come the cloud icons,
  // where a clear icon becomes mainlyClear from 10 percent cover. After that the cover alone
  // decides, with steps at 10, 30 and 70. The cloud words in the text come last: the row with an
  // empty icon, "Partially cloudy" and 5.0 is clear.
  const std::vector<Case> cases = {
      {"thunder-rain", "Clear", 0.0, "thunderstorm"},
      {"thunder-showers-day", none, none, "thunderstorm"},
      {"snow", "Rain", none, "snow"},
      {"snow-showers-night", none, none, "snow"},
      {"fog", none, none, "fog"},
      {"rain", "Rain", none, "rain"},
      {"rain", "Heavy Rain", none, "heavyRain"},
      {"showers-day", "Rain, Partially cloudy", none, "rain"},
      {"showers-night", "HEAVY showers", none, "heavyRain"},
      {"cloudy", none, none, "cloudy"},
      {"clear-day", none, 9.9, "clear"},
      {"clear-day", none, 10.0, "mainlyClear"},
      {"clear-night", none, none, "clear"},
      {"  Clear-Day ", none, 50.0, "mainlyClear"},
      {"partly-cloudy-day", none, 95.0, "partlyCloudy"},
      {"partly-cloudy-night", none, none, "partlyCloudy"},
      {"wind", "Thunderstorm", none, "thunderstorm"},
      {none, "Light Rain Showers", 90.0, "rain"},
      {none, "Heavy drizzle", none, "heavyRain"},
      {none, "Snow, Overcast", none, "snow"},
      {none, "Mist", none, "fog"},
      {none, "Overcast", none, "cloudy"},
      {none, "Partially cloudy", none, "partlyCloudy"},
      {none, "Clear", none, "clear"},
      {none, "Sunny", none, std::nullopt},
      {none, none, none, std::nullopt},
      {none, "Sunny", 5.0, "clear"},
      {none, "Sunny", 29.9, "mainlyClear"},
      {none, "Sunny", 30.0, "partlyCloudy"},
      {none, "Sunny", 69.9, "partlyCloudy"},
      {none, "Sunny", 70.0, "cloudy"},
      {"", "Partially cloudy", 5.0, "clear"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(condition_code(c.icon, c.conditions, c.cloudcover), c.code)
        << c.icon.value_or("<none>") << " / " << c.conditions.value_or("<none>") << " / "
        << (c.cloudcover ? std::to_string(*c.cloudcover) : "<none>");
  }
}

TEST(ConvertCurrent, AGoodReading) {
  const auto r = convert_current(vc_body(good_current()), utc(kObserved + 5, 500000000));
  ASSERT_TRUE(r) << text_form(r.error());
  // The text comparison fixes the order of the keys and the form of the numbers: 20.0 keeps its
  // decimal. The fetch time drops trailing zeros, so half a second is written .5.
  EXPECT_EQ(to_json(*r).dump(),
            R"({"temperatureC":21.5,"feelsLikeC":20.0,"windKmh":12.5,"humidityPct":40.2,"condition":"partlyCloudy",)"
            R"("isDay":true,"observedAt":"2023-11-14T22:13:20Z","fetchedAt":"2023-11-14T22:13:25.5Z",)"
            R"("provider":"visualcrossing","stale":false})");
}

// A number out of range costs just its own field; the rest of the reading is still used. The
// temperature is treated differently, as the next test shows.
TEST(ConvertCurrent, OptionalValuesOutsideTheirRangesBecomeNull) {
  struct Case {
    const char* key;
    nlohmann::ordered_json value;
    const char* field;
    nlohmann::ordered_json expected;
  };
  // The rows sit on both sides of each limit. Humidity runs from 0 to 100 and the felt temperature
  // from -90 to 80, ends included. Wind starts at 0 and stops short of 400: 399.9 is kept and 400
  // becomes null.
  const std::vector<Case> cases = {
      {"humidity", 130, "humidityPct", nullptr},     {"humidity", 100, "humidityPct", 100.0},
      {"humidity", 0, "humidityPct", 0.0},           {"humidity", -0.1, "humidityPct", nullptr},
      {"windspeed", -1, "windKmh", nullptr},         {"windspeed", 0, "windKmh", 0.0},
      {"windspeed", 399.9, "windKmh", 399.9},        {"windspeed", 400, "windKmh", nullptr},
      {"feelslike", -90, "feelsLikeC", -90.0},       {"feelslike", -90.5, "feelsLikeC", nullptr},
      {"feelslike", 80, "feelsLikeC", 80.0},         {"feelslike", 80.1, "feelsLikeC", nullptr},
      {"feelslike", nullptr, "feelsLikeC", nullptr},
  };
  for (const auto& c : cases) {
    auto current = good_current();
    current[c.key] = c.value;
    const auto r = convert_current(vc_body(current), utc(kObserved));
    ASSERT_TRUE(r) << c.key << "=" << c.value.dump();
    EXPECT_EQ(to_json(*r)[c.field], c.expected) << c.key << "=" << c.value.dump();
  }
}

TEST(ConvertCurrent, UnreadableAnswersAreMalformed) {
  auto with = [](const char* key, nlohmann::ordered_json v) {
    auto c = good_current();
    c[key] = std::move(v);
    return vc_body(c);
  };
  auto without = [](const char* key) {
    auto c = good_current();
    c.erase(key);
    return vc_body(c);
  };
  // "Sunny" matches no text rule, and without icon and cloud cover nothing else can give a
  // condition, so the reading as a whole is refused.
  auto no_condition = good_current();
  no_condition.erase("icon");
  no_condition.erase("cloudcover");
  no_condition["conditions"] = "Sunny";
  // A value of the wrong type refuses the whole answer even in an optional field: humidity "40" as
  // text is malformed, while the number 130 merely becomes null. A repeated key is refused too,
  // rather than letting one of the two values win.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"not an object", "[]"},
      {"no current conditions", R"({"days":[]})"},
      {"null current conditions", R"({"currentConditions":null})"},
      {"current conditions not an object", R"({"currentConditions":5})"},
      {"no temp", without("temp")},
      {"null temp", with("temp", nullptr)},
      {"temp 70", with("temp", 70)},
      {"temp -70.5", with("temp", -70.5)},
      {"temp as text", with("temp", "20")},
      {"no datetimeEpoch", without("datetimeEpoch")},
      {"datetimeEpoch with a fraction", with("datetimeEpoch", 1700000000.5)},
      {"datetimeEpoch past 9999", with("datetimeEpoch", 253402300800LL)},
      {"datetimeEpoch before 0000", with("datetimeEpoch", -62167219201LL)},
      {"datetimeEpoch most negative", with("datetimeEpoch", INT64_MIN)},
      {"icon a number", with("icon", 3)},
      {"humidity as text", with("humidity", "40")},
      {"sunriseEpoch with a fraction", with("sunriseEpoch", 1.5)},
      {"no condition", vc_body(no_condition)},
      {"a key given twice", R"({"currentConditions":{"datetimeEpoch":1700000000,"temp":1,"temp":2,"icon":"fog"}})"},
      {"trailing text", vc_body(good_current()) + " x"},
  };
  for (const auto& [what, body] : cases) {
    const auto r = convert_current(body, utc(kObserved));
    ASSERT_FALSE(r) << what;
    // Equal to an error made from the kind alone, so it carries no status and no message.
    EXPECT_EQ(r.error(), ApiError(ApiErrorKind::Malformed)) << what;
  }
  // The temperature must lie between -70 and 65, both included; 65.01 already refuses the answer.
  for (const auto& [temp, ok] : std::vector<std::pair<double, bool>>{{-70, true}, {65, true}, {65.01, false}}) {
    EXPECT_EQ(convert_current(with("temp", temp), utc(kObserved)).ok(), ok) << temp;
  }
}

TEST(ConvertCurrent, DayOrNight) {
  struct Case {
    std::optional<std::string> icon;
    std::optional<std::int64_t> sunrise;
    std::optional<std::int64_t> sunset;
    std::optional<bool> is_day;
  };
  const auto none = std::nullopt;
  const std::int64_t t = kObserved;
  // An icon ending in -day or -night decides even against the sun: the first row is day 100
  // seconds before sunrise. Otherwise it is day from sunrise up to, but not including, sunset:
  // with t as sunrise the answer is true, with t as sunset it is false. If one time is absent, or
  // sunrise is not before sunset, the answer stays open.
  const std::vector<Case> cases = {
      {"clear-day", t + 100, t + 200, true},
      {"partly-cloudy-night", t - 100, t + 100, false},
      // The suffix test keeps case: the sun decides.
      {"Clear-Day", t + 100, t + 200, false},
      {"Clear-Day", t - 100, t + 200, true},
      {"fog", t, t + 1, true},
      {"fog", t - 1, t, false},
      {"fog", t + 5, t + 5, std::nullopt},
      {"fog", t + 5, t - 5, std::nullopt},
      {"fog", t - 5, none, std::nullopt},
      {"fog", none, none, std::nullopt},
      {none, t - 5, t + 5, true},
  };
  for (const auto& c : cases) {
    auto current = good_current();
    // Removed first, so that a row without a time really has none instead of keeping the one from
    // good_current.
    current.erase("sunriseEpoch");
    current.erase("sunsetEpoch");
    current["conditions"] = "Fog";
    if (c.icon) {
      current["icon"] = *c.icon;
    } else {
      current.erase("icon");
    }
    if (c.sunrise) current["sunriseEpoch"] = *c.sunrise;
    if (c.sunset) current["sunsetEpoch"] = *c.sunset;
    const auto r = convert_current(vc_body(current), utc(t));
    ASSERT_TRUE(r) << c.icon.value_or("<none>");
    EXPECT_EQ(r->is_day, c.is_day) << c.icon.value_or("<none>") << " " << c.sunrise.value_or(0) - t << " "
                                   << c.sunset.value_or(0) - t;
  }
  auto capital = good_current();
  capital["icon"] = "Clear-Day";
  capital["cloudcover"] = 12;
  // The condition does ignore the case of the icon: "Clear-Day" counts as clear, and 12 percent
  // cover makes it mainlyClear.
  EXPECT_EQ(convert_current(vc_body(capital), utc(t))->condition, "mainlyClear");
}

TEST(ConvertCurrent, ObservedAtOverTheWholeCalendar) {
  // The limits are the first second of year 0000 and the last of year 9999; one second beyond
  // either gives no text. The extreme 64-bit values must come out the same way, without
  // overflowing on the way to a date.
  const std::vector<std::pair<std::int64_t, std::optional<std::string>>> cases = {
      {0, "1970-01-01T00:00:00Z"},
      {kObserved, "2023-11-14T22:13:20Z"},
      {-1, "1969-12-31T23:59:59Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {-62167219200LL, "0000-01-01T00:00:00Z"},
      {253402300799LL, "9999-12-31T23:59:59Z"},
      {253402300800LL, std::nullopt},
      {-62167219201LL, std::nullopt},
      {INT64_MAX, std::nullopt},
      {INT64_MIN, std::nullopt},
  };
  for (const auto& [epoch, text] : cases) EXPECT_EQ(epoch_rfc3339(epoch), text) << epoch;
}

// ---- the cache and the service ----------------------------------------------------------

// The weather state over the double, with clocks the test moves.
struct WeatherServiceTest : ::testing::Test {
  WeatherDouble service;
  // Declared after the double, so it is destroyed first and the double is still there while the
  // client shuts down.
  std::shared_ptr<WeatherState> weather;
  SessionSlot session;
  MonotonicTime mono = MonotonicTime(std::chrono::hours(1000));
  // Starts 30 seconds after the observation, so the fetch time and the observation time of a
  // reading are different.
  std::int64_t wall = kObserved + 30;

  void SetUp() override {
    service.start();
    // Answers each request for which a test has not scripted something else, so a request too many
    // would succeed unnoticed. That is why the tests compare the request count.
    service.set_default(WeatherAnswer::ok(vc_body(good_current())));
    // The double speaks plain http, which the ordinary state refuses, as the WeatherClient test
    // shows.
    weather = make_weather_state_for_loopback_tests(service.origin(), "0.2.7");
    ASSERT_TRUE(weather);
    // The clocks read the fixture's members at each call, so advance() takes effect at once and no
    // test has to sleep for a reading to age.
    weather->monotonic_now = [this] { return mono; };
    weather->utc_now = [this] { return utc(wall); };
    // Without a user weather_current answers NoSession before it looks at anything else these
    // tests are about.
    SessionUser user;
    user.id = "u1";
    user.role = "RESTAURANT_ADMIN";
    user.restaurant_id = "r1";
    session.set(user);
  }

  // The wall clock moves by whole seconds of each step: 59500 ms followed by 500 ms moves the
  // monotonic clock by 60 s and the wall clock by 59 s.
  void advance(std::chrono::milliseconds d) {
    mono += d;
    wall += std::chrono::duration_cast<std::chrono::seconds>(d).count();
  }

  Result<CurrentWeather> get(bool force = false) { return weather_current(session, *weather, force); }
};

TEST_F(WeatherServiceTest, NobodySignedInNoRequest) {
  session.set(std::nullopt);
  const auto r = get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ApiErrorKind::NoSession);
  // The session is checked first, so no request leaves the program for nobody.
  EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(WeatherServiceTest, TheRequestAsSent) {
  LogCapture log("weather");
  ASSERT_TRUE(get());
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& req = requests[0];
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.target,
            "/VisualCrossingWebServices/rest/services/timeline/39.6542,66.9597/today?unitGroup=metric&include=current"
            "&iconSet=icons2&elements=datetimeEpoch,temp,feelslike,humidity,windspeed,conditions,icon,cloudcover,"
            "sunriseEpoch,sunsetEpoch&contentType=json");
  EXPECT_EQ(req.header("Accept"), "application/json");
  EXPECT_EQ(req.header("User-Agent"), "TavrenaRestaurant/0.2.7 (Linux; WebKitGTK)");
  EXPECT_THAT(req.header("Accept-Encoding"), ::testing::HasSubstr("gzip"));
  EXPECT_FALSE(req.has_header("Cookie"));
  // The request must not carry a key of any kind: the word does not occur in the target at all.
  EXPECT_THAT(req.target, ::testing::Not(::testing::HasSubstr("key")));
  EXPECT_TRUE(log.wait_for_line("info: weather: HTTP 200"));
}

TEST_F(WeatherServiceTest, AFreshReadingIsAnsweredFromTheCache) {
  const auto first = get();
  ASSERT_TRUE(first);
  advance(5min);
  const auto second = get();
  ASSERT_TRUE(second);
  // Equal in all fields, the fetch time included, so this is the stored reading and not a new one
  // with the same values.
  EXPECT_EQ(*second, *first);
  EXPECT_FALSE(second->stale);
  EXPECT_EQ(service.request_count(), 1u);
  // Together 9 minutes 59 seconds, the last second at which the reading still counts as fresh.
  advance(4min + 59s);
  ASSERT_TRUE(get());
  EXPECT_EQ(service.request_count(), 1u);
  advance(1s);  // 10 minutes old
  const auto third = get();
  ASSERT_TRUE(third);
  EXPECT_EQ(service.request_count(), 2u);
  // The wall clock has moved on by ten minutes, so a different fetch time shows that the new
  // reading replaced the old one.
  EXPECT_NE(third->fetched_at, first->fetched_at);
}

TEST_F(WeatherServiceTest, AForcedRefreshAsksOnlyOnceTheReadingIsAMinuteOld) {
  ASSERT_TRUE(get());
  // Forced calls at an age of 30 and 59 seconds are answered from the cache; at 60 seconds the
  // first one goes out. The limit keeps repeated presses from each costing a request.
  advance(30s);
  ASSERT_TRUE(get(true));
  EXPECT_EQ(service.request_count(), 1u);
  advance(29s);
  ASSERT_TRUE(get(true));
  EXPECT_EQ(service.request_count(), 1u);
  advance(1s);
  ASSERT_TRUE(get(true));
  EXPECT_EQ(service.request_count(), 2u);
  // Counted from the refresh just made. At two minutes an ordinary call is still served from the
  // cache, since it waits for ten, while a forced one asks again.
  advance(2min);
  ASSERT_TRUE(get(false));
  EXPECT_EQ(service.request_count(), 2u);
  ASSERT_TRUE(get(true));
  EXPECT_EQ(service.request_count(), 3u);
}

TEST_F(WeatherServiceTest, StatusErrors) {
  const std::vector<std::pair<int, ApiErrorKind>> cases = {
      {401, ApiErrorKind::Unauthorized}, {403, ApiErrorKind::Forbidden}, {404, ApiErrorKind::NotFound},
      {408, ApiErrorKind::Timeout},      {418, ApiErrorKind::Invalid},   {500, ApiErrorKind::Server},
      {503, ApiErrorKind::Server},
  };
  // No call succeeds here, so there is no old reading to cover the failure. None of these statuses
  // starts a pause either: the next round reaches the service without moving the clocks.
  for (const auto& [status, kind] : cases) {
    auto answer = WeatherAnswer::status_only(status);
    answer.body = R"({"error":"nope"})";
    service.script(answer);
    const auto r = get();
    ASSERT_FALSE(r) << status;
    // The expected error has a kind and a status and nothing more, so the text in the service's
    // body does not reach the caller.
    ApiError expected(kind);
    expected.status = static_cast<std::uint16_t>(status);
    EXPECT_EQ(r.error(), expected) << status;
  }
}

TEST_F(WeatherServiceTest, RetryAfterAsTheServiceWritesIt) {
  // A whole number is taken with an optional plus and spaces around it. A unit, an exponent, a
  // minus sign, a number too large for 64 bits or a date all count as no value given; the error is
  // still RateLimited with status 429.
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"120", 120},
      {"+30", 30},
      {" 45 ", 45},
      {"0", 0},
      {"30s", std::nullopt},
      {"+", std::nullopt},
      {"1e3", std::nullopt},
      {"-5", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
  };
  for (const auto& [header, seconds] : cases) {
    service.script(WeatherAnswer::status_only(429, {{"Retry-After", header}}));
    const auto r = get();
    ASSERT_FALSE(r) << header;
    EXPECT_EQ(r.error().kind, ApiErrorKind::RateLimited) << header;
    EXPECT_EQ(r.error().status, std::optional<std::uint16_t>(429)) << header;
    EXPECT_EQ(r.error().retry_after_seconds, seconds) << header;
    // Each 429 starts a pause. Without this step the next call would be answered from the pause
    // and its scripted header would never be read.
    advance(1h);  // past any pause
  }
}

TEST_F(WeatherServiceTest, A429PausesTheServiceForRetryAfterAtMost900Seconds) {
  service.script(WeatherAnswer::status_only(429, {{"Retry-After", "5000"}}));
  auto r = get();
  ASSERT_FALSE(r);
  // The caller is told the service's own 5000, while the pause kept inside is cut to 900: one
  // second later 899 are left.
  EXPECT_EQ(r.error().retry_after_seconds, std::optional<std::uint64_t>(5000));
  advance(1s);
  r = get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ApiErrorKind::RateLimited);
  EXPECT_EQ(r.error().retry_after_seconds, std::optional<std::uint64_t>(899));
  advance(898s);
  // Forcing a refresh does not get round the pause. After 1 + 898 seconds one second is left, and
  // the service has still seen a single request.
  r = get(true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().retry_after_seconds, std::optional<std::uint64_t>(1));
  EXPECT_EQ(service.request_count(), 1u);
  advance(1s);  // 900 s after the answer
  ASSERT_TRUE(get());
  EXPECT_EQ(service.request_count(), 2u);
}

TEST_F(WeatherServiceTest, A429WithoutRetryAfterPausesAMinuteAndWaitingCallsDoNotMoveIt) {
  service.script(WeatherAnswer::status_only(429));
  ASSERT_FALSE(get());
  // Without the header the pause is 60 seconds.
  advance(59500ms);
  auto r = get();
  ASSERT_FALSE(r);
  // Half a second is left here, and it is reported as 1 rather than 0, which would invite an
  // immediate retry.
  EXPECT_EQ(r.error().retry_after_seconds, std::optional<std::uint64_t>(1));  // at least 1
  EXPECT_EQ(r.error().status, std::optional<std::uint16_t>(429));
  EXPECT_EQ(r.error().message, std::nullopt);
  advance(500ms);
  // The call at 59.5 seconds did not start the minute afresh. The wall clock has moved 59 seconds
  // by now, so the pause is measured on the monotonic clock.
  ASSERT_TRUE(get());
  EXPECT_EQ(service.request_count(), 2u);
}

TEST_F(WeatherServiceTest, AnOldReadingStandsInForAFailureForThreeHours) {
  const auto good = get();
  ASSERT_TRUE(good);
  WeatherAnswer dropped;
  dropped.drop = true;
  // From here on the connection is dropped at each request, which the client reports as a Network
  // error.
  service.set_default(dropped);
  struct Step {
    std::chrono::seconds age;
    bool stale;
  };
  const std::vector<Step> steps = {{2h, true}, {2h + 59min + 59s, true}, {3h, false}, {4h, false}};
  auto at = 0s;
  for (const auto& s : steps) {
    // The ages count from the good reading, so each step moves by the difference: from 2 h to 2 h
    // 59 min 59 s is 59 min 59 s. At exactly 3 h the old reading no longer stands in.
    advance(s.age - at);
    at = s.age;
    const auto r = get();
    if (s.stale) {
      ASSERT_TRUE(r) << s.age.count();
      // Apart from the stale mark the answer is the old reading unchanged, with its original fetch
      // time, so the user can be shown how old it is.
      CurrentWeather expected = *good;
      expected.stale = true;
      EXPECT_EQ(*r, expected);
    } else {
      ASSERT_FALSE(r) << s.age.count();
      EXPECT_EQ(r.error().kind, ApiErrorKind::Network);
    }
  }
  // A failure never replaced the reading; the cache keeps it unstale.
  EXPECT_FALSE(weather->cache.reading->stale);
}

TEST_F(WeatherServiceTest, ThePauseAnswersTheOldReading) {
  ASSERT_TRUE(get());
  // Past the ten minutes of freshness, so the next call does ask the service and meets the 429.
  advance(11min);
  service.script(WeatherAnswer::status_only(429, {{"Retry-After", "120"}}));
  auto r = get();
  // The caller gets the old reading as a success; the 429 shows just in the stale mark.
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->stale);
  advance(1min);
  r = get();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->stale);
  // The good answer and the 429. The call a minute later fell into the 120 second pause and was
  // answered without a request.
  EXPECT_EQ(service.request_count(), 2u);
}

TEST_F(WeatherServiceTest, UnreadableAnswersLeaveTheCacheAlone) {
  const auto good = get();
  ASSERT_TRUE(good);
  advance(11min);
  auto hot = good_current();
  // Above the limit of 65, so the whole answer is malformed although the rest of it can be read.
  hot["temp"] = 70;
  service.script(WeatherAnswer::ok(vc_body(hot)));
  const auto r = get();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->stale);
  EXPECT_EQ(r->temperature_c, 21.5);
  // With the old reading gone nothing can stand in, so the same answer now surfaces as the error
  // itself.
  weather->cache.reading.reset();
  service.script(WeatherAnswer::ok(vc_body(hot)));
  const auto bad = get();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), ApiError(ApiErrorKind::Malformed));
}

// A service answer padded with spaces to exactly `size` bytes.
std::string padded(std::size_t size) {
  // Spaces after the JSON document are allowed, so the size changes without changing the meaning.
  // `size` must not be below the length of the unpadded answer, because the unsigned subtraction
  // would wrap.
  std::string body = vc_body(good_current());
  body.append(size - body.size(), ' ');
  return body;
}

TEST_F(WeatherServiceTest, TheBodyCapCountsDecodedBytes) {
  struct Case {
    const char* what;
    std::size_t size;
    bool gzip;
    bool readable;
  };
  // 65,536 decoded bytes are still read and one more is refused, whether compressed or not.
  const std::vector<Case> cases = {
      {"65,536 bytes", 65536, false, true},           {"65,537 bytes", 65537, false, false},
      {"65,536 bytes compressed", 65536, true, true}, {"65,537 bytes compressed", 65537, true, false},
      {"4 MiB compressed", 4u << 20, true, false},
  };
  for (const auto& c : cases) {
    // Otherwise the reading from an earlier row would be returned from the cache, and the row
    // would not test its own body.
    weather->cache.reading.reset();
    WeatherAnswer answer = WeatherAnswer::ok(padded(c.size));
    answer.gzip = c.gzip;
    if (c.gzip) {
      // The compressed form is below the cap in each compressed row, so a refusal can come only
      // from counting the decoded bytes. The 4 MiB row is 4,194,304 bytes once unpacked.
      ASSERT_LT(WeatherDouble::gzip(answer.body).size(), 65536u) << c.what;
    }
    service.script(answer);
    const auto r = get();
    EXPECT_EQ(r.ok(), c.readable) << c.what;
    if (!r) {
      EXPECT_EQ(r.error(), ApiError(ApiErrorKind::Malformed)) << c.what;
    }
  }
}

TEST_F(WeatherServiceTest, OneFetchAtATime) {
  WeatherAnswer held = WeatherAnswer::ok(vc_body(good_current()));
  held.hold = true;
  service.script(held);
  std::vector<std::future<Result<CurrentWeather>>> calls;
  // std::launch::async puts each call on a thread of its own. A deferred call would not start
  // until its result was asked for, and the four would never meet.
  for (int i = 0; i < 4; ++i) calls.push_back(std::async(std::launch::async, [this] { return get(); }));
  ASSERT_TRUE(service.wait_for_held(1, alerts_test::kPatience));
  // While the first request is held the others wait for it instead of asking themselves.
  EXPECT_FALSE(service.wait_for_requests(2, 2s));
  service.release_held();
  std::vector<CurrentWeather> answers;
  for (auto& f : calls) {
    // Checked before get(), which would block without a limit if a waiting call were never woken.
    ASSERT_EQ(f.wait_for(alerts_test::kPatience), std::future_status::ready);
    auto r = f.get();
    ASSERT_TRUE(r);
    answers.push_back(*r);
  }
  // The three waiting calls find the reading that the first one stored, so all four answers agree
  // down to the fetch time.
  for (const auto& a : answers) EXPECT_EQ(a, answers[0]);
  EXPECT_EQ(service.request_count(), 1u);
}

TEST(WeatherClient, TheProgramsClientTalksHttpsOnly) {
  WeatherDouble service;
  service.start();
  service.set_default(WeatherAnswer::ok(vc_body(good_current())));
  // The ordinary state is given the double's plain http origin. The call fails as a Network error,
  // and the double sees no request at all, so the address is refused before anything is sent.
  auto weather = make_weather_state(service.origin(), "0.2.7");
  ASSERT_TRUE(weather);
  SessionSlot session;
  SessionUser user;
  user.restaurant_id = "r1";
  session.set(user);
  const auto r = weather_current(session, *weather, false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ApiErrorKind::Network);
  EXPECT_EQ(service.request_count(), 0u);
  // And the origin compiled into the program is https.
  EXPECT_THAT(std::string(kWeatherOrigin), ::testing::StartsWith("https://"));
}

// ---- the commands ------------------------------------------------------------------------

// The shared desk without a platform, started by each test when it is ready for it.
class WeatherCommands : public testing::DeskFixture {
 protected:
  // Deliberately empty, so the desk does not start with the fixture. The browser test has to set
  // up its environment first.
  void SetUp() override {}
  void start_desk() {
    HeadlessOptions options;
    options.base_url = testing::kDeadOrigin;
    DeskFixture::start_desk(std::move(options));
  }
};

TEST_F(WeatherCommands, ThroughTheDispatcher) {
  WeatherDouble service;
  service.start();
  service.set_default(WeatherAnswer::ok(vc_body(good_current())));
  start_desk();
  // Put in after the desk has started and before the first command, so the commands find the state
  // that points at the double.
  app_->parts().put(make_weather_state_for_loopback_tests(service.origin(), "0.2.7"));

  auto out = app_->call("weather_current", {{"force", false}});
  ASSERT_TRUE(out.contains("error")) << out.dump();
  EXPECT_EQ(out["error"]["kind"], "noSession");

  SessionUser user;
  user.restaurant_id = "r1";
  app_->part<SessionSlot>().set(user);
  out = app_->call("weather_current");
  ASSERT_TRUE(out.contains("answer")) << out.dump();
  std::vector<std::string> keys;
  for (const auto& [k, v] : out["answer"].items()) keys.push_back(k);
  // ElementsAre checks the order too: the keys reach the page in this order, with none added or
  // left out.
  EXPECT_THAT(keys, ::testing::ElementsAre("temperatureC", "feelsLikeC", "windKmh", "humidityPct", "condition", "isDay",
                                           "observedAt", "fetchedAt", "provider", "stale"));
  EXPECT_EQ(out["answer"]["condition"], "partlyCloudy");
  out = app_->call("weather_current", {{"force", true}});  // younger than a minute: the cache
  ASSERT_TRUE(out.contains("answer"));
  EXPECT_EQ(service.request_count(), 1u);
  // The cache outlives the session.
  app_->part<SessionSlot>().set(std::nullopt);
  // The stored reading is still there, but it is not given out while nobody is signed in.
  EXPECT_EQ(app_->call("weather_current")["error"]["kind"], "noSession");
  app_->part<SessionSlot>().set(user);
  EXPECT_TRUE(app_->call("weather_current").contains("answer"));
  EXPECT_EQ(service.request_count(), 1u);
}

// GIO reads the desktop's folders once: this test runs in a process of its own.
TEST_F(WeatherCommands, TheServicesPageOpensInTheDefaultBrowser) {
  if (!alerts_test::in_own_process()) return;
  const auto root = std::filesystem::temp_directory_path() / ("tavrena-browser-" + std::to_string(::getpid()));
  const auto apps = root / "data" / "applications";
  std::filesystem::create_directories(apps);
  std::filesystem::create_directories(root / "config");
  // Stands in for the system-wide data and configuration folders, so that a browser installed on
  // the machine is not found.
  std::filesystem::create_directories(root / "empty");
  std::filesystem::create_directories(root / "runtime");
  // The runtime folder has to belong to its user alone, which is what owner_all (0700) gives it.
  std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
  const auto opened = root / "opened-url";
  const auto recorder = root / "record-url";
  {
    // The browser stands in as a script that writes down the address it was given.
    std::ofstream script(recorder);
    // Written under a temporary name and then renamed. The rename happens in one step, so the loop
    // below cannot find the file half written.
    script << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << opened.string() << ".tmp\" && mv \"" << opened.string()
           << ".tmp\" \"" << opened.string() << "\"\n";
  }
  // Runs after the block above has closed the stream, so the script is complete on disk before it
  // can be started.
  std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
  {
    // GIO puts the address in place of %u, and the MimeType line is what makes this program a
    // candidate for web addresses.
    std::ofstream desktop(apps / "tavrena-test-browser.desktop");
    desktop << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" << recorder.string()
            << " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\nNoDisplay=true\n";
  }
  {
    // Names the test browser as the default for https, the scheme of the page that is opened.
    std::ofstream mimeapps(root / "config" / "mimeapps.list");
    mimeapps << "[Default Applications]\nx-scheme-handler/https=tavrena-test-browser.desktop\n";
  }
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_DATA_DIRS", (root / "empty").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (root / "empty").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  // Leaves no display and no session bus to pass the address to, so the desktop file's own command
  // is run.
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) unsetenv(var);

  // Comes after the whole environment is in place: GIO would keep the folders it had read earlier.
  start_desk();
  const auto out = app_->call("weather_open_source");  // no session needed
  ASSERT_TRUE(out.contains("answer")) << out.dump();
  // Null is the success answer. The command does not wait for the browser to finish, hence the
  // polling that follows.
  EXPECT_TRUE(out["answer"].is_null());

  std::string url;
  const auto deadline = std::chrono::steady_clock::now() + alerts_test::kPatience;
  // If nothing is written in time, url stays empty and the comparison after the loop fails.
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(opened)) {
      std::ifstream in(opened);
      std::getline(in, url);
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(url, "https://www.visualcrossing.com/");

  // An address no program handles is refused, not guessed at.
  EXPECT_TRUE(desktop::open_web_page("tavrena-unhandled-scheme://x").has_value());
  std::filesystem::remove_all(root);
}

// The force flag may be left out, never mistyped.
TEST(WeatherRows, TheForceFlagIsOptional) {
  auto made = HeadlessApp::create(HeadlessOptions{"http://127.0.0.1:9"});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HeadlessApp>>(made));
  auto app = std::move(std::get<std::unique_ptr<HeadlessApp>>(made));
  // check() returns the complaint about the arguments, or nothing when they fit. The text "yes" is
  // not turned into true; the message names both the command and the argument.
  EXPECT_EQ(app->check("weather_current", {{"force", "yes"}}),
            "command weather_current: argument \"force\" must be a truth value");
  EXPECT_EQ(app->check("weather_current", nlohmann::json::object()), std::nullopt);
}

}  // namespace
}  // namespace tavrena
