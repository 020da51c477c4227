// The add-on commands of a dish: its editor, saving, withdrawing, and option availability.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows addons_rows();
}
