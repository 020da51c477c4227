/*
 * Carries out the section commands as requests under the restaurant's categories path. Each takes
 * the restaurant from the session, checks its arguments and builds the path before sending, so a
 * failure on the way returns early and nothing goes out. Listing and creating read records from
 * the answer, while the other changes pass through send_change and report only success or an
 * error. No list is kept here, so a caller lists again to see the result.
 */
#include "menu/sections.hpp"

#include "auth/session.hpp"
#include "base/text.hpp"
#include "http/api_client.hpp"
#include "menu/checks.hpp"

namespace tavrena::menu {

namespace {

// Gets the name as typed; both callers trim it only after this check, when filling the body.
std::optional<ApiError> check_section_name(std::string_view name) {
  return check_text_field(name, kSectionNameMax, true, kSectionNameLabel);
}

// Any JSON answer, or none at all with 204, is the platform's yes.
Status<> send_change(ApiClient& api, std::string_view method, const std::string& path,
                     const std::optional<nlohmann::json>& body) {
  // The reader ignores its argument and never gives nullopt, so the shape of the answer cannot
  // fail a change. The last Done{} is the value for an answer without a body.
  auto answered = api.send_json<Done>(
      method, path, body ? RequestBody::json(*body) : RequestBody::none(),
      [](const nlohmann::json&) { return std::optional<Done>(Done{}); }, Done{});
  if (!answered) return answered.error();
  return Done{};
}

}  // namespace

Result<std::vector<MenuSection>> list_sections(ApiClient& api, const SessionSlot& session) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  auto path = categories_path(*restaurant);
  if (!path) return path.error();
  auto fetched = api.get_json<std::vector<MenuSection>>(*path, read_sections_response);
  if (!fetched) return fetched.error();
  return std::move(fetched->value);
}

Result<MenuSection> create_section(ApiClient& api, const SessionSlot& session, std::string_view name) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  if (auto bad = check_section_name(name)) return *bad;
  auto path = categories_path(*restaurant);
  if (!path) return path.error();
  nlohmann::json body;
  body["name"] = text::trim(name);
  return api.send_json<MenuSection>("POST", *path, RequestBody::json(body), read_section_response);
}

Status<> update_section(ApiClient& api, const SessionSlot& session, std::string_view section_id,
                        const std::optional<std::string>& name, std::optional<bool> is_active) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  if (auto bad = check_id(section_id)) return *bad;
  nlohmann::json body = nlohmann::json::object();
  // A given but empty name is not "no change": it still goes through the name check.
  if (name) {
    if (auto bad = check_section_name(*name)) return *bad;
    body["name"] = text::trim(*name);
  }
  // Tests presence, not value: hiding a section sends {"isActive":false}.
  if (is_active) body["isActive"] = *is_active;
  if (body.empty()) return invalid_input(kNoChangeMessage);
  auto path = categories_path(*restaurant);
  if (!path) return path.error();
  return send_change(api, "PATCH", *path + "/" + std::string(section_id), body);
}

Status<> delete_section(ApiClient& api, const SessionSlot& session, std::string_view section_id) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  if (auto bad = check_id(section_id)) return *bad;
  auto path = categories_path(*restaurant);
  if (!path) return path.error();
  // No body at all, which send_change turns into RequestBody::none().
  return send_change(api, "DELETE", *path + "/" + std::string(section_id), std::nullopt);
}

Status<> order_sections(ApiClient& api, const SessionSlot& session, const std::vector<std::string>& ids) {
  auto restaurant = session_restaurant_id(session);
  if (!restaurant) return restaurant.error();
  // One bad identifier refuses the whole order before anything is sent. An empty list passes and
  // goes out as {"ids":[]}.
  for (const auto& id : ids) {
    if (auto bad = check_id(id)) return *bad;
  }
  nlohmann::json body;
  body["ids"] = ids;
  auto path = categories_path(*restaurant);
  if (!path) return path.error();
  return send_change(api, "PUT", *path + "/order", body);
}

}  // namespace tavrena::menu
