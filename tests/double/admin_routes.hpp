// The restaurant's administration on the double: its profile and phone, the delivery tariff,
// the audit journal, and the staff accounts, which are the double's own sign-in accounts.
//   GET   /api/admin/restaurants/{id}        → {"restaurant"}
//   PATCH /api/admin/restaurants/{id}        {"phone"} → {"restaurant"}
//   GET   /api/restaurant/delivery-tariff    → the tariff record
//   GET   /api/restaurant/audit?limit&before → {"entries", "nextCursor"}, newest first
//   GET   /api/restaurant/staff              → {"staff"}
//   POST  /api/restaurant/staff              {"fullName","login","password","phone"} → {"account"}
//   PATCH /api/restaurant/staff/{id}         {"fullName"?,"phone"?,"status"?,"password"?} → {"account"}
// Every change made through these routes, and every open-state change, is written to the
// journal. Only a manager may change the phone or keep the staff accounts.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform_double.hpp"

namespace tavrena::testing {

class RouteTable;
struct Call;
struct Answer;
class RestaurantRoutes;
class SessionRoutes;

class AdminRoutes {
 public:
  // Adds the routes to the table (admin_table.cpp). The staff accounts are the sign-in
  // accounts; every open-state change of the restaurant is written to the journal.
  AdminRoutes(RouteTable& routes, SessionRoutes& sessions, RestaurantRoutes& restaurant);

  void set_profile(Json profile);  // the platform's record, the chat identifier included
  Json profile() const;
  void set_tariff(Json tariff);
  // Adds a journal entry as the newest; "id" and "at" are filled in when missing.
  void add_entry(Json entry);
  std::vector<Json> entries() const;  // newest first

 private:
  struct Meta {
    std::string status = "ACTIVE";
    std::string created_at;
    std::optional<std::string> last_active_at;
    std::optional<std::string> kept_password;  // while switched off
  };

  // Each route on the admitted call; `restaurant_id` is that of the restaurant the double holds.
  Answer profile_route(const Call& r);
  Answer audit_route(const Call& r) const;
  Answer staff_list(const Call& r, const std::string& restaurant_id);
  Answer staff_create(const Call& r, const std::string& restaurant_id);
  Answer staff_update(const Call& r, const std::string& restaurant_id, const std::string& id);
  Json account_record(const Account& account, const Account& user);
  void add_entry_locked(Json entry);
  // The open state was changed by `user`.
  void state_changed(const Account& user, const std::string& open_state);

  SessionRoutes& sessions_;
  mutable std::mutex mu_;
  Json profile_ = Json::object();
  Json tariff_ = Json::object();
  std::vector<Json> entries_;  // oldest first
  std::uint64_t entry_seq_ = 0;
  std::map<std::string, Meta> meta_;  // by login
};

}  // namespace tavrena::testing
