// The events of the window and its notifications sent to the interface.
#pragma once

#include <array>

#include "commands/event.hpp"
#include "events/event_sink.hpp"

namespace tavrena::desk_events {

inline constexpr commands::Event<FocusOrder> kOrdersFocus{"orders:focus"};

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {commands::event_spec(kOrdersFocus)};

}  // namespace tavrena::desk_events
