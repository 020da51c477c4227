// The menu's routes: each turns the call into the menu's request and its reply into the answer.
// Routes under /api/admin/restaurants/{r} serve only the account's own restaurant.
#include "double_core.hpp"
#include "menu_routes.hpp"

namespace tavrena::testing {

namespace {

MenuRequest request_of(const Call& call) {
  MenuRequest request;
  request.method = call.method;
  request.path = call.path;
  for (const auto& [key, value] : call.params) {
    request.query += (request.query.empty() ? "" : "&") + key + "=" + value;
  }
  request.body = call.body;
  request.content_type = call.header("Content-Type").value_or("");
  if (call.user) {
    request.restaurant_id = call.user->restaurant_id;
    request.user_name = call.user->full_name;
  }
  return request;
}

Answer answer_of(MenuReply reply) {
  Answer answer;
  answer.status = reply.status;
  answer.body = std::move(reply.body);
  answer.content_type = std::move(reply.content_type);
  return answer;
}

}  // namespace

MenuPlatform::MenuPlatform(RouteTable& routes) {
  using Body = std::function<MenuReply(const MenuRequest&, const std::vector<std::string>&)>;
  // A route of the restaurant's own admin paths: the first id is the restaurant's.
  auto own = [&](const char* method, const std::string& tail, Body body) {
    routes.add(method, "/api/admin/restaurants/{id}" + tail, Access::Staff, [body](const Call& call) {
      auto request = request_of(call);
      if (!request.restaurant_id || call.ids.empty() || call.ids[0] != *request.restaurant_id) {
        return error_answer(403, "Bu amal uchun ruxsat yo'q.", "FORBIDDEN");
      }
      return answer_of(body(request, call.ids));
    });
  };
  own("GET", "/menu", [this](auto&, auto&) { return menu_get(); });
  own("POST", "/menu", [this](auto& r, auto&) { return menu_create(r); });
  own("PATCH", "/menu/{id}", [this](auto& r, auto& ids) { return food_patch(ids[1], r); });
  own("DELETE", "/menu/{id}", [this](auto&, auto& ids) { return food_delete(ids[1]); });
  own("GET", "/menu/{id}/modifiers", [this](auto&, auto& ids) { return addons_get(ids[1]); });
  own("PUT", "/menu/{id}/modifiers", [this](auto& r, auto& ids) { return addons_put(ids[1], r); });
  own("DELETE", "/menu/{id}/modifiers", [this](auto&, auto& ids) { return addons_delete(ids[1]); });
  own("POST", "/media", [this](auto& r, auto&) { return media_upload(r); });
  own("GET", "/categories", [this](auto&, auto&) { return sections_get(); });
  own("POST", "/categories", [this](auto& r, auto&) { return section_create(r); });
  own("PUT", "/categories/order", [this](auto& r, auto&) { return sections_order(r); });
  own("PATCH", "/categories/{id}", [this](auto& r, auto& ids) { return section_patch(ids[1], r); });
  own("DELETE", "/categories/{id}", [this](auto&, auto& ids) { return section_delete(ids[1]); });
  own("PATCH", "/modifier-options/{id}", [this](auto& r, auto& ids) { return option_patch(ids[1], r); });

  routes.add("PATCH", "/api/restaurant/menu", Access::Staff,
             [this](const Call& call) { return answer_of(availability(request_of(call))); });
  // Photos are open to anyone, as the platform's media are.
  routes.add("GET", "/api/media/{id}", Access::Anyone,
             [this](const Call& call) { return answer_of(media_get(call.ids[0], call.param("v") == "thumb")); });
}

}  // namespace tavrena::testing
