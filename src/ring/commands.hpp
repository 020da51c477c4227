// The ring's own command: the test sound.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows ring_rows();
}
