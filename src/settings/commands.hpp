// The desk settings commands: the sound switch and the order-shown diagnostic.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows settings_rows();
}
