// The live desk's commands: the order list, older pages, the live tasks and the connection.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows live_rows();
}
