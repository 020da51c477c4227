/*
 * Turns the API client's session end and connection changes into actions on the shared parts and
 * events for the interface.
 */
#include "auth/app_listener.hpp"

namespace tavrena {

void AppListener::expire_session() {
  // The sources of new orders stop before the ring is silenced.
  live_->stop_sse_client();
  watcher_->stop_order_watcher();
  ring_->reset_order_alerts();
  session_->set(std::nullopt);
  images_->clear();
  events_->emit_event("session:expired", nullptr);
}

void AppListener::emit_connection_status(bool online) {
  nlohmann::ordered_json payload;
  payload["online"] = online;
  // Offline is reported as reconnecting, whatever state the stream itself holds.
  payload["sse"] = online ? sse_state_name(live_->current_sse_state()) : sse_state_name(SseState::Reconnecting);
  payload["lastSuccessAt"] = nullptr;
  payload["lastErrorKind"] = nullptr;
  events_->emit_event("connection:status", payload);
}

}  // namespace tavrena
