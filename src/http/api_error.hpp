// How HTTP answers and transport failures become the error record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.hpp"

namespace tavrena {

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

}  // namespace tavrena
