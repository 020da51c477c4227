// Small helpers of the platform double for the text of HTTP: header names, cookies, ETags,
// identifiers in paths, session tokens and epoch times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_double.hpp"

namespace tavrena::testing {

bool iequals(std::string_view a, std::string_view b);
std::string_view trim(std::string_view s);  // spaces and tabs
std::vector<std::string_view> split(std::string_view s, char sep);
// What the platform accepts as an identifier in a path: 1 to 64 of [A-Za-z0-9_-].
bool is_id(std::string_view s);
// The first header of that name (names compared case-insensitively).
std::optional<std::string> header_in(const HeaderList& headers, std::string_view name);
// A cookie's value from every Cookie header of a request.
std::optional<std::string> cookie_from(const HeaderList& headers, std::string_view name);
// A strong ETag over a body.
std::string etag_of(std::string_view body);
// If-None-Match compares weakly: W/"x" matches "x"; "*" matches anything.
bool etag_matches(std::string_view if_none_match, std::string_view etag);
// 256 random bits as hex, for session tokens.
std::string random_token();
std::int64_t epoch_ms(Clock::time_point at);
// A text field of a record, or empty when it is missing or not text.
std::string text_of(const Json& record, const char* key);

}  // namespace tavrena::testing
