// The live desk's order commands and the day summary.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {

Outcome get_restaurant_summary(Call& call);
Outcome get_order(Call& call);
Outcome accept_order(Call& call);
Outcome reject_order(Call& call);
Outcome mark_order_ready(Call& call);
Outcome cancel_order(Call& call);
Outcome hand_over_order(Call& call);
Outcome retry_courier_search(Call& call);

}  // namespace tavrena::commands
