// The rules on what a manager types for the restaurant and its staff accounts: names,
// logins, passwords and phones. Texts are trimmed of Unicode white space before they are
// measured; lengths count characters (code points), the password alone UTF-16 units. Each
// check answers the message of the first rule broken, or nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrena {

inline constexpr std::string_view kNameRule = "Ism 1–120 belgi bo'lsin.";
inline constexpr std::string_view kLoginRule = "Login 3–40 belgi: lotin harflari, raqamlar, nuqta, chiziqcha.";
inline constexpr std::string_view kStaffPhoneRule = "Telefon 40 belgidan oshmasin.";
inline constexpr std::string_view kRestaurantPhoneRule = "Telefon 1–40 belgi bo'lsin.";
inline constexpr std::string_view kUnknownState = "Noma'lum holat.";
inline constexpr std::string_view kNothingToChange = "O'zgartirish uchun hech narsa yuborilmadi.";
inline constexpr std::string_view kPasswordTooShort = "Parol kamida 10 belgidan iborat bo'lsin.";
inline constexpr std::string_view kPasswordTooLong = "Parol 128 belgidan oshmasin.";
inline constexpr std::string_view kPasswordNeedsLetterAndDigit = "Parolda kamida bitta harf va bitta raqam bo'lsin.";
inline constexpr std::string_view kPasswordHoldsLogin = "Parol loginni o'z ichiga olmasin.";

inline constexpr std::size_t kNameLimit = 120;
inline constexpr std::size_t kPhoneLimit = 40;
inline constexpr std::size_t kLoginMin = 3;
inline constexpr std::size_t kLoginMax = 40;
inline constexpr std::size_t kPasswordMin = 10;
inline constexpr std::size_t kPasswordMax = 128;

// The full Unicode lower-case mapping (not the locale's; "İ" becomes "i̇", two characters).
std::string lower_full(std::string_view text);
// Length in UTF-16 code units (a character outside the Basic Multilingual Plane counts two).
std::size_t utf16_length(std::string_view text);

// A person's name: 1 to 120 characters after trimming.
std::optional<std::string_view> check_name(std::string_view full_name);
// The login as it is sent (trimmed, lower-cased), or nothing when it breaks the login rule.
std::optional<std::string> normalize_login(std::string_view login);
// A staff phone: at most 40 characters after trimming; an empty one passes.
std::optional<std::string_view> check_staff_phone(std::string_view phone);
// The restaurant's phone: 1 to 40 characters after trimming.
std::optional<std::string_view> check_restaurant_phone(std::string_view phone);
// The password rule, against the account's login (trimmed and lower-cased here; an empty
// login skips the login test). The password itself is never trimmed or changed.
std::optional<std::string_view> check_password(std::string_view password, std::string_view login);

}  // namespace tavrena
