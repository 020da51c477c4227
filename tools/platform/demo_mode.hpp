// The demo mode: the sample restaurant as it lives through a day, for trying the desk client by
// hand. A new order every 30 to 60 seconds (the first one soon after start), and orders the
// restaurant has finished move on the way couriers and customers would move them; every change
// sends the "refresh" frame on the live-events stream. Every fifth new order's accept is carried
// out 40 seconds late, past the desk's time limit, and a customer left waiting 8 minutes cancels.
#pragma once

#include "platform_double.hpp"
#include "stop_signal.hpp"

namespace tavrena::platform_program {

// Prints the address and the logins, then keeps the desk living until a stop signal.
void run_demo(testing::PlatformDouble& platform, const StopSignal& stop);

}  // namespace tavrena::platform_program
