// The error record, its kinds, its JSON and text forms, and the shared checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "http/api_error.hpp"
#include "base/text.hpp"

namespace tavrena {
namespace {

// Here n counts units, not bytes: a two-byte letter repeated 300 times gives 600 bytes.
std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// ---- with_message ----------------------------------------------------------------------

TEST(WithMessage, Keeps300CyrillicCharacters) {
  // Each letter takes two bytes in UTF-8, so a limit counted in bytes would wrongly drop this
  // text. The size assertion proves that the input really is longer in bytes than in characters.
  const std::string text = repeat("ж", 300);
  ASSERT_EQ(text.size(), 600u);
  const ApiError e = with_message(ApiError(ApiErrorKind::Invalid), text);
  ASSERT_TRUE(e.message.has_value());
  EXPECT_EQ(*e.message, text);
}

// One character over the limit of 300 drops the whole message; it is not cut to fit. The rest of
// the error survives, as the check of the kind shows.
TEST(WithMessage, Drops301CyrillicCharacters) {
  const ApiError e = with_message(ApiError(ApiErrorKind::Invalid), repeat("ж", 301));
  EXPECT_FALSE(e.message.has_value());
  EXPECT_EQ(e.kind, ApiErrorKind::Invalid);
}

TEST(WithMessage, CountsTheUntrimmedText) {
  // 299 letters and two spaces: 301 characters in all, so dropped although the trimmed
  // text would be short enough.
  EXPECT_FALSE(with_message(ApiError(ApiErrorKind::Invalid), " " + repeat("a", 299) + " ").message);
  // One space, 298 letters and one space make exactly 300 characters, the longest text that is
  // kept.
  EXPECT_TRUE(with_message(ApiError(ApiErrorKind::Invalid), " " + repeat("a", 298) + " ").message);
}

TEST(WithMessage, DropsBlankOfSpacesAndLineBreaks) {
  // A blank text is treated like a missing one, so a reader of the error has to handle only one
  // form of "no message".
  EXPECT_FALSE(with_message(ApiError(ApiErrorKind::Server), "  \n \r\n\t ").message);
  EXPECT_FALSE(with_message(ApiError(ApiErrorKind::Server), "").message);
  // Unicode white space counts as blank too (no-break space, ideographic space).
  EXPECT_FALSE(with_message(ApiError(ApiErrorKind::Server), "\u00a0\u3000").message);
}

// Trimming serves only to decide whether the text is blank. What is stored is the text as given,
// with its outer spaces.
TEST(WithMessage, KeepsWordWithItsSpaces) {
  const ApiError e = with_message(ApiError(ApiErrorKind::Server), " word ");
  ASSERT_TRUE(e.message.has_value());
  EXPECT_EQ(*e.message, " word ");
}

// The new text replaces the old one even when it is unusable. Keeping the earlier message would
// show words that belong to another failure.
TEST(WithMessage, BlankOnErrorWithMessageLeavesNone) {
  ApiError e = with_message(ApiError(ApiErrorKind::Forbidden), "Avvalgi xabar.");
  ASSERT_TRUE(e.message);
  e = with_message(e, "   ");
  EXPECT_FALSE(e.message.has_value());
  // A missing text clears an earlier message in the same way as a blank one.
  e = with_message(with_message(ApiError(ApiErrorKind::Forbidden), "x"), std::nullopt);
  EXPECT_FALSE(e.message.has_value());
}

// Only the message changes; the fields that were already set must come through, since callers add
// the text after filling them in.
TEST(WithMessage, KeepsKindStatusAndRetryAfter) {
  ApiError e(ApiErrorKind::RateLimited);
  e.status = 429;
  e.retry_after_seconds = 7;
  const ApiError out = with_message(e, "Keyinroq urinib ko'ring.");
  EXPECT_EQ(out.kind, ApiErrorKind::RateLimited);
  EXPECT_EQ(out.status, 429);
  EXPECT_EQ(out.retry_after_seconds, 7u);
  EXPECT_EQ(out.message, "Keyinroq urinib ko'ring.");
}

TEST(InvalidInput, IsInvalidWithMessageAndNothingElse) {
  const ApiError e = invalid_input("Sababni tanlang.");
  EXPECT_EQ(e.kind, ApiErrorKind::Invalid);
  EXPECT_EQ(e.message, "Sababni tanlang.");
  EXPECT_FALSE(e.status);
  EXPECT_FALSE(e.retry_after_seconds);
  // The helper follows the same blank rule as with_message, so a blank text leaves an Invalid
  // error without a message.
  EXPECT_FALSE(invalid_input(" ").message);
}

// ---- error_from_status -----------------------------------------------------------------

struct StatusCase {
  // One row of the table below: a status and the kind it must give.
  std::uint16_t status;
  ApiErrorKind kind;
};

class ErrorFromStatus : public ::testing::TestWithParam<StatusCase> {};

// The status is kept even where several statuses share one kind, because the kind alone could not
// tell 500 from 502.
TEST_P(ErrorFromStatus, GivesKindAndKeepsStatus) {
  const auto& c = GetParam();
  const ApiError e = error_from_status(c.status, std::nullopt, std::nullopt);
  EXPECT_EQ(e.kind, c.kind) << "status " << c.status;
  EXPECT_EQ(e.status, c.status);
  EXPECT_FALSE(e.message);
  EXPECT_FALSE(e.retry_after_seconds);
}

// Five statuses have a kind of their own. The other 4xx rows give Invalid, and the rows outside
// 4xx give Server, redirects and even 200 included. The pairs 399 and 400, and 499 and 500, pin
// both edges of the range. The status forms the test name, such as Http404, so a status may appear
// only once.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorFromStatus,
    ::testing::Values(StatusCase{401, ApiErrorKind::Unauthorized}, StatusCase{403, ApiErrorKind::Forbidden},
                      StatusCase{404, ApiErrorKind::NotFound}, StatusCase{408, ApiErrorKind::Timeout},
                      StatusCase{429, ApiErrorKind::RateLimited}, StatusCase{400, ApiErrorKind::Invalid},
                      StatusCase{409, ApiErrorKind::Invalid}, StatusCase{422, ApiErrorKind::Invalid},
                      StatusCase{499, ApiErrorKind::Invalid}, StatusCase{500, ApiErrorKind::Server},
                      StatusCase{502, ApiErrorKind::Server}, StatusCase{302, ApiErrorKind::Server},
                      StatusCase{304, ApiErrorKind::Server}, StatusCase{200, ApiErrorKind::Server},
                      StatusCase{101, ApiErrorKind::Server}, StatusCase{399, ApiErrorKind::Server},
                      StatusCase{503, ApiErrorKind::Server}),
    [](const ::testing::TestParamInfo<StatusCase>& p) { return "Http" + std::to_string(p.param.status); });

TEST(ErrorFromStatusMessage, GoesThroughWithMessageAndKeepsRetryAfter) {
  const ApiError e = error_from_status(429, "Juda ko'p so'rov.", 30);
  EXPECT_EQ(e.kind, ApiErrorKind::RateLimited);
  EXPECT_EQ(e.message, "Juda ko'p so'rov.");
  EXPECT_EQ(e.retry_after_seconds, 30u);
  // The message given here passes through the same filter: blank text and text of 301 characters
  // are both dropped, whatever the status.
  EXPECT_FALSE(error_from_status(500, " \n", std::nullopt).message);
  EXPECT_FALSE(error_from_status(500, repeat("x", 301), std::nullopt).message);
}

// ---- error_from_transport --------------------------------------------------------------

TEST(ErrorFromTransport, TimeoutWinsOverEverything) {
  using C = TransportCause;
  // The causes describe one failure together, and their order does not matter: Timeout is found in
  // first and in last place. A timeout while connecting or while reading the body is therefore
  // reported as Timeout, not as Network or Malformed.
  EXPECT_EQ(error_from_transport({{C::Connect, C::Timeout}}).kind, ApiErrorKind::Timeout);
  EXPECT_EQ(error_from_transport({{C::Body, C::Timeout}}).kind, ApiErrorKind::Timeout);
  EXPECT_EQ(error_from_transport({{C::Timeout, C::Body, C::Connect}}).kind, ApiErrorKind::Timeout);
  EXPECT_EQ(error_from_transport({{C::Other, C::Timeout}}).kind, ApiErrorKind::Timeout);
}

TEST(ErrorFromTransport, ConnectBeforeBody) {
  using C = TransportCause;
  EXPECT_EQ(error_from_transport({{C::Connect}}).kind, ApiErrorKind::Network);
  // Body stands first here, yet Connect decides, so the result follows a fixed ranking and not the
  // position in the list.
  EXPECT_EQ(error_from_transport({{C::Body, C::Connect}}).kind, ApiErrorKind::Network);
}

TEST(ErrorFromTransport, BodyIsMalformedOtherIsNetwork) {
  using C = TransportCause;
  EXPECT_EQ(error_from_transport({{C::Body}}).kind, ApiErrorKind::Malformed);
  // Other ranks lowest: Body wins even when it comes second.
  EXPECT_EQ(error_from_transport({{C::Other, C::Body}}).kind, ApiErrorKind::Malformed);
  EXPECT_EQ(error_from_transport({{C::Other}}).kind, ApiErrorKind::Network);
  // With no cause at all the result falls back to Network, the same as for Other.
  EXPECT_EQ(error_from_transport({}).kind, ApiErrorKind::Network);
}

// A transport failure has no HTTP answer behind it, so the fields that come from an answer stay
// unset.
TEST(ErrorFromTransport, CarriesNoStatusMessageOrRetryAfter) {
  const ApiError e = error_from_transport({{TransportCause::Timeout}});
  EXPECT_FALSE(e.status);
  EXPECT_FALSE(e.message);
  EXPECT_FALSE(e.retry_after_seconds);
}

// ---- identifiers -----------------------------------------------------------------------

class IdRefused : public ::testing::TestWithParam<std::string> {};
// The value is printed in quotes on failure, which makes an empty or space-filled identifier
// visible.
TEST_P(IdRefused, IsNotValid) { EXPECT_FALSE(is_valid_id(GetParam())) << '"' << GetParam() << '"'; }
// The rows cover both length faults, empty and 65 characters, and characters with a meaning in a
// URL, such as the slash, the question mark and the percent sign. Letters outside ASCII are
// refused too. The row with a zero byte gives its length of 3 explicitly; built from the bare
// literal it would end at "a" and be a valid identifier.
INSTANTIATE_TEST_SUITE_P(Table, IdRefused,
                         ::testing::Values(std::string(), std::string(65, 'a'), "ab cd", "ab/cd", "ab.cd", "ab%20",
                                           "o\xCA\xBBzbek", "\xD0\xB6", std::string("a\0b", 3), "a\tb", "a+b", "..",
                                           "a:b", "a?b", "a#b"));

class IdAccepted : public ::testing::TestWithParam<std::string> {};
TEST_P(IdAccepted, IsValid) { EXPECT_TRUE(is_valid_id(GetParam())) << '"' << GetParam() << '"'; }
// The accepted lengths run from 1 to 64. Digits, ASCII letters of both cases, the hyphen and the
// underscore pass, and either of the two signs may stand alone.
INSTANTIATE_TEST_SUITE_P(Table, IdAccepted,
                         ::testing::Values(std::string(64, '7'), "aB3-_x", "a", "-", "_", "ORD_2024-01",
                                           std::string(64, 'z')));

// Success is an empty result and failure a ready error, so a caller can return it unchanged. The
// message is shown in the user's language and is compared word for word.
TEST(CheckId, RefusesWithTheIdentifierMessage) {
  const auto e = check_id("a/b");
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->kind, ApiErrorKind::Invalid);
  EXPECT_EQ(e->message, "Noto'g'ri identifikator.");
  EXPECT_FALSE(e->status);
  EXPECT_FALSE(e->retry_after_seconds);
  // Comparing the dumped text, not the parsed object, also pins the order of the keys and the null
  // written for each unset field.
  EXPECT_EQ(to_json(*e).dump(),
            R"({"kind":"invalid","message":"Noto'g'ri identifikator.","status":null,"retryAfterSeconds":null})");
}

