#include "app/app_listener.hpp"

#include "http/event_names.hpp"
namespace tavrena {

void AppListener::expire_session(bool time_up) {
  std::shared_ptr<SessionLife> life;
  {
    std::lock_guard lock(mu_);
    life = life_.lock();
  }
  if (life) life->end_session(time_up ? SessionEnd::TimeUp : SessionEnd::Expired);
}

void AppListener::emit_connection_status(bool online) {
  nlohmann::ordered_json payload;
  payload["online"] = online;
  payload["sse"] = online ? sse_state_name(live_->current_sse_state()) : sse_state_name(SseState::Reconnecting);
  payload["lastSuccessAt"] = nullptr;
  payload["lastErrorKind"] = nullptr;
  events_->emit_event(http_events::kConnectionStatus, payload);
}

}  // namespace tavrena
