/*
 * Carries out the add-on requests of a dish. Each function takes the restaurant from the session,
 * builds a path from checked identifiers and sends one request, returning the first failure before
 * anything goes out. The platform's answer is turned into a record by the reader passed along with
 * the request, and nothing is kept here between calls.
 */
#include "addons/editor.hpp"

#include "addons/check.hpp"
#include "auth/session.hpp"
#include "http/api_client.hpp"

namespace tavrena::addons {

namespace {
const std::string kRestaurants = "/api/admin/restaurants/";
}  // namespace

// Both identifiers are checked before they are joined into the path, so a bad one yields an error
// and no path.
Result<std::string> modifiers_path(std::string_view restaurant_id, std::string_view food_id) {
  if (auto bad = check_id(restaurant_id)) return *bad;
  if (auto bad = check_id(food_id)) return *bad;
  return kRestaurants + std::string(restaurant_id) + "/menu/" + std::string(food_id) + "/modifiers";
}

Result<AddOnEditor> load_addons(ApiClient& api, const SessionSlot& session, std::string_view food_id) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  auto path = modifiers_path(*restaurant, food_id);
  if (!path) return path.error();
  auto fetched = api.get_json<AddOnEditor>(*path, read_editor);
  if (!fetched) return fetched.error();
  return std::move(fetched->value);
}

Result<AddOnEditor> save_addons(ApiClient& api, const SessionSlot& session, std::string_view food_id,
                                const AddOnConfig& config, std::int64_t base_version, bool submit) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  auto normalised = check_config(config, submit);
  if (!normalised) return normalised.error();
  // Built from the normalised copy, not from `config`, so the tidied texts and the derived minimum
  // are what is sent.
  const auto body = save_body(*normalised, base_version, submit);
  auto path = modifiers_path(*restaurant, food_id);
  if (!path) return path.error();
  return api.send_json<AddOnEditor>("PUT", *path, body, read_editor);
}

Result<AddOnEditor> withdraw_addons(ApiClient& api, const SessionSlot& session, std::string_view food_id) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  auto path = modifiers_path(*restaurant, food_id);
  if (!path) return path.error();
  // The request carries no body, and the answer is again the whole editor state.
  return api.send_json<AddOnEditor>("DELETE", *path, std::nullopt, read_editor);
}

Result<OptionAvailability> set_option_availability(ApiClient& api, const SessionSlot& session,
                                                   std::string_view option_id, bool available) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  nlohmann::json body;
  body["isAvailable"] = available;
  // The path names the option without its dish, so modifiers_path is not used and the restaurant
  // has to be checked here.
  if (auto bad = check_id(*restaurant)) return *bad;
  if (auto bad = check_id(option_id)) return *bad;
  const std::string path = kRestaurants + *restaurant + "/modifier-options/" + std::string(option_id);
  return api.send_json<OptionAvailability>("PATCH", path, body, read_option_answer);
}

}  // namespace tavrena::addons