TEST(CheckId, PassesAGoodIdentifier) { EXPECT_FALSE(check_id("food_12-a").has_value()); }

// ---- JSON and text forms ---------------------------------------------------------------

TEST(ErrorJson, AlwaysFourKeysInOrder) {
  // The rows stand in the order of the enum, because the loop compares each row's index with the
  // numeric value of its kind.
  const std::vector<std::pair<ApiErrorKind, std::string>> kinds = {
      {ApiErrorKind::Unauthorized, "unauthorized"},
      {ApiErrorKind::Forbidden, "forbidden"},
      {ApiErrorKind::NotFound, "notFound"},
      {ApiErrorKind::RateLimited, "rateLimited"},
      {ApiErrorKind::Invalid, "invalid"},
      {ApiErrorKind::Server, "server"},
      {ApiErrorKind::Network, "network"},
      {ApiErrorKind::Timeout, "timeout"},
      {ApiErrorKind::Malformed, "malformed"},
      {ApiErrorKind::NotARestaurant, "notARestaurant"},
      {ApiErrorKind::RestaurantSwitchedOff, "restaurantSwitchedOff"},
      {ApiErrorKind::NoSession, "noSession"},
      {ApiErrorKind::KeyringUnavailable, "keyringUnavailable"},
  };
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const auto& [kind, name] = kinds[i];
    // A kind inserted in the middle or moved shifts the values after it and fails here. For
    // example, NotFound must have the value 2.
    EXPECT_EQ(static_cast<std::size_t>(kind), i);
    EXPECT_EQ(json_name(kind), name);
    // The name is spliced between two raw strings; for NotFound the text begins with
    // {"kind":"notFound" and the three other keys follow as null.
    EXPECT_EQ(to_json(ApiError(kind)).dump(),
              R"({"kind":")" + name + R"(","message":null,"status":null,"retryAfterSeconds":null})");
  }
}

