// The dishes of the signed-in restaurant: the whole menu, a new dish, a change of some of its
// fields, its deletion, and the in-stock switch of many dishes at once. Every operation takes
// the session first and checks all its input before it sends anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

#include "auth/session_slot.hpp"
#include "base/errors.hpp"
#include "menu/records.hpp"

namespace tavrena {
class ApiClient;
}

namespace tavrena::menu {

inline constexpr std::size_t kAvailabilityMax = 200;
inline constexpr std::string_view kAvailabilityCountMessage = "1 tadan 200 tagacha taom tanlang.";

// The new dish as the editor sends it.
struct FoodInput {
  std::string name;
  std::string description;
  std::int64_t price = 0;
  std::int64_t preparation_time_minutes = 0;
  std::string food_category_id;
  std::optional<std::string> category_id;
  std::optional<std::string> image;
  std::optional<bool> is_active;
  std::optional<bool> is_available;
  static constexpr auto fields() {
    using R = FoodInput;
    using records::field, records::required;
    return std::tuple{required("name", &R::name),
                      field("description", &R::description),
                      required("price", &R::price),
                      required("preparationTimeMinutes", &R::preparation_time_minutes),
                      required("foodCategoryId", &R::food_category_id),
                      field("categoryId", &R::category_id),
                      field("image", &R::image),
                      field("isActive", &R::is_active),
                      field("isAvailable", &R::is_available)};
  }
};

// The fields to change. Null and absent are one state, except for the section, where null
// takes the dish out of its section.
struct FoodPatch {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::int64_t> price;
  std::optional<std::int64_t> preparation_time_minutes;
  std::optional<std::string> food_category_id;
  std::optional<std::optional<std::string>> category_id;
  std::optional<std::string> image;
  std::optional<bool> is_active;
  std::optional<bool> is_available;
  bool empty() const;
  static constexpr auto fields() {
    using R = FoodPatch;
    using records::omitted_when_absent;
    return std::tuple{omitted_when_absent("name", &R::name),
                      omitted_when_absent("description", &R::description),
                      omitted_when_absent("price", &R::price),
                      omitted_when_absent("preparationTimeMinutes", &R::preparation_time_minutes),
                      omitted_when_absent("foodCategoryId", &R::food_category_id),
                      records::nullable("categoryId", &R::category_id),
                      omitted_when_absent("image", &R::image),
                      omitted_when_absent("isActive", &R::is_active),
                      omitted_when_absent("isAvailable", &R::is_available)};
  }
};

// The editor's records from a command's argument; nothing when it does not read (a required
// member missing, a member of the wrong type, a fraction in a whole number).
std::optional<FoodInput> read_food_input(const nlohmann::json& value);
std::optional<FoodPatch> read_food_patch(const nlohmann::json& value);

// Request bodies: all nine members of a new dish; only the given members of a change. Names
// and descriptions go out trimmed of Unicode white space.
nlohmann::json create_body(const FoodInput& input);
nlohmann::json patch_body(const FoodPatch& patch);

Result<MenuLoad> load_menu(ApiClient& api, const SessionSlot& session);
Result<MenuFood> create_food(ApiClient& api, const SessionSlot& session, const FoodInput& input);
Result<MenuFood> update_food(ApiClient& api, const SessionSlot& session, std::string_view food_id,
                             const FoodPatch& patch);
Result<DeleteResult> delete_food(ApiClient& api, const SessionSlot& session, std::string_view food_id);
Result<std::vector<MenuFood>> set_food_availability(ApiClient& api, const SessionSlot& session,
                                                    const std::vector<std::string>& food_ids, bool available);

}  // namespace tavrena::menu
