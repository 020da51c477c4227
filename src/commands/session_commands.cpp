/*
 * Answers the sign-in, session and restaurant-state commands, passing on errors and writing values
 * as JSON.
 */
#include "commands/session_commands.hpp"

#include "auth/session.hpp"
#include "restaurant/panel_state.hpp"

namespace tavrena::commands {

Outcome login(Call& call) {
  auto r = tavrena::login(call.state(), call.text("login"), call.text("password"));
  if (!r) return r.error();
  return to_json(*r);
}

Outcome restore_session(Call& call) {
  auto r = tavrena::restore_session(call.state());
  if (!r) return r.error();
  // Success can still hold nothing, which answers null instead of an error; test this before the
  // double dereference.
  if (!*r) return nlohmann::ordered_json(nullptr);
  return to_json(**r);
}

Outcome get_current_user(Call& call) {
  auto r = tavrena::get_current_user(call.state());
  if (!r) return r.error();
  return to_json(*r);
}

Outcome logout(Call& call) {
  tavrena::logout(call.state());
  return nlohmann::ordered_json(nullptr);
}

Outcome get_restaurant_state(Call& call) {
  auto& st = call.state();
  auto r = st.api->get_json<PanelState>("/api/restaurant/state", read_state_response);
  if (!r) return r.error();
  // Reached only after a successful read, so a failed request leaves the earlier name in place.
  st.events->set_restaurant_name(r->value.name);
  return to_json(r->value);
}

}  // namespace tavrena::commands
