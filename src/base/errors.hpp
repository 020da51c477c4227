// The one error record every operation and command answers with, its kinds, the shared
// input checks, and the value-or-error shape of every operation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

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
  // The desktop has no password keyring (Secret Service) to keep the session in.
  KeyringUnavailable,
};

// "notFound": what the interface receives.
constexpr auto choices(ApiErrorKind) {
  using K = ApiErrorKind;
  using records::Choice;
  return std::array{Choice{K::Unauthorized, "unauthorized"},
                    Choice{K::Forbidden, "forbidden"},
                    Choice{K::NotFound, "notFound"},
                    Choice{K::RateLimited, "rateLimited"},
                    Choice{K::Invalid, "invalid"},
                    Choice{K::Server, "server"},
                    Choice{K::Network, "network"},
                    Choice{K::Timeout, "timeout"},
                    Choice{K::Malformed, "malformed"},
                    Choice{K::NotARestaurant, "notARestaurant"},
                    Choice{K::RestaurantSwitchedOff, "restaurantSwitchedOff"},
                    Choice{K::NoSession, "noSession"},
                    Choice{K::KeyringUnavailable, "keyringUnavailable"}};
}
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
  // {"kind":…, "message":…, "status":…, "retryAfterSeconds":…}, every key always present.
  static constexpr auto fields() {
    using R = ApiError;
    using records::field;
    return std::tuple{field("kind", &R::kind), field("message", &R::message), field("status", &R::status),
                      field("retryAfterSeconds", &R::retry_after_seconds)};
  }
};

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

// A value or the error of an operation: the one shape every operation answers with.
template <class T, class E = ApiError>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(E error) : v_(std::move(error)) {}  // NOLINT(google-explicit-constructor)
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const E& error() const { return std::get<1>(v_); }
  E& error() { return std::get<1>(v_); }

 private:
  std::variant<T, E> v_;
};

// The outcome of an operation that answers no value.
struct Done {
  bool operator==(const Done&) const = default;
};
template <class E = ApiError>
using Status = Result<Done, E>;

}  // namespace tavrena
