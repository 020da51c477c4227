// Tasks on threads of their own: a slot that holds one running task with its cancellation
// token, and a wake-up a task waits on between its cycles.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/cancel.hpp"

namespace tavrena {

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

}  // namespace tavrena
