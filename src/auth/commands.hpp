// The session commands: sign-in, restore, the current user and logout.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows auth_rows();
}
