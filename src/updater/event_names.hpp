// The events the updater sends to the interface.
#pragma once

#include <array>
#include <string_view>

namespace tavrena::updater_events {

inline constexpr std::string_view kUpdateProgress = "update://progress";

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {kUpdateProgress};

}  // namespace tavrena::updater_events
