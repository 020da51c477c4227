#include "http/base_url.hpp"

#include "base/text.hpp"
#include "http/curl_url.hpp"

namespace tavrena::http {

std::string_view base_url_error_text(BaseUrlError e) {
  switch (e) {
    case BaseUrlError::NotValid: return "API base URL is not a valid URL";
    case BaseUrlError::NotHttps:
      return "API base URL must use https (plain http is allowed only for localhost in debug builds)";
    case BaseUrlError::HasPathQueryOrFragment: return "API base URL must not carry a path, query or fragment";
  }
  return "API base URL is not a valid URL";
}

std::variant<BaseUrl, BaseUrlError> check_base_url(std::string_view raw, bool debug_build) {
  const std::string text = text::trim(raw);
  const auto url = text.empty() ? std::nullopt : CurlUrl::parse(text, CURLU_NON_SUPPORT_SCHEME);
  if (!url) return BaseUrlError::NotValid;
  auto scheme = url->get(CURLUPART_SCHEME);
  auto host = url->get(CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return BaseUrlError::NotValid;
  const auto path = url->get(CURLUPART_PATH).value_or("");
  if (!path.empty() && path != "/") return BaseUrlError::HasPathQueryOrFragment;
  // A bare "?" or "#" counts as a query or fragment even when empty; neither can occur in
  // the authority of a URL that parsed, so any occurrence is one.
  if (text.find('?') != std::string::npos || url->get(CURLUPART_QUERY)) return BaseUrlError::HasPathQueryOrFragment;
  if (text.find('#') != std::string::npos || url->get(CURLUPART_FRAGMENT)) return BaseUrlError::HasPathQueryOrFragment;
  const bool loopback = *host == "localhost" || *host == "127.0.0.1" || *host == "[::1]";
  if (*scheme != "https" && !(debug_build && *scheme == "http" && loopback)) return BaseUrlError::NotHttps;
  BaseUrl out;
  out.scheme = *scheme;
  out.host = *host;
  if (auto port = url->get(CURLUPART_PORT)) out.port = std::stoi(*port);
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of "literal" + a temporary string.
  out.origin = out.scheme;
  out.origin.append("://").append(out.host);
  if (out.port) out.origin.append(":").append(std::to_string(*out.port));
  return out;
}

}  // namespace tavrena::http
