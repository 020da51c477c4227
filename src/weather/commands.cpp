#include "weather/commands.hpp"

#include "auth/session_slot.hpp"
#include "platform/desktop/web_page.hpp"
#include "weather/weather_service.hpp"

namespace tavrena::commands {

namespace {
using enum ArgType;
using enum Obj;
}  // namespace

Rows weather_rows() {
  return {
      {"weather_current",
       Mode::Async,
       {opt("force", Bool)},
       {State, Weather},
       [](Call& c) -> Outcome {
         return answer_with(
             weather_current(c.get<SessionSlot>(), c.get<WeatherState>(), c.opt_boolean("force").value_or(false)));
       }},
      {"weather_open_source",
       Mode::Sync,
       {},
       {},
       [](Call&) -> Outcome {
         if (platform::open_web_page(kWeatherSourcePage)) return ApiError(ApiErrorKind::Invalid);
         return nlohmann::ordered_json(nullptr);
       }},
  };
}

}  // namespace tavrena::commands
