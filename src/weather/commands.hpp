// The weather panel's commands: the current reading and the service's page.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows weather_rows();
}
