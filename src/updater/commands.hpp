// The update commands: the channel, the status, the check and the install.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows updater_rows();
}
