#include "live/live_tasks.hpp"

namespace tavrena {

std::string_view sse_state_name(SseState s) {
  switch (s) {
    case SseState::Disconnected: return "disconnected";
    case SseState::Connecting: return "connecting";
    case SseState::Connected: return "connected";
    case SseState::Reconnecting: return "reconnecting";
  }
  return "disconnected";
}

void LiveTasks::stop_sse_client() { state_.store(SseState::Disconnected); }

void WatcherControl::stop_order_watcher() {}

void SeenPending::reset() {
  std::lock_guard lock(mu_);
  ids_.clear();
  primed_ = false;
}

void LiveFeed::forget_kept_page() {}

void start_live_tasks(AppState& /*state*/) {}

}  // namespace tavrena
