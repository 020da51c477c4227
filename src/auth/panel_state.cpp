#include "auth/panel_state.hpp"

#include "base/strict_json.hpp"

namespace tavrena {

namespace {
nlohmann::ordered_json opt(const std::optional<std::string>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}
}  // namespace

std::optional<PanelState> read_panel_state(const nlohmann::json& value) {
  strict_json::ObjectReader r(value);
  PanelState s;
  s.restaurant_id = r.text("restaurantId");
  if (r.has("name")) s.name = r.text("name");
  s.status = r.text("status");
  s.open_state = r.text("openState");
  s.open_state_changed_at = r.opt_text("openStateChangedAt");
  if (r.has("acceptingOrders")) s.accepting_orders = r.boolean("acceptingOrders");
  s.availability = r.opt_text("availability");
  s.hours_set = r.opt_boolean("hoursSet");
  s.working_hours = r.opt_text("workingHours");
  s.time_zone = r.opt_text("timeZone");
  s.opens_at = r.opt_text("opensAt");
  s.closes_at = r.opt_text("closesAt");
  if (r.has("pushEnabled")) s.push_enabled = r.boolean("pushEnabled");
  if (!r.ok()) return std::nullopt;
  return s;
}

std::optional<PanelState> read_state_response(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  auto it = value.find("state");
  if (it == value.end()) return std::nullopt;
  return read_panel_state(*it);
}

nlohmann::ordered_json to_json(const PanelState& s) {
  nlohmann::ordered_json out;
  out["restaurantId"] = s.restaurant_id;
  out["name"] = s.name;
  out["status"] = s.status;
  out["openState"] = s.open_state;
  out["openStateChangedAt"] = opt(s.open_state_changed_at);
  out["acceptingOrders"] = s.accepting_orders;
  out["availability"] = opt(s.availability);
  out["hoursSet"] = s.hours_set ? nlohmann::ordered_json(*s.hours_set) : nlohmann::ordered_json(nullptr);
  out["workingHours"] = opt(s.working_hours);
  out["timeZone"] = opt(s.time_zone);
  out["opensAt"] = opt(s.opens_at);
  out["closesAt"] = opt(s.closes_at);
  out["pushEnabled"] = s.push_enabled;
  return out;
}

}  // namespace tavrena
