/*
 * Keeps one JSON record behind one mutex and offers it two ways: tests read and write it directly,
 * while staff requests read it or change its open state. Both sides share that record, so a test
 * sees what a request did and the reverse. The handlers registered at construction capture this,
 * so the object must stay at its address while the route table can call them.
 */
#include "restaurant_routes.hpp"

#include "http_text.hpp"

namespace tavrena::testing {

RestaurantRoutes::RestaurantRoutes(RouteTable& routes) {
  routes.add("GET", "/api/restaurant/state", Access::Staff, [this](const Call& c) { return get(c); });
  routes.add("PATCH", "/api/restaurant/state", Access::Staff, [this](const Call& c) { return patch(c); });
}

void RestaurantRoutes::set_state(Json state) {
  std::lock_guard lock(mu_);
  state_ = std::move(state);
}

// The merge is shallow: a nested object replaces the old one whole, and a null is stored rather
// than removing its key.
void RestaurantRoutes::patch_state(const Json& changes) {
  std::lock_guard lock(mu_);
  if (!state_.is_object()) state_ = Json::object();
  for (const auto& [key, value] : changes.items()) state_[key] = value;
}

Json RestaurantRoutes::state() const {
  std::lock_guard lock(mu_);
  return state_;
}

std::string RestaurantRoutes::state_etag() const {
  std::lock_guard lock(mu_);
  return etag_of(Json{{"state", state_}}.dump());
}

void RestaurantRoutes::on_open_state(std::function<void(const Account&, const std::string&)> hook) {
  std::lock_guard lock(mu_);
  on_open_state_ = std::move(hook);
}

std::string RestaurantRoutes::id() const {
  std::lock_guard lock(mu_);
  return text_of(state_, "restaurantId");
}

bool RestaurantRoutes::serves(const Account& account) const {
  if (account.role != "RESTAURANT_ADMIN" || !account.restaurant_id) return false;
  std::lock_guard lock(mu_);
  // A missing or non-string id matches every restaurant admin that has a restaurant id.
  auto id = state_.find("restaurantId");
  return id == state_.end() || !id->is_string() || *id == *account.restaurant_id;
}

Answer RestaurantRoutes::get(const Call&) const {
  std::lock_guard lock(mu_);
  return json_answer(200, Json{{"state", state_}});
}

Answer RestaurantRoutes::patch(const Call& call) {
  auto request = Json::parse(call.body, nullptr, false);
  if (request.is_discarded() || !request.is_object() || !request.contains("openState") ||
      !request["openState"].is_string()) {
    return bad_request("Noma'lum holat.");
  }
  const auto open_state = request["openState"].get<std::string>();
  if (open_state != "OPEN" && open_state != "PAUSED" && open_state != "CLOSED") {
    return bad_request("Noma'lum holat.");
  }
  Json changed;
  std::function<void(const Account&, const std::string&)> hook;
  {
    std::lock_guard lock(mu_);
    // Repeating the current value, such as OPEN over OPEN, keeps the old timestamp, but the hook
    // still runs.
    if (text_of(state_, "openState") != open_state) {
      state_["openState"] = open_state;
      state_["openStateChangedAt"] = rfc3339(Clock::now());
    }
    // OPEN with a status other than ACTIVE gives acceptingOrders false, yet availability
    // AVAILABLE.
    state_["acceptingOrders"] = open_state == "OPEN" && text_of(state_, "status") == "ACTIVE";
    state_["availability"] = open_state == "OPEN" ? "AVAILABLE" : open_state;
    changed = state_;
    hook = on_open_state_;
  }
  // Runs after the lock is released, so the hook can call state() or patch_state() without
  // deadlocking on the mutex. Its edits don't reach this answer, which uses the copy.
  if (hook && call.user) hook(*call.user, open_state);
  return json_answer(200, Json{{"state", changed}});
}

}  // namespace tavrena::testing
