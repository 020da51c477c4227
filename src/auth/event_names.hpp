// The events of the session sent to the interface.
#pragma once

#include <array>

#include "auth/session_life.hpp"
#include "commands/event.hpp"

namespace tavrena::auth_events {

inline constexpr commands::Event<SessionEnded> kSessionExpired{"session:expired"};

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {commands::event_spec(kSessionExpired)};

}  // namespace tavrena::auth_events
