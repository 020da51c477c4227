// The restaurant's commands: its state, profile, phone, open state, tariff, journal and staff.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows restaurant_rows();
}
