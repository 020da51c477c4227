// The events the ring sends to the interface.
#pragma once

#include <array>
#include <string_view>

namespace tavrena::ring_events {

inline constexpr std::string_view kAlertRing = "alert:ring";
inline constexpr std::string_view kAlertSound = "alert:sound";

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {kAlertRing, kAlertSound};

}  // namespace tavrena::ring_events
