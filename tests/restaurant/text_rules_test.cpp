// The text rules of the staff and phone checks, as tables: each case with the message the
// rules answer first (or none).
#include <unicode/uchar.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "restaurant/text_rules.hpp"

namespace tavrena {
namespace {

// n counts repetitions of the unit, not bytes: repeat("Ж", 120) is 240 bytes long in UTF-8, which
// is what lets the tables tell character limits from byte limits.
std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// Brings rule answers and expected values to one owning type, so they compare by text and a
// failure prints the message. No message stays distinct from an empty one.
std::optional<std::string> msg(std::optional<std::string_view> m) {
  return m ? std::optional<std::string>(std::string(*m)) : std::nullopt;
}

struct RuleCase {
  std::string what;
  std::string input;
  // None means the input is accepted. Otherwise this is a view of one of the rule constants, not a
  // copy.
  std::optional<std::string_view> expected;
};

TEST(StaffNameRule, OneToHundredTwentyCharactersAfterTrimming) {
  // Length is counted in characters after trimming: 120 Cyrillic letters pass at 240 bytes, and
  // 120 letters wrapped in an ideographic space, a tab and a no-break space pass too. U+200B lacks
  // the White_Space property, so it survives trimming and counts as one character.
  const std::vector<RuleCase> cases = {
      {"plain name", "Dilnoza Karimova", std::nullopt},
      {"one letter", "A", std::nullopt},
      {"120 Cyrillic letters", repeat("Ж", 120), std::nullopt},
      {"121 Cyrillic letters", repeat("Ж", 121), kNameRule},
      {"120 letters inside white space", "\u3000 " + repeat("a", 120) + "\t\u00a0", std::nullopt},
      {"empty", "", kNameRule},
      {"spaces only", "   ", kNameRule},
      {"Unicode white space only", "\u2003\u205f\n", kNameRule},
      {"zero-width space is not white space", "\u200b", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(msg(check_name(c.input)), msg(c.expected)) << c.what;
}

TEST(StaffLoginRule, TrimmedLowerCasedLatinDigitsDotHyphenUnderscore) {
  // Has its own struct because normalize_login answers with the login to send instead of a
  // message.
  struct LoginCase {
    std::string what;
    std::string input;
    std::optional<std::string> sent;  // none: refused
  };
  // The alphabet is checked after lower-casing, as the last two rows prove. U+0130 becomes i
  // followed by the combining dot U+0307, which is not allowed, while the Kelvin sign becomes a
  // plain k and passes. The Cyrillic row ends in a letter that only looks like a Latin a.
  const std::vector<LoginCase> cases = {
      {"capitals, a dot and spaces around", "  Ali.Valiyev ", "ali.valiyev"},
      {"two characters", "ab", std::nullopt},
      {"three characters", "abc", "abc"},
      {"40 characters", repeat("a", 40), repeat("a", 40)},
      {"41 characters", repeat("a", 41), std::nullopt},
      {"40 after trimming", "  " + repeat("b", 40) + "  ", repeat("b", 40)},
      {"underscore inside", "kassir_1", "kassir_1"},
      {"hyphen inside", "kassir-2", "kassir-2"},
      {"starts with a digit", "1kassir", "1kassir"},
      {"starts with an underscore", "_kassir", std::nullopt},
      {"starts with a dot", ".kassir", std::nullopt},
      {"starts with a hyphen", "-kassir", std::nullopt},
      {"a Cyrillic letter", "kassirа", std::nullopt},
      {"a space inside", "kas sir", std::nullopt},
      {"an at sign", "kassir@tavrena", std::nullopt},
      {"empty", "", std::nullopt},
      {"dotted capital I lower-cases to two characters", "\u0130brohim", std::nullopt},
      {"Kelvin sign lower-cases to a Latin k", "\u212Aassir", "kassir"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_login(c.input), c.sent) << c.what;
}

TEST(StaffPasswordRule, MessagesInTheirOrder) {
  struct PasswordCase {
    std::string what;
    std::string password;
    std::string login;
    std::optional<std::string_view> expected;
  };
  const std::string emoji = "\U0001F600";  // two UTF-16 units
  // Length is measured in UTF-16 units: five emoji make 5 x 2 = 10 and get past the lower limit to
  // the letter rule, four and a letter make 9, and 63 with two more make 126 + 2 = 128, the last
  // length allowed. Only then come the letter and digit rule and the login test. An empty login
  // has to be skipped because an empty string is found in every password. The password itself is
  // not trimmed: "  parol1   " has 11 units but would have 6 without its spaces.
  const std::vector<PasswordCase> cases = {
      {"good", "kuchli1parol", "kassir", std::nullopt},
      {"empty", "", "kassir", kPasswordTooShort},
      {"nine characters", "abcdefgh1", "", kPasswordTooShort},
      {"ten characters", "abcdefghi1", "", std::nullopt},
      {"128 characters", repeat("a", 127) + "1", "", std::nullopt},
      {"129 characters", repeat("a", 128) + "1", "", kPasswordTooLong},
      {"five characters past the BMP count ten units", repeat(emoji, 5), "", kPasswordNeedsLetterAndDigit},
      {"four such characters and one letter count nine", repeat(emoji, 4) + "a", "", kPasswordTooShort},
      {"63 such characters and two more count 128", repeat(emoji, 63) + "a1", "", std::nullopt},
      {"64 such characters and two more count 130", repeat(emoji, 64) + "a1", "", kPasswordTooLong},
      {"ten Latin letters, no digit", "abcdefghij", "", kPasswordNeedsLetterAndDigit},
      {"ten digits, no letter", "0123456789", "", kPasswordNeedsLetterAndDigit},
      {"Cyrillic letters do not count", "пароль12345", "", kPasswordNeedsLetterAndDigit},
      {"Arabic-Indic digits do not count", "abcdefghi\u0661", "", kPasswordNeedsLetterAndDigit},
      {"holds the login in capitals", "xxKASSIRxx9", "kassir", kPasswordHoldsLogin},
      {"holds the login given in capitals and spaces", "xxkassirxx9", "  KASSIR ", kPasswordHoldsLogin},
      {"empty login skips the login test", "kassir12345", "", std::nullopt},
      {"white-space login skips the login test", "kassir12345", "  ", std::nullopt},
      {"too short wins over holding the login", "kassir1", "kassir", kPasswordTooShort},
      {"letter rule wins over holding the login", "12345678901", "123", kPasswordNeedsLetterAndDigit},
      {"spaces are part of the password", "  parol1   ", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(msg(check_password(c.password, c.login)), msg(c.expected)) << c.what;
}

TEST(PhoneRules, StaffPhoneUpToFortyRestaurantPhoneOneToForty) {
  struct PhoneCase {
    std::string what;
    std::string input;
    std::optional<std::string_view> staff;
    std::optional<std::string_view> restaurant;
  };
  // Each input is put to both rules, which share the limit of 40 characters after trimming and
  // part only on blank input: a staff phone is optional, a restaurant's is required. Neither looks
  // at the characters themselves, so words pass as well as digits.
  const std::vector<PhoneCase> cases = {
      {"a number", "+998 90 123 45 67", std::nullopt, std::nullopt},
      {"empty", "", std::nullopt, kRestaurantPhoneRule},
      {"spaces only", "   ", std::nullopt, kRestaurantPhoneRule},
      {"40 characters of more than 40 bytes", repeat("ф", 40), std::nullopt, std::nullopt},
      {"41 characters", repeat("1", 41), kStaffPhoneRule, kRestaurantPhoneRule},
      {"40 inside spaces", "  " + repeat("7", 40) + " ", std::nullopt, std::nullopt},
      {"any characters", "qo'ng'iroq qiling", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(msg(check_staff_phone(c.input)), msg(c.staff)) << c.what;
    EXPECT_EQ(msg(check_restaurant_phone(c.input)), msg(c.restaurant)) << c.what;
  }
}

TEST(TextMeasures, FullLowerCaseAndUtf16Length) {
  EXPECT_EQ(lower_full("ALI"), "ali");
  EXPECT_EQ(lower_full("ДИЛНОЗА"), "дилноза");
  EXPECT_EQ(lower_full("\u0130"), "i\u0307") << "the full mapping, not a locale's";
  // The same capital maps to two different letters here, so lower-casing has to see the whole
  // word; converting one character at a time would miss the final form.
  EXPECT_EQ(lower_full("ΣΑΣ"), "σας") << "final sigma by context";
  EXPECT_EQ(utf16_length("abc"), 3u);
  EXPECT_EQ(utf16_length("жж"), 2u);
  EXPECT_EQ(utf16_length("\U0001F600"), 2u);
}

TEST(TextMeasures, TrimmingRemovesExactlyTheUnicodeWhiteSpace) {
  // Walks the whole code space, so a character wrongly added to the trimming set is caught just as
  // a forgotten one is.
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are not characters on their own and cannot occur in valid UTF-8, so trimming has
    // no answer to give for them.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // u_isUWhiteSpace tests the White_Space property and so includes no-break spaces, which
    // u_isWhitespace leaves out. The check is fatal to stop at the first mismatch instead of
    // reporting up to a million, and prints that code point in hexadecimal.
    ASSERT_EQ(text::is_unicode_space(static_cast<char32_t>(c)), u_isUWhiteSpace(c) != 0) << std::hex << c;
  }
}

}  // namespace
}  // namespace tavrena
