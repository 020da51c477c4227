// Logging: one logger per module, named by its target ("tavrena_restaurant_lib::orders").
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include <spdlog/spdlog.h>

namespace tavrena {

// The logger of a module: `logger("orders")` logs with the target
// "tavrena_restaurant_lib::orders"; `logger("")` is the program's own target.
std::shared_ptr<spdlog::logger> logger(std::string_view module);

namespace log {
inline constexpr std::size_t kFileLimit = 40000;
// Standard output and "<product>.log" in `folder` (when given), level info. Loggers made
// before this call are moved onto the new outputs.
void configure(const std::optional<std::filesystem::path>& folder, std::string_view product);
// Routes GLib, GTK and WebKit messages into the log at warn and above.
void route_glib_messages();
// Sends every record to standard error only (tools whose standard output is data).
void use_stderr();
}  // namespace log

}  // namespace tavrena
