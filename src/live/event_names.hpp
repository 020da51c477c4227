// The events the live desk sends to the interface.
#pragma once

#include <array>
#include <string_view>

namespace tavrena::live_events {

inline constexpr std::string_view kOrdersPage = "orders:page";
inline constexpr std::string_view kOrdersNew = "orders:new";

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {kOrdersPage, kOrdersNew};

}  // namespace tavrena::live_events
