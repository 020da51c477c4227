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

// A restaurant command that needs only the API client and the session.
template <auto Command>
Outcome with_session(Call& c) {
  return answer_with(Command(c.get<ApiClient>(), c.get<SessionSlot>()));
}
}  // namespace

Rows restaurant_rows() {
  return {
      {"get_restaurant_state", A, {}, {State}, restaurant_state},
      {"settings_profile", A, {}, {State}, with_session<settings_profile>},
      {"settings_set_phone",
       A,
       {req("phone", Text)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(settings_set_phone(c.get<ApiClient>(), c.get<SessionSlot>(), c.text("phone")));
       }},
      {"settings_set_open_state",
       A,
       {req("openState", Text)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(settings_set_open_state(c.get<ApiClient>(), c.get<SessionSlot>(), c.text("openState")));
       }},
      {"settings_tariff", A, {}, {State}, with_session<settings_tariff>},
      {"settings_audit",
       A,
       {opt("before", Text)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(settings_audit(c.get<ApiClient>(), c.get<SessionSlot>(), c.opt_text("before")));
       }},
      {"staff_list", A, {}, {State}, with_session<staff_list>},
      {"staff_create",
       A,
       {checked("input", "NewStaff", is_new_staff)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(staff_create(c.get<ApiClient>(), c.get<SessionSlot>(), read_new_staff(c.raw("input"))));
       }},
      {"staff_update",
       A,
       {req("staffId", Text), checked("patch", "StaffPatch", is_staff_patch), opt("login", Text)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(staff_update(c.get<ApiClient>(), c.get<SessionSlot>(), c.text("staffId"),
                                         read_staff_patch(c.raw("patch")), c.opt_text("login")));
       }},
  };
}

}  // namespace tavrena::commands