TEST(ErrorJson, WritesSetFields) {
  ApiError e = error_from_status(429, "Kuting.", 12);
  // Status and waiting time are written as JSON numbers, without quotes.
  EXPECT_EQ(to_json(e).dump(), R"({"kind":"rateLimited","message":"Kuting.","status":429,"retryAfterSeconds":12})");
}

TEST(ErrorText, NameAndStatus) {
  EXPECT_EQ(text_form(ApiError(ApiErrorKind::Network)), "Network");
  // The text form leaves out the message, here "Topilmadi.", and adds the status only when there
  // is one.
  EXPECT_EQ(text_form(error_from_status(404, "Topilmadi.", std::nullopt)), "NotFound (HTTP 404)");
  EXPECT_EQ(text_form(error_from_status(502, std::nullopt, std::nullopt)), "Server (HTTP 502)");
  EXPECT_EQ(text_form(ApiError(ApiErrorKind::RestaurantSwitchedOff)), "RestaurantSwitchedOff");
  // These names begin with a capital letter, unlike the JSON names: NotARestaurant here,
  // notARestaurant there.
  EXPECT_EQ(log_name(ApiErrorKind::NotARestaurant), "NotARestaurant");
  EXPECT_EQ(log_name(ApiErrorKind::NoSession), "NoSession");
}

