// The administration's routes: each turns the call into the administration's request and its
// reply into the answer. Only a manager keeps the staff accounts.
#include "admin_routes.hpp"
#include "double_core.hpp"
#include "restaurant_routes.hpp"

namespace tavrena::testing {

Administration::Administration(RouteTable& routes, Sessions& sessions, Restaurant& restaurant) : sessions_(sessions) {
  restaurant.on_open_state(
      [this](const Account& user, const std::string& open_state) { state_changed(user, open_state); });

  using Body = std::function<AdminReply(const AdminRequest&, const std::vector<std::string>&)>;
  auto on = [&](const char* method, const char* pattern, bool manager_only, Body body) {
    routes.add(method, pattern, Access::Staff, [&restaurant, manager_only, body](const Call& call) {
      AdminRequest request{call.method, call.path,  call.param("limit"), call.param("before"),
                           call.body,   *call.user, restaurant.id()};
      if (manager_only && call.user->restaurant_role.value_or("MANAGER") != "MANAGER") {
        return error_answer(403, "Bu amal uchun ruxsat yo'q.");
      }
      auto reply = body(request, call.ids);
      return json_answer(reply.status, reply.body);
    });
  };
  auto profile = [this](const AdminRequest& r, const std::vector<std::string>& ids) {
    if (ids[0] != r.restaurant_id) return AdminReply{404, Json{{"error", "Topilmadi."}}};
    return profile_route(r);
  };
  on("GET", "/api/admin/restaurants/{id}", false, profile);
  on("PATCH", "/api/admin/restaurants/{id}", false, profile);
  on("GET", "/api/restaurant/delivery-tariff", false, [this](auto&, auto&) {
    std::lock_guard lock(mu_);
    return AdminReply{200, tariff_};
  });
  on("GET", "/api/restaurant/audit", false, [this](auto& r, auto&) { return audit_route(r); });
  on("GET", "/api/restaurant/staff", true, [this](auto& r, auto&) { return staff_list(r); });
  on("POST", "/api/restaurant/staff", true, [this](auto& r, auto&) { return staff_create(r); });
  on("PATCH", "/api/restaurant/staff/{id}", true, [this](auto& r, auto& ids) { return staff_update(r, ids[0]); });
}

}  // namespace tavrena::testing
