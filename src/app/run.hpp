#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrena {

namespace desktop::gtk {
class GtkShell;
struct ServedFile;
}  // namespace desktop::gtk

// The whole life of the process: checks the platform address, builds the shared objects and
// the API client, configures logging, takes the single-instance lock, opens the window and
// runs the event loop. Never returns.
[[noreturn]] void run();

// The embedded interface as the page's origin serves it: the window's own, and the window
// tests' that show the real interface.
std::optional<desktop::gtk::ServedFile> serve_embedded(std::string_view path);

// Test and benchmark builds only: a hook called each time the page has loaded, and one
// called on the main thread with the name of every command call as it arrives.
void set_page_loaded_hook(std::function<void(desktop::gtk::GtkShell&)> hook);
void set_command_observer(std::function<void(const std::string&)> observer);

}  // namespace tavrena
