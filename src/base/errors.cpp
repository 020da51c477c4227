/*
 * Gives error kinds their texts and builds errors whose messages pass fixed limits. The
 * interface's names come from the choices list, while the log names sit in a table indexed by the
 * kind's number. A refused identifier goes from check_id through invalid_input to with_message, so
 * its text meets the same limits.
 */
#include "base/errors.hpp"

#include <array>

#include "base/text.hpp"

namespace tavrena {

namespace {
// "NotFound": the kinds as log records print them, in the order of the enumeration.
constexpr std::array<std::string_view, 13> kKindLogNames{
    "Unauthorized",
    "Forbidden",
    "NotFound",
    "RateLimited",
    "Invalid",
    "Server",
    "Network",
    "Timeout",
    "Malformed",
    "NotARestaurant",
    "RestaurantSwitchedOff",
    "NoSession",
    "KeyringUnavailable",
};
constexpr std::size_t kMaxMessageChars = 300;
}  // namespace

std::string_view json_name(ApiErrorKind kind) { return records::text_of(kind); }
// NotFound is 2 and so takes the third entry; a new kind needs its name at the matching position.
// at() throws for a number beyond the table.
std::string_view log_name(ApiErrorKind kind) { return kKindLogNames.at(static_cast<std::size_t>(kind)); }

nlohmann::ordered_json to_json(const ApiError& error) { return records::write_record(error); }

std::string text_form(const ApiError& error) {
  std::string out(log_name(error.kind));
  if (error.status) out += " (HTTP " + std::to_string(*error.status) + ")";
  return out;
}

ApiError with_message(ApiError error, std::optional<std::string_view> text) {
  // Any earlier message goes first, so the early returns below leave none.
  error.message.reset();
  if (!text) return error;
  const auto chars = text::count_chars(*text);
  if (!chars || *chars > kMaxMessageChars || text::is_blank(*text)) return error;
  error.message = std::string(*text);
  return error;
}

ApiError invalid_input(std::string_view text) { return with_message(ApiError(ApiErrorKind::Invalid), text); }

bool is_valid_id(std::string_view id) {
  // The limit counts bytes, which equal characters here because only ASCII passes the loop.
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
