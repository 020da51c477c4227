// Version texts as the endpoint and the builds write them, and which offer counts as newer.
#include <gtest/gtest.h>

#include "updater/semver.hpp"

namespace tavrena {
namespace {

TEST(SemVer, ReadsStrictTextsAndWritesThemBack) {
  // Build metadata may have leading zeros, unlike the three version numbers, and 1.0.0+001 has to
  // keep them when written back.
  for (const char* text : {"0.2.7", "10.20.30", "1.0.0-alpha.1", "1.0.0-0.3.7", "1.0.0-x-y.z--", "1.0.0+7",
                           "0.3.0-beta.1+exp.sha.5114f85", "1.0.0+001"}) {
    const auto v = parse_semver(text);
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(to_string(*v), text);
  }
}

TEST(SemVer, RefusesLooseTexts) {
  // The last text overflows: twenty nines are more than 64 bits hold, and such a number must be
  // refused, not wrapped.
  for (const char* text :
       {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3+", "1.2.3-01", "1.2.3-a..b",
        "1.2.3-a b", "1.2.3 ", " 1.2.3", "1.2.3-é", "-1.2.3", "1.2.3+a+b", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_semver(text)) << text;
  }
}

TEST(SemVer, OrdersByPrecedenceThenBuildMetadata) {
  // Each is lower than the next.
  const char* ascending[] = {
      "0.2.6",      "0.2.7-alpha",  "0.2.7-alpha.1", "0.2.7-alpha.beta", "0.2.7-beta", "0.2.7-beta.2", "0.2.7-beta.11",
      "0.2.7-rc.1", "0.2.7",        "0.2.7+1",       "0.2.7+2",          "0.2.7+10",   "0.2.7+10.a",   "0.2.7+a",
      "0.2.8",      "0.3.0-beta.1", "0.3.0",         "0.10.0",           "1.0.0",
  };
  // Neighbours are compared in both directions. Numbers go by value (beta.2 before beta.11, +2
  // before +10), and a number comes before a word (+10.a before +a).
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const auto a = *parse_semver(ascending[i]);
    const auto b = *parse_semver(ascending[i + 1]);
    EXPECT_LT(a, b) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(b, a) << ascending[i + 1] << " > " << ascending[i];
  }
  // Equal in order though the texts differ: 007 and 7 are the same number.
  EXPECT_EQ(*parse_semver("1.0.0+007"), *parse_semver("1.0.0+7"));
}

}  // namespace
}  // namespace tavrena
