#include "restaurant/commands.hpp"

#include "auth/panel_state.hpp"
#include "events/event_sink.hpp"
#include "http/api_client.hpp"

namespace tavrena::commands {

namespace {
using enum ArgType;
using enum Obj;
constexpr auto A = Mode::Async;

Outcome restaurant_state(Call& c) {
  auto r = c.get<ApiClient>().get_json<PanelState>("/api/restaurant/state", read_state_response);
  if (!r) return r.error();
  c.get<EventSink>().set_restaurant_name(r->value.name);
  return to_json(r->value);
}
}  // namespace

Rows restaurant_rows() {
  return {
      {"get_restaurant_state", A, {}, {State}, restaurant_state},
      {"settings_profile", A, {}, {State}, not_built},
      {"settings_set_phone", A, {req("phone", Text)}, {State}, not_built},
      {"settings_set_open_state", A, {req("openState", Text)}, {State}, not_built},
      {"settings_tariff", A, {}, {State}, not_built},
      {"settings_audit", A, {opt("before", Text)}, {State}, not_built},
      {"staff_list", A, {}, {State}, not_built},
      {"staff_create", A, {rec("input", "NewStaff")}, {State}, not_built},
      {"staff_update", A, {req("staffId", Text), rec("patch", "StaffPatch"), opt("login", Text)}, {State}, not_built},
  };
}

}  // namespace tavrena::commands
