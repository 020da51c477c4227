// The events the live desk sends to the interface.
#pragma once

#include <array>

#include "commands/event.hpp"
#include "live/connection.hpp"
#include "live/feed.hpp"
#include "orders/records.hpp"

namespace tavrena::live_events {

inline constexpr commands::Event<ConnectionStatus> kConnectionStatus{"connection:status"};
inline constexpr commands::Event<OrdersPage> kOrdersPage{"orders:page"};
inline constexpr commands::Event<NewOrders> kOrdersNew{"orders:new"};

// Every event this area sends, joined into the command table's list of events.
inline constexpr std::array kAll = {commands::event_spec(kConnectionStatus), commands::event_spec(kOrdersPage),
                                    commands::event_spec(kOrdersNew)};

}  // namespace tavrena::live_events
