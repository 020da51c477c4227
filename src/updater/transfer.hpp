// What the check and the download share: the updater's own HTTP client (no session cookie,
// none of the platform client's headers), the rule for addresses and redirects, and the size
// an answer announces.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/http_client.hpp"
#include "updater/update_check.hpp"

namespace tavrena::updater_transfer {

std::unique_ptr<http::Client> make_client(const UpdaterSettings& settings);

// https, or http to a loopback host when the settings allow it.
bool address_allowed(std::string_view url, bool allow_loopback_http);

// A redirect's Location resolved against the address that answered it.
std::optional<std::string> resolve_location(std::string_view base, std::string_view location);

// Content-Length as decimal digits (one leading "+" allowed) that fit in 64 bits.
std::optional<std::uint64_t> content_length(std::string_view value);

}  // namespace tavrena::updater_transfer
