// The compiled-in platform origin and its start-up check.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tavrena::http {

enum class BaseUrlError { NotValid, NotHttps, HasPathQueryOrFragment };
std::string_view base_url_error_text(BaseUrlError e);

struct BaseUrl {
  std::string scheme;  // "https", or "http" for loopback in a debug build
  std::string host;    // as written in the URL ("[::1]" keeps its brackets)
  std::optional<int> port;
  std::string origin;  // "https://host[:port]", no trailing slash
};

// Trims the text, parses it and checks it; the first failing rule wins.
std::variant<BaseUrl, BaseUrlError> check_base_url(std::string_view text, bool debug_build);

}  // namespace tavrena::http
