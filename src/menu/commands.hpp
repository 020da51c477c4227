// The menu commands: dishes, availability, photos, sections and add-ons.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {
Rows menu_rows();
}
