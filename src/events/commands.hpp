// The notification commands: the desktop's setting and the test notification.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows events_rows();
}
