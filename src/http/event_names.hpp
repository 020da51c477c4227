// The events of the platform connection sent to the interface.
#pragma once

#include <array>
#include <string_view>

namespace tavrena::http_events {

inline constexpr std::string_view kConnectionStatus = "connection:status";

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {kConnectionStatus};

}  // namespace tavrena::http_events
