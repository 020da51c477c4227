// The events the live-events stream sends to the interface.
#pragma once

#include <array>
#include <string_view>

namespace tavrena::sse_events {

inline constexpr std::string_view kLiveRefresh = "live:refresh";
inline constexpr std::string_view kLiveStatus = "live:status";

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {kLiveRefresh, kLiveStatus};

}  // namespace tavrena::sse_events
