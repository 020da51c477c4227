// One request whose success answer is a JSON record, with its outcome recorded once in the
// connection health. The dish and section commands send their own bodies (JSON or the photo
// form) through it.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "http/api_client.hpp"

namespace tavrena::menu {

// Sends the request asking for "application/json". A success status has its body read with
// `accept`; a body that does not read (an empty one included) is `malformed`. When
// `no_content_ok`, a 204 answer is a success without a body: the answer is then true.
Result<bool> exchange_checked(ApiClient& api, std::string_view method, std::string_view path, const RequestBody& body,
                              bool no_content_ok, const std::function<bool(const nlohmann::json&)>& accept);

// The record the answer reads as; with `on_no_content`, a 204 answer gives that value.
template <class T>
Result<T> exchange(ApiClient& api, std::string_view method, std::string_view path, const RequestBody& body,
                   const Decoder<T>& decode, std::optional<T> on_no_content = std::nullopt) {
  std::optional<T> out;
  auto answered = exchange_checked(api, method, path, body, on_no_content.has_value(), [&](const nlohmann::json& j) {
    out = decode(j);
    return out.has_value();
  });
  if (!answered) return answered.error();
  if (*answered) return std::move(*on_no_content);
  return std::move(*out);
}

}  // namespace tavrena::menu
