#include "base/errors.hpp"

#include <array>

#include "base/text.hpp"

namespace tavrena {

namespace {
struct KindNames {
  std::string_view json;
  std::string_view log;
};
constexpr std::array<KindNames, 13> kKindNames{{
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
    {"keyringUnavailable", "KeyringUnavailable"},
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

}  // namespace tavrena
