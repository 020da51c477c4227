// The events of the session sent to the interface.
#pragma once

#include <array>
#include <string_view>

namespace tavrena::auth_events {

inline constexpr std::string_view kSessionExpired = "session:expired";

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {kSessionExpired};

}  // namespace tavrena::auth_events
