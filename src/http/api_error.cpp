#include "http/api_error.hpp"

#include <array>

#include "lib/strict_json.hpp"
#include "lib/text.hpp"

namespace tavrena {

namespace {
struct KindNames {
  std::string_view json;
  std::string_view log;
};
constexpr std::array<KindNames, 12> kKindNames{{
    {"unauthorized", "Unauthorized"},
    {"forbidden", "Forbidden"},
    {"notFound", "NotFound"},
    {"rateLimited", "RateLimited"},
    {"invalid", "Invalid"},
    {"server", "Server"},
    {"network", "Network"},
    {"timeout", "Timeout"},
    {"malformed", "Malformed"},
    {"notARestaurant", "NotARestaurant"},
    {"restaurantSwitchedOff", "RestaurantSwitchedOff"},
    {"noSession", "NoSession"},
}};
constexpr std::size_t kMaxMessageChars = 300;
}  // namespace

std::string_view json_name(ApiErrorKind kind) { return kKindNames.at(static_cast<std::size_t>(kind)).json; }
std::string_view log_name(ApiErrorKind kind) { return kKindNames.at(static_cast<std::size_t>(kind)).log; }

nlohmann::ordered_json to_json(const ApiError& error) {
  nlohmann::ordered_json out;
  out["kind"] = json_name(error.kind);
  out["message"] = error.message ? nlohmann::ordered_json(*error.message) : nullptr;
  out["status"] = error.status ? nlohmann::ordered_json(*error.status) : nullptr;
  out["retryAfterSeconds"] = error.retry_after_seconds ? nlohmann::ordered_json(*error.retry_after_seconds) : nullptr;
  return out;
}

std::string text_form(const ApiError& error) {
  std::string out(log_name(error.kind));
  if (error.status) out += " (HTTP " + std::to_string(*error.status) + ")";
  return out;
}

ApiError with_message(ApiError error, std::optional<std::string_view> text) {
  error.message.reset();
  if (!text) return error;
  const auto chars = text::count_chars(*text);
  if (!chars || *chars > kMaxMessageChars || text::is_blank(*text)) return error;
  error.message = std::string(*text);
  return error;
}

ApiError invalid_input(std::string_view text) { return with_message(ApiError(ApiErrorKind::Invalid), text); }

bool is_valid_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::optional<ApiError> check_id(std::string_view id) {
  if (is_valid_id(id)) return std::nullopt;
  return invalid_input(kBadIdMessage);
}

ApiError error_from_status(std::uint16_t status, std::optional<std::string_view> message,
                           std::optional<std::uint64_t> retry_after_seconds) {
  ApiErrorKind kind = ApiErrorKind::Server;
  switch (status) {
    case 401: kind = ApiErrorKind::Unauthorized; break;
    case 403: kind = ApiErrorKind::Forbidden; break;
    case 404: kind = ApiErrorKind::NotFound; break;
    case 408: kind = ApiErrorKind::Timeout; break;
    case 429: kind = ApiErrorKind::RateLimited; break;
    default:
      kind = (status >= 400 && status <= 499) ? ApiErrorKind::Invalid : ApiErrorKind::Server;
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
  if (!text_or_null(error) || !text_or_null(code)) return std::nullopt;
  if (error == nullptr || error->is_null()) return std::nullopt;
  return error->get<std::string>();
}

}  // namespace tavrena