// ---- the platform's error body ---------------------------------------------------------

TEST(ErrorBody, ObjectWithErrorAndCode) {
  // Only the text is returned; the code is accepted but not passed on. The result can go straight
  // into error_from_status, which takes an optional message.
  const auto msg = read_error_body(R"({"error":"Buyurtma topilmadi.","code":"ORDER_NOT_FOUND"})");
  EXPECT_EQ(msg, "Buyurtma topilmadi.");
  const ApiError e = error_from_status(404, msg, std::nullopt);
  EXPECT_EQ(e.kind, ApiErrorKind::NotFound);
  EXPECT_EQ(e.status, 404);
  EXPECT_EQ(e.message, "Buyurtma topilmadi.");
}

TEST(ErrorBody, OtherKeysIgnoredAndMissingCodeAllowed) {
  EXPECT_EQ(read_error_body(R"({"error":"A","extra":[1,2]})"), "A");
  // A null code counts the same as a missing one.
  EXPECT_EQ(read_error_body(R"({"error":"A","code":null})"), "A");
}

// Without the "error" key there is no message, even when another key holds readable text.
TEST(ErrorBody, OnlyMessageKeyGivesNone) { EXPECT_EQ(read_error_body(R"({"message":"Xato."})"), std::nullopt); }

TEST(ErrorBody, WrongTypesGiveNone) {
  EXPECT_EQ(read_error_body(R"({"error":42,"code":"X"})"), std::nullopt);
  // A code of the wrong type spoils the whole body, although the error text beside it is a proper
  // string.
  EXPECT_EQ(read_error_body(R"({"error":"A","code":7})"), std::nullopt);
  EXPECT_EQ(read_error_body(R"({"error":{"text":"A"}})"), std::nullopt);
  EXPECT_EQ(read_error_body(R"({"error":null})"), std::nullopt);
}

