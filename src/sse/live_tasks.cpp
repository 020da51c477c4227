/*
 * Guards the stream's state with a mutex and emits a change only after releasing it, so a sink may
 * ask for the state without deadlock.
 */
#include "sse/live_tasks.hpp"

#include "sse/event_names.hpp"
#include <string>

#include "events/event_sink.hpp"

namespace tavrena {

std::string_view sse_state_name(SseState s) { return records::text_of(s); }

SseState LiveTasks::current_sse_state() const {
  std::lock_guard lock(state_mu_);
  return state_;
}

void LiveTasks::set_sse_state(SseState s, EventSink& sink, const CancelToken& token) {
  bool changed = false;
  {
    std::lock_guard lock(state_mu_);
    if (token.cancelled()) return;
    changed = state_ != s;
    state_ = s;
  }
  if (changed) sink.emit(sse_events::kLiveStatus, s);
}

void LiveTasks::stop_sse_client() {
  // Stopped before the state is reset: a write that got in earlier is overwritten below, and a
  // later one finds its token cancelled.
  sse_task_.stop();
  std::lock_guard lock(state_mu_);
  state_ = SseState::Disconnected;
}

}  // namespace tavrena
