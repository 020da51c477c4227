/*
 * Reports the app's settings and the state of its connection as JSON with a fixed set of keys,
 * reading the shared state without waiting for a new request.
 */
#include "commands/core_commands.hpp"

namespace tavrena::commands {

Outcome app_info(Call& call) {
  const auto& api = *call.state().api;
  std::string base = api.base_url().origin;
  while (!base.empty() && base.back() == '/') base.pop_back();
  nlohmann::ordered_json out;
  out["version"] = call.app().config->version;
  out["apiBaseUrl"] = base;
  out["updaterEnabled"] = true;
  out["debug"] = api.debug();
  return out;
}

Outcome get_connection_status(Call& call) {
  const auto& st = call.state();
  nlohmann::ordered_json out;
  out["online"] = !st.api->offline();
  out["sse"] = sse_state_name(st.live->current_sse_state());
  auto success = st.api->last_success_at();
  // Before the first success the key is still there, holding null, so the reader need not test for
  // it.
  out["lastSuccessAt"] = success ? nlohmann::ordered_json(*success) : nullptr;
  auto kind = st.api->last_error_kind();
  out["lastErrorKind"] = kind ? nlohmann::ordered_json(json_name(*kind)) : nullptr;
  return out;
}

}  // namespace tavrena::commands
