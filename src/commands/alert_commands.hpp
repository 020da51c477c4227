// The notification setting and test notification, and the weather service.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {

Outcome notifications_status(Call& call);
Outcome notifications_test(Call& call);
Outcome weather_current(Call& call);
Outcome weather_open_source(Call& call);

}  // namespace tavrena::commands
