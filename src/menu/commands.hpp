// The menu commands: dishes, availability, photos and sections.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows menu_rows();
}
