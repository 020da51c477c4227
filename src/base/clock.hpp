// RFC 3339 text for instants in UTC.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tavrena::clock {

using SysTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// The years whose every instant a SysTime holds; texts of other years are not read.
inline constexpr int kFirstYear = 1678;
inline constexpr int kLastYear = 2261;

SysTime now();
// "2026-12-13T07:24:17.5Z": fraction without trailing zeros, left out when zero.
std::string format_rfc3339(SysTime t);
// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)"; nullopt when it is not such a text or
// names a year outside kFirstYear..kLastYear.
std::optional<SysTime> parse_rfc3339(std::string_view text);

}  // namespace tavrena::clock
