// Sign-in, session and restaurant-state commands.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {

Outcome login(Call& call);
Outcome restore_session(Call& call);
Outcome get_current_user(Call& call);
Outcome logout(Call& call);
Outcome get_restaurant_state(Call& call);

}  // namespace tavrena::commands
