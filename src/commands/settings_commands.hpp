// The desk's sound switch and the order-shown diagnostic.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {

Outcome get_settings(Call& call);
Outcome set_sound_enabled(Call& call);
Outcome diag_order_shown(Call& call);

}  // namespace tavrena::commands
