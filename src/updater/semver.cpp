/*
 * Reads version text into numbers and identifier lists, writes it back and orders two versions.
 * Parsing cuts the text from the right, build metadata first, then pre-release, until only the
 * three numbers remain. Comparison walks the fields from the most to the least significant and
 * stops at the first difference. The identifiers stay text throughout, so their numbers may be
 * longer than 64 bits.
 */
#include "updater/semver.hpp"

#include <algorithm>
#include <charconv>

namespace tavrena {

namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// A lone "0" passes but "01" does not. Values above 64 bits, such as 18446744073709551616, make
// from_chars report a range error and are refused.
std::optional<std::uint64_t> read_number(std::string_view s) {
  if (!is_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// "alpha.1" gives {"alpha", "1"}. An empty text, a doubled dot or a dot at the end leaves an empty
// part, which is_identifier refuses, so "1.0.0-" is no version.
std::optional<std::vector<std::string>> read_identifiers(std::string_view s, bool numeric_without_leading_zero) {
  std::vector<std::string> out;
  for (;;) {
    const auto dot = s.find('.');
    const auto part = s.substr(0, dot);
    if (!is_identifier(part)) return std::nullopt;
    if (numeric_without_leading_zero && is_digits(part) && part.size() > 1 && part.front() == '0') return std::nullopt;
    out.emplace_back(part);
    if (dot == std::string_view::npos) return out;
    s.remove_prefix(dot + 1);
  }
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool an = is_digits(a);
  const bool bn = is_digits(b);
  // Build numbers may have leading zeros, so they are trimmed: "007" equals "7". An all-zero
  // number has no other digit to find; min then turns npos into the size and trims it to empty,
  // which ranks below "1".
  if (an && bn) {
    // Numbers of any length: without leading zeros the longer one is larger.
    const auto a_trim = std::string_view(a).substr(std::min(a.find_first_not_of('0'), a.size()));
    const auto b_trim = std::string_view(b).substr(std::min(b.find_first_not_of('0'), b.size()));
    if (a_trim.size() != b_trim.size()) return a_trim.size() <=> b_trim.size();
    // With equal lengths the order of the digits as text is their order as numbers.
    return a_trim.compare(b_trim) <=> 0;
  }
  if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_lists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  return a.size() <=> b.size();
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  // The plus is looked for first because build metadata may contain dashes: in "1.0.0+a-b" the
  // dash belongs to the build and starts no pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    auto build = read_identifiers(text.substr(plus + 1), false);
    if (!build) return std::nullopt;
    v.build = std::move(*build);
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    auto pre = read_identifiers(text.substr(dash + 1), true);
    if (!pre) return std::nullopt;
    v.pre = std::move(*pre);
    text = text.substr(0, dash);
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto n = read_number(text.substr(0, dot));
    if (!n) return std::nullopt;
    *parts[i] = *n;
    if (i < 2) text.remove_prefix(dot + 1);
  }
  return v;
}

std::string to_string(const SemVer& v) {
  std::string out = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  auto join = [&out](char lead, const std::vector<std::string>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      out += i == 0 ? lead : '.';
      out += ids[i];
    }
  };
  join('-', v.pre);
  join('+', v.build);
  return out;
}

// Build metadata counts here, so 1.0.0 < 1.0.0+1. Equality uses the same rules and can hold for
// different texts, such as 1.0.0+01 and 1.0.0+1.
std::strong_ordering compare(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A version without pre-release ranks above one with.
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  // Here both lists are empty or both are filled. compare_lists alone would rank the empty one
  // lowest, the reverse of the rule for pre-releases.
  if (auto c = compare_lists(a.pre, b.pre); c != 0) return c;
  return compare_lists(a.build, b.build);
}

}  // namespace tavrena
