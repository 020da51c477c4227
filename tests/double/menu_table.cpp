// The menu's routes, straight on the call and its answer.
// Routes under /api/admin/restaurants/{r} serve only the account's own restaurant.
#include "double_core.hpp"
#include "menu_routes.hpp"

namespace tavrena::testing {

MenuRoutes::MenuRoutes(RouteTable& routes) {
  // A route of the restaurant's own admin paths: the first id is the restaurant's.
  auto own = [&](const char* method, const std::string& tail, Handler handler) {
    routes.add(method, "/api/admin/restaurants/{id}" + tail, Access::Staff, [handler](const Call& call) {
      if (!call.user || !call.user->restaurant_id || call.ids.empty() || call.ids[0] != *call.user->restaurant_id) {
        return forbidden();
      }
      return handler(call);
    });
  };
  own("GET", "/menu", [this](const Call&) { return menu_get(); });
  own("POST", "/menu", [this](const Call& r) { return menu_create(r); });
  own("PATCH", "/menu/{id}", [this](const Call& r) { return food_patch(r.ids[1], r); });
  own("DELETE", "/menu/{id}", [this](const Call& r) { return food_delete(r.ids[1]); });
  own("GET", "/menu/{id}/modifiers", [this](const Call& r) { return addons_get(r.ids[1]); });
  own("PUT", "/menu/{id}/modifiers", [this](const Call& r) { return addons_put(r.ids[1], r); });
  own("DELETE", "/menu/{id}/modifiers", [this](const Call& r) { return addons_delete(r.ids[1]); });
  own("POST", "/media", [this](const Call& r) { return media_upload(r); });
  own("GET", "/categories", [this](const Call&) { return sections_get(); });
  own("POST", "/categories", [this](const Call& r) { return section_create(r); });
  own("PUT", "/categories/order", [this](const Call& r) { return sections_order(r); });
  own("PATCH", "/categories/{id}", [this](const Call& r) { return section_patch(r.ids[1], r); });
  own("DELETE", "/categories/{id}", [this](const Call& r) { return section_delete(r.ids[1]); });
  own("PATCH", "/modifier-options/{id}", [this](const Call& r) { return option_patch(r.ids[1], r); });

  routes.add("PATCH", "/api/restaurant/menu", Access::Staff, [this](const Call& call) { return availability(call); });
  // Photos are open to anyone, as the platform's media are.
  routes.add("GET", "/api/media/{id}", Access::Anyone,
             [this](const Call& call) { return media_get(call.ids[0], call.param("v") == "thumb"); });
}

}  // namespace tavrena::testing
