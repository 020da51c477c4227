/*
 * Fills the connection record in two ways: in full from the API client and the live tasks, or from
 * a given online state for announcements.
 */
#include "live/connection.hpp"

#include "http/api_client.hpp"

namespace tavrena {

ConnectionStatus connection_status(const ApiClient& api, const LiveTasks& live) {
  return ConnectionStatus{!api.offline(), live.current_sse_state(), api.last_success_at(), api.last_error_kind()};
}

ConnectionStatus connection_change(bool online, const LiveTasks& live) {
  return ConnectionStatus{online, online ? live.current_sse_state() : SseState::Reconnecting, std::nullopt,
                          std::nullopt};
}

}  // namespace tavrena
