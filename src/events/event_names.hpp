// The events of the window and its notifications sent to the interface.
#pragma once

#include <array>
#include <string_view>

namespace tavrena::desk_events {

inline constexpr std::string_view kOrdersFocus = "orders:focus";

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {kOrdersFocus};

}  // namespace tavrena::desk_events
