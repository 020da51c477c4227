// The administration's routes, straight on the call and its answer. Only a manager keeps the
// staff accounts.
#include "admin_routes.hpp"
#include "double_core.hpp"
#include "restaurant_routes.hpp"

namespace tavrena::testing {

// The stored handlers and the open-state callback keep `this` and a reference to `restaurant`, so
// both objects must outlive whatever calls them.
AdminRoutes::AdminRoutes(RouteTable& routes, SessionRoutes& sessions, RestaurantRoutes& restaurant)
    : sessions_(sessions) {
  restaurant.on_open_state(
      [this](const Account& user, const std::string& open_state) { state_changed(user, open_state); });

  // Every route serves the restaurant the double holds; a manager-only one refuses staff.
  using Body = std::function<Answer(const Call&, const std::string& restaurant_id)>;
  // `manager_only` and `body` are captured by copy because they are gone once `on` returns, while
  // the stored handler runs later.
  auto on = [&](const char* method, const char* pattern, bool manager_only, Body body) {
    routes.add(method, pattern, Access::Staff, [&restaurant, manager_only, body](const Call& call) {
      // Read on each call rather than once here, so a restaurant record set after the routes still
      // gives the current id.
      const std::string restaurant_id = restaurant.id();
      // Checked before `body` runs, so refused staff cause no change. An account without a
      // restaurant_role counts as MANAGER; "STAFF" gets the 403.
      if (manager_only && call.user->restaurant_role.value_or("MANAGER") != "MANAGER") {
        return error_answer(403, "Bu amal uchun ruxsat yo'q.");
      }
      return body(call, restaurant_id);
    });
  };
  auto profile = [this](const Call& r, const std::string& restaurant_id) {
    // An id other than the held restaurant's ends in 404 without reaching profile_route().
    if (r.ids[0] != restaurant_id) return json_answer(404, Json{{"error", "Topilmadi."}});
    return profile_route(r);
  };
  on("GET", "/api/admin/restaurants/{id}", false, profile);
  on("PATCH", "/api/admin/restaurants/{id}", false, profile);
  on("GET", "/api/restaurant/delivery-tariff", false, [this](const Call&, const std::string&) {
    // Held until the answer is built, so a writer that takes mu_ can't change tariff_ halfway.
    std::lock_guard lock(mu_);
    return json_answer(200, tariff_);
  });
  on("GET", "/api/restaurant/audit", false, [this](const Call& r, const std::string&) { return audit_route(r); });
  on("GET", "/api/restaurant/staff", true, [this](const Call& r, const std::string& id) { return staff_list(r, id); });
  on("POST", "/api/restaurant/staff", true,
     [this](const Call& r, const std::string& id) { return staff_create(r, id); });
  on("PATCH", "/api/restaurant/staff/{id}", true,
     [this](const Call& r, const std::string& id) { return staff_update(r, id, r.ids[0]); });
}

}  // namespace tavrena::testing
