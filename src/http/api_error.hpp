// The one error record every command answers with, its kinds, and the shared input checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavrena {

enum class ApiErrorKind : std::uint8_t {
  Unauthorized,
  Forbidden,
  NotFound,
  RateLimited,
  Invalid,
  Server,
  Network,
  Timeout,
  Malformed,
  NotARestaurant,
  RestaurantSwitchedOff,
  NoSession,
};

// "notFound": what the interface receives.
std::string_view json_name(ApiErrorKind kind);
// "NotFound": what log records print.
std::string_view log_name(ApiErrorKind kind);

struct ApiError {
  ApiErrorKind kind = ApiErrorKind::Network;
  std::optional<std::string> message;
  std::optional<std::uint16_t> status;
  std::optional<std::uint64_t> retry_after_seconds;

  explicit ApiError(ApiErrorKind k) : kind(k) {}
  ApiError() = default;
  bool operator==(const ApiError&) const = default;
};

// {"kind":…, "message":…, "status":…, "retryAfterSeconds":…}, every key always present.
nlohmann::ordered_json to_json(const ApiError& error);
// "Network", or "NotFound (HTTP 404)": the text form used in start-up messages and logs.
std::string text_form(const ApiError& error);

// Keeps the text only when it is not blank and has at most 300 characters; otherwise the
// error leaves with no message at all.
ApiError with_message(ApiError error, std::optional<std::string_view> text);
ApiError invalid_input(std::string_view text);
bool is_valid_id(std::string_view id);
inline constexpr std::string_view kBadIdMessage = "Noto'g'ri identifikator.";
std::optional<ApiError> check_id(std::string_view id);

ApiError error_from_status(std::uint16_t status, std::optional<std::string_view> message,
                           std::optional<std::uint64_t> retry_after_seconds);

// What stood between a request and a usable answer, innermost cause last.
enum class TransportCause : std::uint8_t { Timeout, Connect, Body, Other };
struct TransportFailure {
  std::vector<TransportCause> chain;
};
ApiError error_from_transport(const TransportFailure& failure);

// The platform's error body: {"error": text|null, "code": text|null} or ["error", "code"].
// Answers the `error` text when the body is such a record.
std::optional<std::string> read_error_body(std::string_view body);

// A value or the error record.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(ApiError error) : v_(std::move(error)) {}  // NOLINT(google-explicit-constructor)
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const ApiError& error() const { return std::get<1>(v_); }
  ApiError& error() { return std::get<1>(v_); }

 private:
  std::variant<T, ApiError> v_;
};

}  // namespace tavrena
