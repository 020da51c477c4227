/*
 * Turns menu input into either a pass, a ready path or an error, with no request sent here. Each
 * path function puts an id into the path only after `check_id` has passed it.
 */
#include "menu/checks.hpp"

#include "base/text.hpp"

namespace tavrena::menu {

namespace {
const std::string kRestaurants = "/api/admin/restaurants/";
}  // namespace

std::optional<ApiError> check_text_field(std::string_view text, std::size_t max, bool required,
                                         std::string_view label) {
  const std::string trimmed = text::trim(text);
  // Length is judged after trimming, so 120 characters between spaces still fit a maximum of 120.
  // When the characters cannot be counted, the byte length stands in, which is zero only for an
  // empty text.
  const std::size_t count = text::count_chars(trimmed).value_or(trimmed.size());
  if (required && count == 0) return invalid_input(std::string(label) + " kiritilishi shart.");
  if (count > max) return invalid_input(std::string(label) + " " + std::to_string(max) + " belgidan oshmasin.");
  return std::nullopt;
}

std::optional<ApiError> check_price(std::int64_t price) {
  // Both ends of the range pass: 1 and 100000000 are accepted, 0 is refused.
  if (price < kPriceMin || price > kPriceMax) return invalid_input(kPriceMessage);
  return std::nullopt;
}

std::optional<ApiError> check_preparation_time(std::int64_t minutes) {
  if (minutes < kPrepMin || minutes > kPrepMax) return invalid_input(kPrepMessage);
  return std::nullopt;
}

Result<std::string> menu_path(std::string_view restaurant_id) {
  if (auto bad = check_id(restaurant_id)) return *bad;
  return kRestaurants + std::string(restaurant_id) + "/menu";
}

Result<std::string> food_path(std::string_view restaurant_id, std::string_view food_id) {
  if (auto bad = check_id(food_id)) return *bad;
  auto menu = menu_path(restaurant_id);
  if (!menu) return menu.error();
  return *menu + "/" + std::string(food_id);
}

Result<std::string> categories_path(std::string_view restaurant_id) {
  if (auto bad = check_id(restaurant_id)) return *bad;
  return kRestaurants + std::string(restaurant_id) + "/categories";
}

}  // namespace tavrena::menu
