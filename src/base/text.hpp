// Small UTF-8 helpers shared by the error record, the input checks and the preference readers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrena::text {

// Decodes UTF-8 into code points; nullopt when the bytes are not valid UTF-8.
std::optional<std::vector<char32_t>> decode_utf8(std::string_view s);
bool is_valid_utf8(std::string_view s);
// Number of Unicode scalar values, or nullopt for invalid UTF-8.
std::optional<std::size_t> count_chars(std::string_view s);
// Unicode White_Space property.
bool is_unicode_space(char32_t c);
// Trims Unicode white space at both ends (invalid UTF-8 is returned unchanged).
std::string trim(std::string_view s);
bool is_blank(std::string_view s);
// Lower-cased by the Unicode rules; bytes that are not UTF-8 become U+FFFD first.
std::string to_lower(std::string_view s);

}  // namespace tavrena::text
