/*
 * Binds the restaurant's command names to the functions that carry them out, and sets how the two
 * staff records are checked and read as arguments. `restaurant_rows` gives the dispatcher the
 * finished table.
 */
#include "restaurant/commands.hpp"

#include "auth/panel_state.hpp"
#include "auth/session_slot.hpp"
#include "events/event_sink.hpp"
#include "http/api_client.hpp"
#include "restaurant/audit.hpp"
#include "restaurant/open_state.hpp"
#include "restaurant/profile.hpp"
#include "restaurant/staff.hpp"
#include "restaurant/tariff.hpp"

namespace tavrena::commands {

inline nlohmann::json new_staff_example() {
  return {{"fullName", "Ali"}, {"login", "ali"}, {"password", "parol12345"}};
}

// A specialization must be declared before anything instantiates `Arg` for its type, so both stand
// above the table.
template <>
struct Arg<NewStaff> : CheckedArg<NewStaff, "NewStaff", is_new_staff, read_new_staff, new_staff_example> {};

template <>
struct Arg<StaffPatch> : CheckedArg<StaffPatch, "StaffPatch", is_staff_patch, read_staff_patch, empty_record> {};

namespace {
constexpr auto A = Mode::Async;

// The panel's state; the restaurant's name is kept for the notifications.
Result<PanelState> restaurant_state(ApiClient& api, EventSink& events) {
  auto r = api.get_json<PanelState>("/api/restaurant/state", read_state_response);
  if (!r) return r.error();
  // Must come before the return, which moves the value away. A failed fetch leaves the sink's name
  // untouched.
  events.set_restaurant_name(r->value.name);
  return std::move(r->value);
}
}  // namespace

// The listed names follow the order of each function's parameters after the services: "staffId",
// "patch", "login" for `staff_update`.
Rows restaurant_rows() {
  return {
      row("get_restaurant_state", A, {}, restaurant_state),
      row("settings_profile", A, {}, settings_profile),
      row("settings_set_phone", A, {"phone"}, settings_set_phone),
      row("settings_set_open_state", A, {"openState"}, settings_set_open_state),
      row("settings_tariff", A, {}, settings_tariff),
      row("settings_audit", A, {"before"}, settings_audit),
      row("staff_list", A, {}, staff_list),
      row("staff_create", A, {"input"}, staff_create),
      row("staff_update", A, {"staffId", "patch", "login"}, staff_update),
  };
}

}  // namespace tavrena::commands
