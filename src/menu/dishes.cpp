#include "menu/dishes.hpp"

#include "auth/session.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"
#include "http/api_client.hpp"
#include "menu/checks.hpp"
#include "menu/images.hpp"

namespace tavrena::menu {

namespace {

using strict_json::ObjectReader;

template <class T>
nlohmann::json or_null(const std::optional<T>& v) {
  return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

// The checks a new dish and a change share, for the fields given.
std::optional<ApiError> check_name(const std::string& name) {
  return check_text_field(name, kFoodNameMax, true, kFoodNameLabel);
}
std::optional<ApiError> check_description(const std::string& description) {
  return check_text_field(description, kFoodDescriptionMax, false, kFoodDescriptionLabel);
}

}  // namespace

bool FoodPatch::empty() const {
  return !name && !description && !price && !preparation_time_minutes && !food_category_id && !category_id && !image &&
         !is_active && !is_available;
}

std::optional<FoodInput> read_food_input(const nlohmann::json& value) {
  ObjectReader r(value);
  FoodInput in;
  in.name = r.text("name");
  in.description = r.text_or("description", "");
  in.price = r.integer("price");
  in.preparation_time_minutes = r.integer("preparationTimeMinutes");
  in.food_category_id = r.text("foodCategoryId");
  in.category_id = r.opt_text("categoryId");
  in.image = r.opt_text("image");
  in.is_active = r.opt_boolean("isActive");
  in.is_available = r.opt_boolean("isAvailable");
  if (!r.ok()) return std::nullopt;
  return in;
}

std::optional<FoodPatch> read_food_patch(const nlohmann::json& value) {
  ObjectReader r(value);
  FoodPatch p;
  p.name = r.opt_text("name");
  p.description = r.opt_text("description");
  p.price = r.opt_integer("price");
  p.preparation_time_minutes = r.opt_integer("preparationTimeMinutes");
  p.food_category_id = r.opt_text("foodCategoryId");
  p.category_id = r.text_or_null("categoryId");
  p.image = r.opt_text("image");
  p.is_active = r.opt_boolean("isActive");
  p.is_available = r.opt_boolean("isAvailable");
  if (!r.ok()) return std::nullopt;
  return p;
}

nlohmann::json create_body(const FoodInput& in) {
  nlohmann::json body;
  body["name"] = text::trim(in.name);
  body["description"] = text::trim(in.description);
  body["price"] = in.price;
  body["preparationTimeMinutes"] = in.preparation_time_minutes;
  body["foodCategoryId"] = in.food_category_id;
  body["categoryId"] = or_null(in.category_id);
  body["image"] = or_null(in.image);
  body["isActive"] = or_null(in.is_active);
  body["isAvailable"] = or_null(in.is_available);
  return body;
}

nlohmann::json patch_body(const FoodPatch& p) {
  nlohmann::json body = nlohmann::json::object();
  if (p.name) body["name"] = text::trim(*p.name);
  if (p.description) body["description"] = text::trim(*p.description);
  if (p.price) body["price"] = *p.price;
  if (p.preparation_time_minutes) body["preparationTimeMinutes"] = *p.preparation_time_minutes;
  if (p.food_category_id) body["foodCategoryId"] = *p.food_category_id;
  if (p.category_id) body["categoryId"] = or_null(*p.category_id);
  if (p.image) body["image"] = *p.image;
  if (p.is_active) body["isActive"] = *p.is_active;
  if (p.is_available) body["isAvailable"] = *p.is_available;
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
  if (p.category_id && *p.category_id) {
    if (auto bad = check_id(**p.category_id)) return *bad;
  }
  if (p.image) {
    if (auto bad = check_image_ref(*p.image)) return *bad;
  }
  const auto body = patch_body(p);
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
  if (food_ids.empty() || food_ids.size() > kAvailabilityMax) return invalid_input(kAvailabilityCountMessage);
  for (const auto& id : food_ids) {
    if (auto bad = check_id(id)) return *bad;
  }
  nlohmann::json body;
  body["foodIds"] = food_ids;
  body["isAvailable"] = available;
  return api.send_json<std::vector<MenuFood>>("PATCH", "/api/restaurant/menu", RequestBody::json(body),
                                              read_foods_response);
}

}  // namespace tavrena::menu
