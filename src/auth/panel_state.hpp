// The restaurant's operating state as the platform reports it.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

namespace tavrena {

// Each member is tied to its JSON key in fields(), which serves both reading and writing. The
// optional members keep "not reported" apart from a real value: hours_set can be absent, false or
// true.
struct PanelState {
  std::string restaurant_id;
  std::string name;
  std::string status;
  std::string open_state;
  std::optional<std::string> open_state_changed_at;
  bool accepting_orders = false;
  std::optional<std::string> availability;
  std::optional<bool> hours_set;
  std::optional<std::string> working_hours;
  std::optional<std::string> time_zone;
  std::optional<std::string> opens_at;
  std::optional<std::string> closes_at;
  // A state that was never filled in has push on but accepts no orders.
  bool push_enabled = true;
  bool operator==(const PanelState&) const = default;
  static constexpr auto fields() {
    using R = PanelState;
    using records::field, records::required;
    // Only restaurantId, status and openState are required. The order of the tuple is the order of
    // the written keys, so a new field's place here shows in the output. fetch_current_user
    // compares the status with "ACTIVE".
    return std::tuple{required("restaurantId", &R::restaurant_id),
                      field("name", &R::name),
                      required("status", &R::status),
                      required("openState", &R::open_state),
                      field("openStateChangedAt", &R::open_state_changed_at),
                      field("acceptingOrders", &R::accepting_orders),
                      field("availability", &R::availability),
                      field("hoursSet", &R::hours_set),
                      field("workingHours", &R::working_hours),
                      field("timeZone", &R::time_zone),
                      field("opensAt", &R::opens_at),
                      field("closesAt", &R::closes_at),
                      field("pushEnabled", &R::push_enabled)};
  }
};

// Takes the bare object, without the "state" wrapper that read_state_response expects.
std::optional<PanelState> read_panel_state(const nlohmann::json& value);
// {"state": PanelState}; "state" is required.
std::optional<PanelState> read_state_response(const nlohmann::json& value);
// All 13 keys, in their fixed order; absent values as null.
nlohmann::ordered_json to_json(const PanelState& s);

}  // namespace tavrena
