// The live order list and the live tasks.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {

Outcome list_orders(Call& call);
Outcome list_older_orders(Call& call);
Outcome start_live_events(Call& call);
Outcome stop_live_events(Call& call);

}  // namespace tavrena::commands
