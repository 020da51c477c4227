// Couriers as the platform program moves them: a delivery order the restaurant has made ready is
// picked up, taken to the customer and delivered, one step at a time. The demo mode moves every
// such order on by itself; the steered mode moves one when its driver says so.
#pragma once

#include <string>

#include "platform_double.hpp"

namespace tavrena::platform_program {

// The status the order's courier moves it to next, or empty when no courier moves it now.
std::string courier_next(const testing::Json& order);

// Moves the order one step on its courier's way, a change the platform makes itself; answers the
// new status, or empty when there is no such order or no courier moves it now.
std::string move_courier_on(testing::PlatformDouble& platform, const std::string& id);

}  // namespace tavrena::platform_program
