// The checks a dish or section goes through before any request, and the request paths of the
// menu. Each check answers nothing when the value passes, else the `invalid` error to answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.hpp"

namespace tavrena::menu {

inline constexpr std::int64_t kPriceMin = 1;
inline constexpr std::int64_t kPriceMax = 100'000'000;
inline constexpr std::int64_t kPrepMin = 1;
inline constexpr std::int64_t kPrepMax = 240;
inline constexpr std::size_t kFoodNameMax = 120;
inline constexpr std::size_t kFoodDescriptionMax = 1000;
inline constexpr std::size_t kSectionNameMax = 60;
inline constexpr std::string_view kFoodNameLabel = "Taom nomi";
inline constexpr std::string_view kFoodDescriptionLabel = "Tavsif";
inline constexpr std::string_view kSectionNameLabel = "Bo'lim nomi";
inline constexpr std::string_view kPriceMessage = "Narx 1 dan 100 000 000 so'mgacha bo'lsin.";
inline constexpr std::string_view kPrepMessage = "Tayyorlash vaqti 1–240 daqiqa bo'lsin.";
inline constexpr std::string_view kPickCategoryMessage = "Kategoriyani tanlang.";
inline constexpr std::string_view kNoChangeMessage = "O'zgarish yo'q.";

// The text trimmed of Unicode white space must not be empty when required, and must have at
// most `max` characters: "{label} kiritilishi shart." or "{label} {max} belgidan oshmasin.".
std::optional<ApiError> check_text_field(std::string_view text, std::size_t max, bool required, std::string_view label);
std::optional<ApiError> check_price(std::int64_t price);
std::optional<ApiError> check_preparation_time(std::int64_t minutes);

// "/api/admin/restaurants/<restaurant>/menu".
Result<std::string> menu_path(std::string_view restaurant_id);
// The menu path, "/" and the dish; the dish is checked first, then the restaurant.
Result<std::string> food_path(std::string_view restaurant_id, std::string_view food_id);
// "/api/admin/restaurants/<restaurant>/categories".
Result<std::string> categories_path(std::string_view restaurant_id);

}  // namespace tavrena::menu
