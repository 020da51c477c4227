// The events the updater sends to the interface.
#pragma once

#include <array>

#include "commands/event.hpp"
#include "updater/update_install.hpp"

namespace tavrena::updater_events {

inline constexpr commands::Event<UpdateProgress> kUpdateProgress{"update://progress"};

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {commands::event_spec(kUpdateProgress)};

}  // namespace tavrena::updater_events