// An array is read by position: the message first, the code second. It must have exactly two
// elements; a null code is accepted, a null message gives none.
TEST(ErrorBody, TwoElementArray) {
  EXPECT_EQ(read_error_body(R"(["Xato yuz berdi.","E1"])"), "Xato yuz berdi.");
  EXPECT_EQ(read_error_body(R"(["Xato yuz berdi.",null])"), "Xato yuz berdi.");
  EXPECT_EQ(read_error_body(R"([null,"E1"])"), std::nullopt);
  EXPECT_EQ(read_error_body(R"(["A"])"), std::nullopt);
  EXPECT_EQ(read_error_body(R"(["A","B","C"])"), std::nullopt);
  EXPECT_EQ(read_error_body(R"([1,"B"])"), std::nullopt);
}

// A repeated key makes the body ambiguous, so it is refused instead of letting the first or last
// value win. This holds for the code as well, even though its value is not returned.
TEST(ErrorBody, DuplicateKeyGivesNone) {
  EXPECT_EQ(read_error_body(R"({"error":"A","error":"B"})"), std::nullopt);
  EXPECT_EQ(read_error_body(R"({"error":"A","code":"X","code":"Y"})"), std::nullopt);
}

TEST(ErrorBody, NotJsonOrOtherShapeGivesNone) {
  EXPECT_EQ(read_error_body("<html>Bad Gateway</html>"), std::nullopt);
  EXPECT_EQ(read_error_body(""), std::nullopt);
  // A bare string is valid JSON but neither of the two accepted shapes.
  EXPECT_EQ(read_error_body(R"("error")"), std::nullopt);
  // The whole body must be one JSON value; a valid object at the start is not enough.
  EXPECT_EQ(read_error_body(R"({"error":"A"} trailing)"), std::nullopt);
}

// ---- the text helpers behind the checks ----------------------------------------------

TEST(Text, CountsScalarValuesNotBytes) {
  EXPECT_EQ(text::count_chars("abc"), 3u);
  EXPECT_EQ(text::count_chars("ж"), 1u);
  EXPECT_EQ(text::count_chars("\xF0\x9F\x98\x80"), 1u);  // one emoji, four bytes
  EXPECT_EQ(text::count_chars(""), 0u);
  // The four inputs are malformed in different ways: a byte that UTF-8 does not use, a sequence
  // cut short, an overlong form of zero and an encoded surrogate. Each gives a false result
  // instead of a count, so a caller can tell bad bytes from text.
  EXPECT_FALSE(text::count_chars("\xFF"));
  EXPECT_FALSE(text::count_chars("\xE2\x82"));
  EXPECT_FALSE(text::count_chars("\xC0\x80"));
  EXPECT_FALSE(text::count_chars("\xED\xA0\x80"));
}

