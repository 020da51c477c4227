// The order commands: one order, its actions, and the day's counters.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows orders_rows();
}
