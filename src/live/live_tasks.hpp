// The two live tasks (event stream and order watcher), their slots, and the state they share.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "lib/cancel.hpp"

namespace tavrena {

class EventSink;

enum class SseState : std::uint8_t { Disconnected, Connecting, Connected, Reconnecting };
std::string_view sse_state_name(SseState s);

// A wake-up kept for the next wait when nobody waits; several count as one.
class WakeNotifier {
 public:
  enum class Woke { Notified, TimedOut, Cancelled };
  void notify();
  // Ends every wait at once so that a cancelled waiter notices (no wake-up is kept).
  void interrupt();
  Woke wait_for(std::chrono::steady_clock::duration d, const CancelToken& token);
  // Like wait_for, but never consumes a kept wake-up (to sit out a pause).
  bool sleep_for(std::chrono::steady_clock::duration d, const CancelToken& token);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool permit_ = false;
};

// A running task's handle and its own cancellation token.
class TaskSlot {
 public:
  // Spawns `body` on a thread of its own when the slot holds no running task; answers
  // whether it did. The body gets the task's token.
  bool start_if_idle(const char* thread_name, std::function<void(CancelToken)> body);
  // Takes the task out and cancels it; never waits for it (a task may stop itself).
  bool stop();
  bool running() const;

 private:
  struct Running {
    std::shared_ptr<std::atomic<bool>> finished;
    CancelToken token;
  };
  mutable std::mutex mu_;
  std::optional<Running> task_;
};

class LiveTasks {
 public:
  SseState current_sse_state() const;
  // Stores the state and emits "live:status" when it changed; a cancelled task's late
  // writes are dropped so they never overwrite a newer task's state.
  void set_sse_state(SseState s, EventSink& sink, const CancelToken& token);
  // Stops the stream task (without waiting) and sets the state to disconnected, silently.
  void stop_sse_client();
  TaskSlot& sse_task() { return sse_task_; }

 private:
  mutable std::mutex state_mu_;
  SseState state_ = SseState::Disconnected;
  TaskSlot sse_task_;
};

class WatcherControl {
 public:
  WakeNotifier& wake() { return wake_; }
  TaskSlot& task() { return task_; }
  // Stops the watcher task without waiting for it.
  void stop_order_watcher();

 private:
  WakeNotifier wake_;
  TaskSlot task_;
};

// Orders already seen waiting in PENDING.
class SeenPending {
 public:
  // A new empty set, not primed.
  void reset();
  // Records the waiting orders of a page (ids of orders in PENDING, in page order) and
  // answers the ones not seen before; the first page after a reset only records.
  std::vector<std::string> detect(const std::vector<std::string>& pending_ids,
                                  const std::set<std::string>& page_ids);

 private:
  std::mutex mu_;
  std::set<std::string> ids_;
  bool primed_ = false;
};

struct AppState;
// Starts the order watcher and the live-events task, each unless it still runs; answers
// whether one was started.
bool start_live_tasks(AppState& state);

}  // namespace tavrena