TEST(Text, TrimsUnicodeWhiteSpace) {
  // Only the two ends are trimmed; the space between a and b stays.
  EXPECT_EQ(text::trim("\u00a0\u2003 a b \u3000\u0085\n"), "a b");
  EXPECT_EQ(text::trim("\u200b a"), "\u200b a");  // a zero-width space is no white space
  EXPECT_EQ(text::trim(""), "");
  // These include the less common spaces and the Unicode line and paragraph separators, which a
  // check for ASCII alone would miss.
  EXPECT_TRUE(text::is_blank(" \t\r\n\v\f\u1680\u2028\u2029\u202f\u205f"));
  EXPECT_FALSE(text::is_blank("\u200b"));
}

// This variant looks at ASCII bytes only, so it also works on input that is not valid UTF-8.
TEST(Text, TrimsAsciiWhiteSpaceAndLeavesOtherBytes) {
  EXPECT_EQ(text::trim_ascii(" \t\f\vContent-Type: text/plain\r\n"), "Content-Type: text/plain");
  EXPECT_EQ(text::trim_ascii("\u00a0a\u00a0"), "\u00a0a\u00a0");  // a no-break space is not ASCII
  EXPECT_EQ(text::trim_ascii("\xFF "), "\xFF");                   // bytes that are no UTF-8 stay
  EXPECT_EQ(text::trim_ascii(" \r\n"), "");
  EXPECT_EQ(text::trim_ascii(""), "");
}

TEST(Text, TheWhiteSpacePropertyHasExactlyItsTwentyFiveCharacters) {
  int count = 0;
  // Going through the full code range finds a character wrongly added as well as one left out,
  // which a few examples could not do.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) count += text::is_unicode_space(c) ? 1 : 0;
  EXPECT_EQ(count, 25);
  EXPECT_TRUE(text::is_unicode_space(0x85));
  EXPECT_FALSE(text::is_unicode_space(0x180E));  // Mongolian vowel separator: no longer white space
  EXPECT_FALSE(text::is_unicode_space(0xFEFF));
}

TEST(Text, CollapsesEveryRunOfWhiteSpaceToOneSpace) {
  // The five white-space characters between the words, of three different kinds, become one plain
  // space, and the runs at both ends vanish altogether.
  EXPECT_EQ(text::collapse_whitespace("  Katta \u00a0\t  sous\u3000"), "Katta sous");
  EXPECT_EQ(text::collapse_whitespace(" \n "), "");
  // A zero-width space is not white space, so it neither splits the word nor is removed.
  EXPECT_EQ(text::collapse_whitespace("a\u200bb"), "a\u200bb");
}

// The result depends on neighbouring letters and can be longer than the input, so a table that
// maps one character to one character cannot pass these checks.
TEST(Text, LowerCaseByTheFullMappingOfTheWholeText) {
  EXPECT_EQ(text::lower_full("TVAROG"), "tvarog");
  EXPECT_EQ(text::lower_full("\u0421\u041e\u0423\u0421"), "\u0441\u043e\u0443\u0441");  // СОУС
  // A final capital sigma becomes the final small sigma; one inside a word does not.
  EXPECT_EQ(text::lower_full("\u039f\u0394\u039f\u03a3"), "\u03bf\u03b4\u03bf\u03c2");
  // At the start of a word the same capital gives the ordinary small sigma.
  EXPECT_EQ(text::lower_full("\u03a3\u039f"), "\u03c3\u03bf");
  // One character can become two.
  EXPECT_EQ(text::lower_full("\u0130"), "i\u0307");
}

}  // namespace
}  // namespace tavrena
