// The events the ring sends to the interface.
#pragma once

#include <array>

#include "commands/event.hpp"
#include "ring/ring_state.hpp"

namespace tavrena::ring_events {

inline constexpr commands::Event<RingState> kAlertRing{"alert:ring"};
inline constexpr commands::Event<SoundState> kAlertSound{"alert:sound"};

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {commands::event_spec(kAlertRing), commands::event_spec(kAlertSound)};

}  // namespace tavrena::ring_events
