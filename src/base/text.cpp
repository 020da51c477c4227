/*
 * Decodes UTF-8 strictly into code points and builds counting, trimming and space folding on that
 * one decoder, while ICU decides what is white space and how a whole text is lowered. When
 * decoding fails, the trimming and folding helpers hand back an unchanged copy. The ASCII helpers
 * work byte by byte and never decode.
 */
#include "base/text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tavrena::text {

std::optional<std::vector<char32_t>> decode_utf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    std::size_t len = 0;
    if (b0 < 0x80) {
      cp = b0;
      len = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      len = 4;
    } else {
      return std::nullopt;
    }
    // Checked before the continuation bytes are read: a lone 0xE2 at the end asks for three bytes
    // where one is left, and is refused.
    if (i + len > s.size()) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: C3 A9 starts as 0x03, then (0x03 << 6) | 0x29 gives
      // U+00E9.
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return std::nullopt;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

bool is_valid_utf8(std::string_view s) { return decode_utf8(s).has_value(); }

std::optional<std::size_t> count_chars(std::string_view s) {
  auto cps = decode_utf8(s);
  if (!cps) return std::nullopt;
  return cps->size();
}

bool is_unicode_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

namespace {
std::size_t utf8_len(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }
}  // namespace

std::string trim(std::string_view s) {
  auto cps = decode_utf8(s);
  if (!cps) return std::string(s);
  std::size_t first = 0;
  std::size_t last = cps->size();
  while (first < last && is_unicode_space((*cps)[first])) ++first;
  while (last > first && is_unicode_space((*cps)[last - 1])) --last;
  // Converts code point positions back to byte positions. The sums match the source bytes only
  // because the decoder refuses overlong forms. For a no-break space followed by "a", first is 1
  // but begin_byte is 2.
  std::size_t begin_byte = 0;
  for (std::size_t k = 0; k < first; ++k) begin_byte += utf8_len((*cps)[k]);
  std::size_t len_bytes = 0;
  for (std::size_t k = first; k < last; ++k) len_bytes += utf8_len((*cps)[k]);
  return std::string(s.substr(begin_byte, len_bytes));
}

// Invalid UTF-8 counts as not blank, since trim returns it unchanged.
bool is_blank(std::string_view s) { return trim(s).empty(); }

// The caller must pass a valid scalar value, as nothing here refuses surrogates or values past
// U+10FFFF.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string collapse_whitespace(std::string_view s) {
  auto cps = decode_utf8(s);
  if (!cps) return std::string(s);
  std::string out;
  out.reserve(s.size());
  bool gap = false;
  for (const char32_t c : *cps) {
    if (is_unicode_space(c)) {
      gap = true;
      continue;
    }
    // A space is written only once a later character arrives, so a gap at the end leaves nothing:
    // "  a \t b " becomes "a b".
    if (gap && !out.empty()) out.push_back(' ');
    gap = false;
    append_utf8(out, c);
  }
  return out;
}

std::string lower_full(std::string_view s) {
  // Unlike trim, this does not keep invalid UTF-8: ICU puts U+FFFD in place of the bad bytes.
  auto lowered = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  lowered.toLower(icu::Locale::getRoot());
  std::string out;
  lowered.toUTF8String(out);
  return out;
}

std::string trim_ascii(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(kSpace) - first + 1));
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The result points into the caller's text and must not outlive it.
std::string_view without_trailing_slashes(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return s;
}

}  // namespace tavrena::text
