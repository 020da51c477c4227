/*
 * Hands an address to GIO's default handler and turns a failed launch into text, taken from the
 * GError when it carries a message.
 */
#include "desktop/open/web_page.hpp"

#include <gio/gio.h>

namespace tavrena::desktop {

std::optional<std::string> open_web_page(std::string_view uri) { return open_with_default_handler(uri); }

std::optional<std::string> open_with_default_handler(std::string_view uri) {
  // GIO reads up to a NUL, which a string_view does not promise.
  const std::string address(uri);
  GError* err = nullptr;
  if (g_app_info_launch_default_for_uri(address.c_str(), nullptr, &err)) return std::nullopt;
  std::string text = err != nullptr && err->message != nullptr ? err->message : "no handler for the address";
  if (err != nullptr) g_error_free(err);
  return text;
}

}  // namespace tavrena::desktop
