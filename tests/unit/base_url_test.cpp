// The check of the compiled-in API base URL, in debug and release builds.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "http/base_url.hpp"

namespace tavrena::http {
namespace {

// The three texts are written out here because the table test takes both sides of its comparison
// from base_url_error_text and would not notice a changed wording.
constexpr std::string_view kNotValid = "API base URL is not a valid URL";
constexpr std::string_view kNotHttps =
    "API base URL must use https (plain http is allowed only for localhost in debug builds)";
constexpr std::string_view kPath = "API base URL must not carry a path, query or fragment";

// One address with the result expected in each build mode. The name becomes part of the test's
// name, so it must be unique and contain only letters, digits or underscores.
struct UrlCase {
  std::string name;
  std::string url;
  // nullopt: passes.
  std::optional<BaseUrlError> debug;
  // Differs from the debug result only for plain http on a loopback host.
  std::optional<BaseUrlError> release;
};

// The case's name only: URLs with control characters would garble the test listing.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }

class BaseUrlCheck : public ::testing::TestWithParam<UrlCase> {};

TEST_P(BaseUrlCheck, DebugAndRelease) {
  const auto& c = GetParam();
  // The build mode is an argument, so one test program checks both results whatever mode it was
  // built in.
  for (const bool debug : {true, false}) {
    const auto expected = debug ? c.debug : c.release;
    const auto got = check_base_url(c.url, debug);
    const char* build = debug ? "debug" : "release";
    if (expected) {
      // This has to be an assertion that ends the test: std::get on the next line would throw if
      // the address had passed.
      ASSERT_TRUE(std::holds_alternative<BaseUrlError>(got)) << build << ": \"" << c.url << "\" passed";
      EXPECT_EQ(base_url_error_text(std::get<BaseUrlError>(got)), base_url_error_text(*expected))
          << build << ": \"" << c.url << '"';
    } else {
      // The streamed text is evaluated only when the expectation fails. At that point the result
      // holds an error, so std::get is valid there.
      EXPECT_TRUE(std::holds_alternative<BaseUrl>(got))
          << build << ": \"" << c.url << "\" failed with " << base_url_error_text(std::get<BaseUrlError>(got));
    }
  }
}

// Short names keep the table readable. Each stands for the expected error, so kValid means
// "refused as not valid"; a case that passes uses kPass, the empty optional.
constexpr auto kValid = BaseUrlError::NotValid;
constexpr auto kHttps = BaseUrlError::NotHttps;
constexpr auto kPq = BaseUrlError::HasPathQueryOrFragment;
constexpr std::optional<BaseUrlError> kPass = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Table, BaseUrlCheck,
    ::testing::Values(
        UrlCase{"Plain", "https://api.tavrena.uz", kPass, kPass},
        UrlCase{"TrailingSlash", "https://api.tavrena.uz/", kPass, kPass},
        UrlCase{"WithPort", "https://api.tavrena.uz:8443", kPass, kPass}, UrlCase{"Path", "https://x.uz/api", kPq, kPq},
        UrlCase{"PathWithSlash", "https://x.uz/api/", kPq, kPq}, UrlCase{"Query", "https://x.uz?x=1", kPq, kPq},
        UrlCase{"QueryAfterSlash", "https://x.uz/?x=1", kPq, kPq}, UrlCase{"BareQuery", "https://x.uz?", kPq, kPq},
        UrlCase{"BareQueryAfterSlash", "https://x.uz/?", kPq, kPq}, UrlCase{"Fragment", "https://x.uz#top", kPq, kPq},
        UrlCase{"BareFragment", "https://x.uz#", kPq, kPq},
        UrlCase{"BareFragmentAfterSlash", "https://x.uz/#", kPq, kPq},
        UrlCase{"HttpRemote", "http://example.com", kHttps, kHttps},
        UrlCase{"HttpRemoteSlash", "http://example.com/", kHttps, kHttps},
        UrlCase{"HttpLocalhost", "http://localhost", kPass, kHttps},
        UrlCase{"HttpLocalhostPort", "http://localhost:8080", kPass, kHttps},
        UrlCase{"HttpLoopbackV4", "http://127.0.0.1:3000", kPass, kHttps},
        UrlCase{"HttpLoopbackV6", "http://[::1]:3000", kPass, kHttps},
        UrlCase{"HttpsLocalhost", "https://localhost", kPass, kPass},
        UrlCase{"OtherScheme", "ftp://x.uz", kHttps, kHttps}, UrlCase{"WebSocketScheme", "wss://x.uz", kHttps, kHttps},
        UrlCase{"NotAUrl", "not a url", kValid, kValid}, UrlCase{"Empty", "", kValid, kValid},
        UrlCase{"OnlySpaces", "   ", kValid, kValid}, UrlCase{"NoHost", "https://", kValid, kValid},
        UrlCase{"HostOnly", "x.uz", kValid, kValid}, UrlCase{"PathAndHttp", "http://example.com/api", kPq, kPq},
        UrlCase{"QueryAndHttp", "http://example.com?", kPq, kPq},
        UrlCase{"PathAndHttpLocalhost", "http://localhost/api", kPq, kPq},
        UrlCase{"SurroundingWhitespace", "  https://api.tavrena.uz \n", kPass, kPass},
        UrlCase{"SurroundingTabsAndSlash", "\thttps://api.tavrena.uz/\r\n", kPass, kPass},
        UrlCase{"SurroundingUnicodeSpace", "\u00a0https://api.tavrena.uz\u3000", kPass, kPass}),
    [](const ::testing::TestParamInfo<UrlCase>& p) { return p.param.name; });

// The origin is rebuilt without the outer spaces and the slash, so a request path beginning with a
// slash can be appended without doubling it. A port that was not written stays unset and is not
// filled in with 443.
TEST(BaseUrlParts, OriginHasNoTrailingSlash) {
  auto got = check_base_url(" https://api.tavrena.uz/ ", false);
  ASSERT_TRUE(std::holds_alternative<BaseUrl>(got));
  const auto& url = std::get<BaseUrl>(got);
  EXPECT_EQ(url.scheme, "https");
  EXPECT_EQ(url.host, "api.tavrena.uz");
  EXPECT_FALSE(url.port);
  EXPECT_EQ(url.origin, "https://api.tavrena.uz");
}

// An IPv6 host keeps its brackets, which separate the colons of the address from the one before
// the port. The port is a number in its own field and also appears in the origin.
TEST(BaseUrlParts, PortAndLoopback) {
  auto got = check_base_url("http://[::1]:3000/", true);
  ASSERT_TRUE(std::holds_alternative<BaseUrl>(got));
  const auto& url = std::get<BaseUrl>(got);
  EXPECT_EQ(url.scheme, "http");
  EXPECT_EQ(url.host, "[::1]");
  EXPECT_EQ(url.port, 3000);
  EXPECT_EQ(url.origin, "http://[::1]:3000");
}

// Ties each error to its exact wording, which the table test cannot do.
TEST(BaseUrlText, ThreeMessages) {
  EXPECT_EQ(base_url_error_text(BaseUrlError::NotValid), kNotValid);
  EXPECT_EQ(base_url_error_text(BaseUrlError::NotHttps), kNotHttps);
  EXPECT_EQ(base_url_error_text(BaseUrlError::HasPathQueryOrFragment), kPath);
}

}  // namespace
}  // namespace tavrena::http
