/*
 * Gives the updater its HTTP client from the settings, and checks and resolves addresses and reads
 * announced sizes without sending anything.
 */
#include "updater/transfer.hpp"

#include "http/curl_url.hpp"

namespace tavrena::updater_transfer {

std::unique_ptr<http::Client> make_client(const UpdaterSettings& settings) {
  http::ClientConfig config;
  config.connect_timeout = settings.connect_timeout;
  config.allow_loopback_http = settings.allow_loopback_http;
  return http::Client::build(std::move(config));
}

bool address_allowed(std::string_view url, bool allow_loopback_http) {
  return http::address_allowed(std::string(url), allow_loopback_http);
}

// Only resolves; whether the resulting address may be used is a separate question for
// address_allowed.
std::optional<std::string> resolve_location(std::string_view base, std::string_view location) {
  auto parsed = http::CurlUrl::parse(std::string(base));
  if (!parsed || !parsed->resolve(std::string(location))) return std::nullopt;
  return parsed->get(CURLUPART_URL);
}

std::optional<std::uint64_t> content_length(std::string_view value) {
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so n never wraps. At n = 1844674407370955161 a further 5 gives the
    // largest 64-bit value and passes, while a 6 is refused.
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

}  // namespace tavrena::updater_transfer
