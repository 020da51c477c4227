// Opening, pausing and closing the restaurant. The platform keeps the state; the command
// answers the whole state as the platform returns it, and the board reads it anew itself.
#pragma once

#include <array>
#include <string_view>

#include "auth/panel_state.hpp"
#include "base/errors.hpp"

namespace tavrena {

class ApiClient;
class SessionSlot;

// Accepted exactly as written: no other case, no white space.
inline constexpr std::array<std::string_view, 3> kOpenStates = {"OPEN", "PAUSED", "CLOSED"};

// Open to every restaurant role.
Result<PanelState> settings_set_open_state(ApiClient& api, const SessionSlot& session, std::string_view open_state);

}  // namespace tavrena
