// The restaurant's state: whether it is switched on, open and taking orders.
//   GET   /api/restaurant/state   → {"state"}
//   PATCH /api/restaurant/state   {"openState": "OPEN" | "PAUSED" | "CLOSED"} → {"state"}
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "double_core.hpp"

namespace tavrena::testing {

class RestaurantRoutes {
 public:
  explicit RestaurantRoutes(RouteTable& routes);

  // The state record (the 13 keys of the panel state; written as given, so a test may leave keys
  // out or add others). Its ETag changes with every change.
  void set_state(Json state);
  void patch_state(const Json& changes);  // merges the keys given
  Json state() const;
  std::string state_etag() const;  // the ETag the next GET answers with

  // Called after every open-state change through the API, with who made it.
  void on_open_state(std::function<void(const Account&, const std::string&)> hook);
  std::string id() const;  // the state's "restaurantId", or empty

  // Whether the account works for this restaurant.
  bool serves(const Account& account) const;

 private:
  Answer get(const Call& call) const;
  Answer patch(const Call& call);

  mutable std::mutex mu_;
  Json state_ = Json::object();
  std::function<void(const Account&, const std::string&)> on_open_state_;
};

}  // namespace tavrena::testing
