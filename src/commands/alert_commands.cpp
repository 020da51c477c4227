/*
 * Answers the notification and weather commands by calling a service function and passing on
 * either its error or its value as JSON; opening the weather source has no value to give and
 * answers null.
 */
#include "commands/alert_commands.hpp"

#include "events/notification_status.hpp"
#include "platform/desktop/web_page.hpp"
#include "weather/weather_service.hpp"

namespace tavrena::commands {

Outcome notifications_status(Call& call) {
  auto status = tavrena::notifications_status(call.state(), call.toaster());
  if (!status) return status.error();
  return to_json(*status);
}

Outcome notifications_test(Call& call) {
  auto status = tavrena::notifications_test(call.app().shell, call.state(), call.toaster());
  if (!status) return status.error();
  return to_json(*status);
}

Outcome weather_current(Call& call) {
  auto reading = tavrena::weather_current(*call.state().session, call.weather(), call.opt_boolean("force").value_or(false));
  if (!reading) return reading.error();
  return to_json(*reading);
}

Outcome weather_open_source(Call&) {
  // A result that tests true means the page did not open.
  if (platform::open_web_page(kWeatherSourcePage)) return ApiError(ApiErrorKind::Invalid);
  return nlohmann::ordered_json(nullptr);
}

}  // namespace tavrena::commands
