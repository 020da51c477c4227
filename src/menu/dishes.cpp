/*
 * Carries out the dish commands. Each operation reads the restaurant from the session first, so
 * without one it fails before its input is looked at; then it checks the input, settles the path
 * and makes one client call. The first failed check ends the operation and its error is returned
 * unchanged, so the order of the checks decides which message comes back. Reading and writing the
 * records rests on the field tables of `FoodInput` and `FoodPatch`, and the body builders then
 * trim the texts.
 */
#include "menu/dishes.hpp"

#include "auth/session.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"
#include "http/api_client.hpp"
#include "menu/checks.hpp"
#include "menu/images.hpp"

namespace tavrena::menu {

namespace {

// The checks a new dish and a change share, for the fields given.
std::optional<ApiError> check_name(const std::string& name) {
  return check_text_field(name, kFoodNameMax, true, kFoodNameLabel);
}
std::optional<ApiError> check_description(const std::string& description) {
  return check_text_field(description, kFoodDescriptionMax, false, kFoodDescriptionLabel);
}

}  // namespace

// Tests whether members are present, not their values: `is_active` set to false or a `category_id`
// holding null is still a change.
bool FoodPatch::empty() const {
  return !name && !description && !price && !preparation_time_minutes && !food_category_id && !category_id && !image &&
         !is_active && !is_available;
}

std::optional<FoodInput> read_food_input(const nlohmann::json& value) { return records::read_record<FoodInput>(value); }

std::optional<FoodPatch> read_food_patch(const nlohmann::json& value) { return records::read_record<FoodPatch>(value); }

// The platform keeps names and descriptions without the spaces around them.
nlohmann::json create_body(const FoodInput& in) {
  auto body = records::write_record(in);
  body["name"] = text::trim(in.name);
  body["description"] = text::trim(in.description);
  return body;
}

nlohmann::json patch_body(const FoodPatch& p) {
  auto body = records::write_record(p);
  // Indexing a missing member would create it, so an absent name has to skip the assignment or it
  // would become part of the change.
  if (p.name) body["name"] = text::trim(*p.name);
  if (p.description) body["description"] = text::trim(*p.description);
  return body;
}

Result<MenuLoad> load_menu(ApiClient& api, const SessionSlot& session) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  auto path = menu_path(*restaurant);
  if (!path) return path.error();
  auto fetched = api.get_json<MenuLoad>(*path, read_menu_response);
  if (!fetched) return fetched.error();
  return std::move(fetched->value);
}

Result<MenuFood> create_food(ApiClient& api, const SessionSlot& session, const FoodInput& in) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  if (auto bad = check_name(in.name)) return *bad;
  if (auto bad = check_description(in.description)) return *bad;
  if (auto bad = check_price(in.price)) return *bad;
  if (auto bad = check_preparation_time(in.preparation_time_minutes)) return *bad;
  // A category that is not a valid id gets the message asking to pick one, where `update_food`
  // answers with the error of `check_id`.
  if (!is_valid_id(in.food_category_id)) return invalid_input(kPickCategoryMessage);
  if (in.category_id) {
    if (auto bad = check_id(*in.category_id)) return *bad;
  }
  if (in.image) {
    if (auto bad = check_image_ref(*in.image)) return *bad;
  }
  const auto body = create_body(in);
  auto path = menu_path(*restaurant);
  if (!path) return path.error();
  return api.send_json<MenuFood>("POST", *path, RequestBody::json(body), read_food_response);
}

Result<MenuFood> update_food(ApiClient& api, const SessionSlot& session, std::string_view food_id, const FoodPatch& p) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  if (p.empty()) return invalid_input(kNoChangeMessage);
  if (p.name) {
    if (auto bad = check_name(*p.name)) return *bad;
  }
  if (p.description) {
    if (auto bad = check_description(*p.description)) return *bad;
  }
  if (p.price) {
    if (auto bad = check_price(*p.price)) return *bad;
  }
  if (p.preparation_time_minutes) {
    if (auto bad = check_preparation_time(*p.preparation_time_minutes)) return *bad;
  }
  if (p.food_category_id) {
    if (auto bad = check_id(*p.food_category_id)) return *bad;
  }
  // The outer optional says the section was given, the inner one holds its id. Null inside means
  // leaving the section, so there is no id to check.
  if (p.category_id && *p.category_id) {
    if (auto bad = check_id(**p.category_id)) return *bad;
  }
  if (p.image) {
    if (auto bad = check_image_ref(*p.image)) return *bad;
  }
  const auto body = patch_body(p);
  // The dish id is checked here, after the fields, so a bad price is reported before a bad id;
  // nothing has been sent yet.
  auto path = food_path(*restaurant, food_id);
  if (!path) return path.error();
  return api.send_json<MenuFood>("PATCH", *path, RequestBody::json(body), read_food_response);
}

Result<DeleteResult> delete_food(ApiClient& api, const SessionSlot& session, std::string_view food_id) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  auto path = food_path(*restaurant, food_id);
  if (!path) return path.error();
  // A 204 says the dish is gone as well as a result record does.
  return api.send_json<DeleteResult>("DELETE", *path, RequestBody::none(), read_delete_result, DeleteResult{});
}

Result<std::vector<MenuFood>> set_food_availability(ApiClient& api, const SessionSlot& session,
                                                    const std::vector<std::string>& food_ids, bool available) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  // Counts the list as given, duplicates included: 1 to 200 ids pass, 0 and 201 are refused.
  if (food_ids.empty() || food_ids.size() > kAvailabilityMax) return invalid_input(kAvailabilityCountMessage);
  for (const auto& id : food_ids) {
    // One bad id refuses the whole list, so no part of it is switched.
    if (auto bad = check_id(id)) return *bad;
  }
  nlohmann::json body;
  body["foodIds"] = food_ids;
  body["isAvailable"] = available;
  // The path carries no restaurant, so the one read above serves only to require a session that
  // has it.
  return api.send_json<std::vector<MenuFood>>("PATCH", "/api/restaurant/menu", RequestBody::json(body),
                                              read_foods_response);
}

}  // namespace tavrena::menu
