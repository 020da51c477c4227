// Semantic versions as the update endpoint and the builds write them, and their order.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrena {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;    // pre-release identifiers, in order
  std::vector<std::string> build;  // build metadata identifiers, in order
};

// Strict semantic-version text: three numbers without leading zeros, an optional
// pre-release after "-" and optional build metadata after "+", identifiers of ASCII letters,
// digits and "-", none empty, numeric pre-release identifiers without leading zeros. No "v".
std::optional<SemVer> parse_semver(std::string_view text);
std::string to_string(const SemVer& v);

// Precedence (major, minor, patch numerically; a pre-release ranks below the same version
// without one; identifiers compare numerically when both are numbers, numbers below words,
// a shorter list below a longer one that it begins), and between versions of equal
// precedence their build metadata by the same rules, none ranking lowest.
std::strong_ordering compare(const SemVer& a, const SemVer& b);
inline bool operator==(const SemVer& a, const SemVer& b) { return compare(a, b) == 0; }
inline std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) { return compare(a, b); }

}  // namespace tavrena
