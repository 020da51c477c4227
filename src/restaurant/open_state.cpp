/*
 * Sends a new open state to the platform, after checking that the session has a restaurant and
 * that the word is an accepted one; either refusal returns before any request.
 */
#include "restaurant/open_state.hpp"

#include <algorithm>

#include "auth/session.hpp"
#include "http/api_client.hpp"
#include "restaurant/text_rules.hpp"

namespace tavrena {

Result<PanelState> settings_set_open_state(ApiClient& api, const SessionSlot& session, std::string_view open_state) {
  if (auto id = session_restaurant_id(session); !id) return id.error();
  if (std::find(kOpenStates.begin(), kOpenStates.end(), open_state) == kOpenStates.end()) {
    return invalid_input(kUnknownState);
  }
  const nlohmann::json body = {{"openState", open_state}};
  return api.send_json<PanelState>("PATCH", "/api/restaurant/state", body, read_state_response);
}

}  // namespace tavrena
