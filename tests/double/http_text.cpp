/*
 * Parses and writes the small texts that HTTP handlers need: header and cookie lookups, entity
 * tags, tokens and timestamps. The functions keep no state between calls, apart from the random
 * engine, which sits behind its own mutex. Lookups build on iequals, split and trim, while the
 * time functions turn a Clock point into UTC text with milliseconds and back. Input that cannot be
 * read gives an empty optional instead of an exception.
 */
#include "http_text.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <mutex>
#include <random>
#include <sstream>

namespace tavrena::testing {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: std::tolower is undefined for a negative char, which bytes above
           // 0x7F can be.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Empty parts are kept, so "a,,b" gives three parts and "" gives one empty part. The parts are
// views into `s` and must not outlive its text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  while (true) {
    auto at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

bool is_id(std::string_view s) {
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

std::optional<std::string> header_in(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> cookie_from(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (!iequals(key, "Cookie")) continue;
    for (auto part : split(value, ';')) {
      part = trim(part);
      auto eq = part.find('=');
      if (eq == std::string_view::npos) continue;
      // Cookie names are compared exactly, unlike header names. Only the first '=' separates, so a
      // value may itself contain '='.
      if (trim(part.substr(0, eq)) == name) return std::string(trim(part.substr(eq + 1)));
    }
  }
  return std::nullopt;
}

// FNV-1a over the body (64 bits) and its length.
std::string etag_of(std::string_view body) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : body) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  std::ostringstream out;
  // The hash is padded to 16 digits, so an empty body gives "cbf29ce484222325-0", quotes included.
  out << '"' << std::hex << std::setw(16) << std::setfill('0') << hash << '-' << std::dec << body.size() << '"';
  return out.str();
}

bool etag_matches(std::string_view if_none_match, std::string_view etag) {
  auto bare = [](std::string_view t) {
    t = trim(t);
    if (t.substr(0, 2) == "W/") t.remove_prefix(2);
    return t;
  };
  // Tags are compared without their W/ prefix, so the list W/"a", "b" matches "a". An empty header
  // gives one empty candidate, which matches nothing.
  for (auto candidate : split(if_none_match, ',')) {
    auto c = trim(candidate);
    if (c == "*" || (!c.empty() && bare(c) == bare(etag))) return true;
  }
  return false;
}

std::string random_token() {
  static std::mutex mu;
  static std::mt19937_64 engine{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  // The engine is shared by all threads and changes with every draw, so drawing happens under the
  // lock.
  std::lock_guard lock(mu);
  std::ostringstream out;
  // Four draws of 16 digits make 64 characters. The width applies to one output only and is set
  // again for each draw.
  for (int i = 0; i < 4; ++i) out << std::hex << std::setw(16) << std::setfill('0') << engine();
  return out.str();
}

std::int64_t epoch_ms(Clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

// A record that is not an object gives empty text too, since find then returns end().
std::string text_of(const Json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string rfc3339(Clock::time_point at) {
  const auto ms = epoch_ms(at);
  auto seconds = static_cast<std::time_t>(ms / 1000);
  auto millis = ms % 1000;
  // Division rounds towards zero, so times before 1970 need a borrow: -1 ms becomes second -1 and
  // 999 ms, printed as 1969-12-31T23:59:59.999Z.
  if (millis < 0) {
    millis += 1000;
    seconds -= 1;
  }
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(millis));
  return text;
}

std::optional<Clock::time_point> parse_rfc3339(std::string_view text) {
  auto number = [&](std::size_t at, std::size_t len) -> std::optional<int> {
    if (at + len > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + len; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
  auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  // The fields are tested before the separators: once `second` is read the text has at least 19
  // characters, so the indexes up to 16 are in range.
  if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  std::size_t at = 19;
  long long millis = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    int digits = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      // Digits after the third are read but dropped, so .1239 counts as 123 ms; the loop below
      // scales short fractions up, .5 to 500 ms.
      if (digits < 3) millis = millis * 10 + (text[at] - '0');
      ++digits;
      ++at;
    }
    if (digits == 0) return std::nullopt;
    for (int i = digits; i < 3; ++i) millis *= 10;
  }
  long long offset_minutes = 0;
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    auto oh = number(at + 1, 2), om = number(at + 4, 2);
    if (!oh || !om || at + 3 >= text.size() || text[at + 3] != ':') return std::nullopt;
    // The sign covers hours and minutes together: -03:30 is -210 minutes.
    offset_minutes = (*oh * 60 + *om) * (text[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    return std::nullopt;
  }
  // Anything left after the zone makes the whole text invalid.
  if (at != text.size()) return std::nullopt;
  std::tm parts{};
  parts.tm_year = *year - 1900;
  parts.tm_mon = *month - 1;
  parts.tm_mday = *day;
  parts.tm_hour = *hour;
  parts.tm_min = *minute;
  parts.tm_sec = *second;
  // The offset is subtracted to reach UTC: 12:00 at +05:00 is 07:00Z.
  const auto seconds = static_cast<long long>(::timegm(&parts)) - offset_minutes * 60;
  return Clock::time_point(std::chrono::milliseconds(seconds * 1000 + millis));
}

}  // namespace tavrena::testing
