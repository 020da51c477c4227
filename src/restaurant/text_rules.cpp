/*
 * Checks names, logins, passwords and phones as typed. Most checks trim, measure and return a
 * fixed message; normalize_login instead returns the cleaned login, and check_password lower-cases
 * copies through the same lower_full, so both sides of its login test are folded alike.
 */
#include "restaurant/text_rules.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "base/text.hpp"

namespace tavrena {

namespace {

// Text that cannot be counted as characters is measured in bytes, so the limits still apply to it.
std::size_t chars(std::string_view s) { return text::count_chars(s).value_or(s.size()); }

bool login_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_'; }
bool login_start(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string lower_full(std::string_view text) {
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  // The root locale keeps the result independent of the machine's language: "I" becomes "i" even
  // on a Turkish system.
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::size_t utf16_length(std::string_view text) {
  auto cps = text::decode_utf8(text);
  if (!cps) return text.size();
  std::size_t n = 0;
  // U+1F600 counts two, so "abcdefg1" plus that one character is 10 units and reaches
  // kPasswordMin.
  for (char32_t c : *cps) n += c > 0xFFFF ? 2 : 1;
  return n;
}

std::optional<std::string_view> check_name(std::string_view full_name) {
  const auto n = chars(text::trim(full_name));
  if (n == 0 || n > kNameLimit) return kNameRule;
  return std::nullopt;
}

std::optional<std::string> normalize_login(std::string_view login) {
  std::string lowered = lower_full(text::trim(login));
  // Past the character test every character is one byte, so bytes count characters.
  if (!std::all_of(lowered.begin(), lowered.end(), login_char)) return std::nullopt;
  // An empty login passes the character test above, so the size test must come before front().
  if (lowered.size() < kLoginMin || lowered.size() > kLoginMax || !login_start(lowered.front())) return std::nullopt;
  return lowered;
}

std::optional<std::string_view> check_staff_phone(std::string_view phone) {
  if (chars(text::trim(phone)) > kPhoneLimit) return kStaffPhoneRule;
  return std::nullopt;
}

std::optional<std::string_view> check_restaurant_phone(std::string_view phone) {
  const auto n = chars(text::trim(phone));
  if (n == 0 || n > kPhoneLimit) return kRestaurantPhoneRule;
  return std::nullopt;
}

std::optional<std::string_view> check_password(std::string_view password, std::string_view login) {
  const auto units = utf16_length(password);
  if (units < kPasswordMin) return kPasswordTooShort;
  if (units > kPasswordMax) return kPasswordTooLong;
  // ASCII letters alone count: ten digits with Cyrillic letters still break this rule.
  const bool letter = std::any_of(password.begin(), password.end(),
                                  [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
  const bool digit = std::any_of(password.begin(), password.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!letter || !digit) return kPasswordNeedsLetterAndDigit;
  const std::string lowered_login = lower_full(text::trim(login));
  // An empty login would be found in any password, hence the guard. Login " Ali " becomes "ali"
  // and refuses "xxALI12345".
  if (!lowered_login.empty() && lower_full(password).find(lowered_login) != std::string::npos) {
    return kPasswordHoldsLogin;
  }
  return std::nullopt;
}

}  // namespace tavrena
