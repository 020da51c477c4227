/*
 * Three stateless conversions: a status or a transport cause picks the error kind, and the text
 * read out of an error body can serve as the message passed in with a status.
 */
#include "http/api_error.hpp"

#include "base/strict_json.hpp"

namespace tavrena {

ApiError error_from_status(std::uint16_t status, std::optional<std::string_view> message,
                           std::optional<std::uint64_t> retry_after_seconds) {
  ApiErrorKind kind = ApiErrorKind::Server;
  switch (status) {
    case 401: kind = ApiErrorKind::Unauthorized; break;
    case 403: kind = ApiErrorKind::Forbidden; break;
    case 404: kind = ApiErrorKind::NotFound; break;
    case 408: kind = ApiErrorKind::Timeout; break;
    case 429: kind = ApiErrorKind::RateLimited; break;
    // Other 4xx codes count as Invalid, so 422 lands there, while anything outside 400 to 499,
    // such as 503 or 302, becomes Server.
    default: kind = (status >= 400 && status <= 499) ? ApiErrorKind::Invalid : ApiErrorKind::Server;
  }
  ApiError error = with_message(ApiError(kind), message);
  error.status = status;
  error.retry_after_seconds = retry_after_seconds;
  return error;
}

ApiError error_from_transport(const TransportFailure& failure) {
  auto has = [&](TransportCause c) {
    for (auto x : failure.chain)
      if (x == c) return true;
    return false;
  };
  // The order of these checks decides, not the position in the chain: Connect followed by Timeout
  // gives Timeout. An empty chain falls through to Network.
  if (has(TransportCause::Timeout)) return ApiError(ApiErrorKind::Timeout);
  if (has(TransportCause::Connect)) return ApiError(ApiErrorKind::Network);
  if (has(TransportCause::Body)) return ApiError(ApiErrorKind::Malformed);
  return ApiError(ApiErrorKind::Network);
}

std::optional<std::string> read_error_body(std::string_view body) {
  auto doc = strict_json::parse(body);
  if (!doc) return std::nullopt;
  const nlohmann::json* error = nullptr;
  const nlohmann::json* code = nullptr;
  if (doc->is_object()) {
    if (auto it = doc->find("error"); it != doc->end()) error = &*it;
    if (auto it = doc->find("code"); it != doc->end()) code = &*it;
  } else if (doc->is_array() && doc->size() == 2) {
    error = &(*doc)[0];
    code = &(*doc)[1];
  } else {
    return std::nullopt;
  }
  auto text_or_null = [](const nlohmann::json* v) { return v == nullptr || v->is_null() || v->is_string(); };
  // A wrongly typed code rejects the whole body, even when the error text is readable.
  if (!text_or_null(error) || !text_or_null(code)) return std::nullopt;
  // Past this check the value is a string, so the get below cannot throw a type error.
  if (error == nullptr || error->is_null()) return std::nullopt;
  return error->get<std::string>();
}

}  // namespace tavrena
