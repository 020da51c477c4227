// The order watcher: refreshes the live order list in cycles timed by the stream's state.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/cancel.hpp"
#include "base/tasks.hpp"
#include "sse/live_tasks.hpp"

namespace tavrena {

class LiveFeed;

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

// The wait before the next cycle, from the stream's state and the run of failures.
// `down_since` is updated as the table of cycles says; `jitter` is the spread added to a
// back-off (0 to 499 ms).
std::chrono::milliseconds next_watch_delay(SseState state, std::uint32_t failures,
                                           std::optional<std::chrono::steady_clock::time_point>& down_since,
                                           std::chrono::steady_clock::time_point now, std::chrono::milliseconds jitter);

void order_watcher(LiveFeed& feed, LiveTasks& live, WakeNotifier& wake, const CancelToken& token);

}  // namespace tavrena
