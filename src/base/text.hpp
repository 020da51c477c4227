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
// Every run of Unicode white space becomes one space, none at either end (invalid UTF-8 is
// returned unchanged).
std::string collapse_whitespace(std::string_view s);
// The full Unicode lower-case mapping of a whole text, context rules such as the final
// sigma included, in no particular language.
std::string lower_full(std::string_view s);
// Trims ASCII white space (space, tab, CR, LF, FF, VT) at both ends and leaves every other byte:
// for protocol texts such as header lines, which are bytes rather than UTF-8.
std::string trim_ascii(std::string_view s);
// A-Z become a-z, every other byte stays: for protocol words such as header names, media
// types and file endings, whatever the process locale.
std::string lower_ascii(std::string_view s);
// The text without the slashes at its end ("https://host/" gives "https://host").
std::string_view without_trailing_slashes(std::string_view s);
// Appends a code point as UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace tavrena::text
