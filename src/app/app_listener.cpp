/*
 * Forwards session ends and connection changes to the session life cycle and the event sink.
 */
#include "app/app_listener.hpp"

#include "live/connection.hpp"
#include "live/event_names.hpp"

namespace tavrena {

void AppListener::expire_session(bool time_up) {
  std::shared_ptr<SessionLife> life;
  {
    // Covers just the copy; end_session runs unlocked, so it may re-enter this listener.
    std::lock_guard lock(mu_);
    life = life_.lock();
  }
  if (life) life->end_session(time_up ? SessionEnd::TimeUp : SessionEnd::Expired);
}

void AppListener::emit_connection_status(bool online) {
  events_->emit(live_events::kConnectionStatus, connection_change(online, *live_));
}

}  // namespace tavrena
