// The two live tasks (event stream and order watcher) and the state they share.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace tavrena {

enum class SseState : std::uint8_t { Disconnected, Connecting, Connected, Reconnecting };
std::string_view sse_state_name(SseState s);

class LiveTasks {
 public:
  SseState current_sse_state() const { return state_.load(); }
  void set_state(SseState s) { state_.store(s); }
  // Cancels the stream task without waiting for it.
  void stop_sse_client();

 private:
  std::atomic<SseState> state_{SseState::Disconnected};
};

class WatcherControl {
 public:
  // Cancels the watcher task without waiting for it.
  void stop_order_watcher();
};

// Orders already seen waiting in PENDING.
class SeenPending {
 public:
  // A new empty set, not primed.
  void reset();

 private:
  std::mutex mu_;
  std::set<std::string> ids_;
  bool primed_ = false;
};

// The order feed: the last applied order page and its counters.
class LiveFeed {
 public:
  void forget_kept_page();
};

struct AppState;
// Starts the order watcher anew and the live-events task unless one still runs.
void start_live_tasks(AppState& state);

}  // namespace tavrena
