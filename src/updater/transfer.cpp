#include "updater/transfer.hpp"

#include <curl/curl.h>

namespace tavrena::updater_transfer {

namespace {

bool is_loopback_host(std::string_view host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1";
}

struct Url {
  CURLU* u = curl_url();
  ~Url() { curl_url_cleanup(u); }
  std::optional<std::string> get(CURLUPart part) const {
    char* v = nullptr;
    if (u == nullptr || curl_url_get(u, part, &v, 0) != CURLUE_OK) return std::nullopt;
    std::string out(v);
    curl_free(v);
    return out;
  }
};

}  // namespace

std::unique_ptr<http::Client> make_client(const UpdaterSettings& settings) {
  http::ClientConfig config;
  config.connect_timeout = settings.connect_timeout;
  config.allow_loopback_http = settings.allow_loopback_http;
  return http::Client::build(std::move(config));
}

bool address_allowed(std::string_view url, bool allow_loopback_http) {
  Url parsed;
  if (parsed.u == nullptr || curl_url_set(parsed.u, CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
    return false;
  }
  const auto scheme = parsed.get(CURLUPART_SCHEME);
  const auto host = parsed.get(CURLUPART_HOST);
  if (!scheme || !host) return false;
  return *scheme == "https" || (allow_loopback_http && *scheme == "http" && is_loopback_host(*host));
}

std::optional<std::string> resolve_location(std::string_view base, std::string_view location) {
  Url parsed;
  if (parsed.u == nullptr || curl_url_set(parsed.u, CURLUPART_URL, std::string(base).c_str(), 0) != CURLUE_OK ||
      curl_url_set(parsed.u, CURLUPART_URL, std::string(location).c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  return parsed.get(CURLUPART_URL);
}

std::optional<std::uint64_t> content_length(std::string_view value) {
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

}  // namespace tavrena::updater_transfer
