// A URL taken apart by libcurl's own parser, the one the transfers use, so that what is checked
// is what would be fetched.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <curl/curl.h>

namespace tavrena::http {

class CurlUrl {
 public:
  // The parts of `url`, read with curl_url_set's `flags`; nothing when it does not parse.
  static std::optional<CurlUrl> parse(const std::string& url, unsigned flags = 0) {
    CurlUrl out;
    if (!out.u_ || curl_url_set(out.u_.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK) return std::nullopt;
    return out;
  }

  // Moves to `reference` read relative to the present URL (a redirect's location); false when
  // it does not parse.
  bool resolve(const std::string& reference) {
    return curl_url_set(u_.get(), CURLUPART_URL, reference.c_str(), 0) == CURLUE_OK;
  }

  // One part; nothing when the URL has none.
  std::optional<std::string> get(CURLUPart part) const {
    char* value = nullptr;
    if (curl_url_get(u_.get(), part, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
    std::string out(value);
    curl_free(value);
    return out;
  }

 private:
  struct Cleanup {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
  };
  CurlUrl() : u_(curl_url()) {}
  std::unique_ptr<CURLU, Cleanup> u_;
};

inline bool is_loopback_host(std::string_view host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1";
}

// Whether a request may go to `url`: https, or plain http to this computer when allowed.
inline bool address_allowed(const std::string& url, bool allow_loopback_http) {
  const auto parsed = CurlUrl::parse(url);
  if (!parsed) return false;
  const auto scheme = parsed->get(CURLUPART_SCHEME);
  const auto host = parsed->get(CURLUPART_HOST);
  if (!scheme || !host) return false;
  return *scheme == "https" || (allow_loopback_http && *scheme == "http" && is_loopback_host(*host));
}

}  // namespace tavrena::http
