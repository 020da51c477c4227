/*
 * Binds two command names to their handlers: one passes on to weather_current, with a missing
 * "force" counting as false, and the other opens a web page and reports only success or failure.
 */
#include "weather/commands.hpp"

#include "auth/session_slot.hpp"
#include "desktop/open/web_page.hpp"
#include "weather/weather_service.hpp"

namespace tavrena::commands {

Rows weather_rows() {
  return {
      row("weather_current", Mode::Async, {"force"},
          [](const SessionSlot& session, WeatherState& weather, std::optional<bool> force) {
            return weather_current(session, weather, force.value_or(false));
          }),
      row("weather_open_source", Mode::Sync, {},
          []() -> Status<> {
            // A true answer here means that the page could not be opened.
            if (desktop::open_web_page(kWeatherSourcePage)) return ApiError(ApiErrorKind::Invalid);
            return Done{};
          }),
  };
}

}  // namespace tavrena::commands
