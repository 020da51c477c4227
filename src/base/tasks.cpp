/*
 * Wakes, pauses and cancels background tasks through mutex-guarded state. A stopped task's handle
 * is dropped at once while its detached thread may still be running, so a new task can start
 * beside the old one.
 */
#include "base/tasks.hpp"

#include "base/runtime.hpp"

namespace tavrena {

void WakeNotifier::notify() {
  {
    std::lock_guard lock(mu_);
    permit_ = true;
  }
  cv_.notify_all();
}

// Cancel the token before calling this. Passing through the mutex makes sure a waiter that has
// just seen its token uncancelled is asleep before the broadcast; otherwise the wake could be lost
// between check and sleep.
void WakeNotifier::interrupt() {
  { std::lock_guard lock(mu_); }
  cv_.notify_all();
}

WakeNotifier::Woke WakeNotifier::wait_for(std::chrono::steady_clock::duration d, const CancelToken& token) {
  std::unique_lock lock(mu_);
  const bool ready = cv_.wait_for(lock, d, [&] { return permit_ || token.cancelled(); });
  // Cancellation outranks a pending permit, which stays set.
  if (token.cancelled()) return Woke::Cancelled;
  if (!ready) return Woke::TimedOut;
  permit_ = false;
  return Woke::Notified;
}

bool WakeNotifier::sleep_for(std::chrono::steady_clock::duration d, const CancelToken& token) {
  std::unique_lock lock(mu_);
  cv_.wait_for(lock, d, [&] { return token.cancelled(); });
  return !token.cancelled();
}

bool TaskSlot::start_if_idle(const char* thread_name, std::function<void(CancelToken)> body) {
  std::lock_guard lock(mu_);
  if (task_ && !task_->finished->load()) return false;
  Running r{std::make_shared<std::atomic<bool>>(false), CancelToken()};
  runtime::start_thread(thread_name, [finished = r.finished, token = r.token, body = std::move(body)] {
    body(token);
    finished->store(true);
  }).detach();
  task_ = std::move(r);
  return true;
}

bool TaskSlot::stop() {
  std::lock_guard lock(mu_);
  if (!task_) return false;
  task_->token.cancel();
  task_.reset();
  return true;
}

bool TaskSlot::running() const {
  std::lock_guard lock(mu_);
  return task_ && !task_->finished->load();
}

}  // namespace tavrena
