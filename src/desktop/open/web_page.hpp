// Opening a web page in the desktop's default browser, through GIO's default handler for the
// address's scheme. The address is handed over as one argument; no command line is built.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrena::desktop {

// Starts the default handler for `uri` and does not wait for it. None on success, otherwise
// the failure text.
std::optional<std::string> open_web_page(std::string_view uri);

// The same for any address GIO knows (a file:// folder opens in the file manager).
std::optional<std::string> open_with_default_handler(std::string_view uri);

}  // namespace tavrena::desktop
