// The events the live-events stream sends to the interface.
#pragma once

#include <array>

#include "commands/event.hpp"
#include "sse/live_tasks.hpp"
#include "sse/sse_parser.hpp"

namespace tavrena::sse_events {

inline constexpr commands::Event<sse::LiveNudge> kLiveRefresh{"live:refresh"};
// Its payload is the state's text alone.
inline constexpr commands::Event<SseState> kLiveStatus{"live:status"};

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {commands::event_spec(kLiveRefresh), commands::event_spec(kLiveStatus)};

}  // namespace tavrena::sse_events
