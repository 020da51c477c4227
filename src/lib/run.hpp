#pragma once

#include <functional>

namespace tavrena {

namespace platform::gtk {
class GtkShell;
}

// The whole life of the process: checks the platform address, builds the shared objects and
// the API client, configures logging, takes the single-instance lock, opens the window and
// runs the event loop. Never returns.
[[noreturn]] void run();

// Test builds only: a hook called each time the page has loaded (window tests).
void set_page_loaded_hook(std::function<void(platform::gtk::GtkShell&)> hook);

}  // namespace tavrena
