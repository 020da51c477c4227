// The events of the session sent to the interface.
#pragma once

#include <array>
#include <cstddef>

#include "commands/event.hpp"

namespace tavrena::auth_events {

// Its payload is null.
inline constexpr commands::Event<std::nullptr_t> kSessionExpired{"session:expired"};

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {commands::event_spec(kSessionExpired)};

}  // namespace tavrena::auth_events
