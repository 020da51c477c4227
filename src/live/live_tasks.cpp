/*
 * Runs background work on detached threads, one current task to a slot, and gives those threads a
 * way to sleep, wake and stop. Stopping is cooperative: the token is cancelled first, and a
 * sleeping thread must then be woken to notice it.
 */
#include "live/live_tasks.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "events/event_sink.hpp"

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

void WakeNotifier::notify() {
  {
    std::lock_guard lock(mu_);
    // The permit outlasts the call, so a notify before the wait is not lost; several in a row
    // merge into one wake.
    permit_ = true;
  }
  cv_.notify_all();
}

void WakeNotifier::interrupt() {
  { std::lock_guard lock(mu_); }
  cv_.notify_all();
}

WakeNotifier::Woke WakeNotifier::wait_for(std::chrono::steady_clock::duration d, const CancelToken& token) {
  std::unique_lock lock(mu_);
  const bool ready = cv_.wait_for(lock, d, [&] { return permit_ || token.cancelled(); });
  if (token.cancelled()) return Woke::Cancelled;
  if (!ready) return Woke::TimedOut;
  permit_ = false;
  return Woke::Notified;
}

bool WakeNotifier::sleep_for(std::chrono::steady_clock::duration d, const CancelToken& token) {
  std::unique_lock lock(mu_);
  // A permit does not end this sleep; it stays for the next wait_for.
  cv_.wait_for(lock, d, [&] { return token.cancelled(); });
  return !token.cancelled();
}

bool TaskSlot::start_if_idle(const char* thread_name, std::function<void(CancelToken)> body) {
  std::lock_guard lock(mu_);
  if (task_ && !task_->finished->load()) return false;
  Running r{std::make_shared<std::atomic<bool>>(false), CancelToken()};
  try {
    std::thread([finished = r.finished, token = r.token, body = std::move(body), thread_name] {
      // Linux takes at most 15 characters here. The name is kept as a pointer, so it must outlive
      // the thread, as a literal does.
      pthread_setname_np(pthread_self(), thread_name);
      body(token);
      finished->store(true);
    }).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "failed to spawn thread %s: %s\n", thread_name, e.what());
    std::abort();
  }
  task_ = std::move(r);
  return true;
}

bool TaskSlot::stop() {
  std::lock_guard lock(mu_);
  if (!task_) return false;
  task_->token.cancel();
  // The slot is free at once, so a new task may start while the cancelled one is still winding
  // down.
  task_.reset();
  return true;
}

bool TaskSlot::running() const {
  std::lock_guard lock(mu_);
  return task_ && !task_->finished->load();
}

SseState LiveTasks::current_sse_state() const {
  std::lock_guard lock(state_mu_);
  return state_;
}

void LiveTasks::set_sse_state(SseState s, EventSink& sink, const CancelToken& token) {
  bool changed = false;
  {
    std::lock_guard lock(state_mu_);
    // Tested under the lock: stop_sse_client cancels before it takes this lock, so a stopped task
    // cannot overwrite Disconnected.
    if (token.cancelled()) return;
    changed = state_ != s;
    state_ = s;
  }
  if (changed) sink.emit_event("live:status", std::string(sse_state_name(s)));
}

void LiveTasks::stop_sse_client() {
  sse_task_.stop();
  std::lock_guard lock(state_mu_);
  state_ = SseState::Disconnected;
}

void WatcherControl::stop_order_watcher() {
  task_.stop();
  wake_.interrupt();
}

void SeenPending::reset() {
  std::lock_guard lock(mu_);
  ids_.clear();
  primed_ = false;
}

std::vector<std::string> SeenPending::detect(const std::vector<std::string>& pending_ids,
                                             const std::set<std::string>& page_ids) {
  std::lock_guard lock(mu_);
  std::vector<std::string> fresh;
  for (const auto& id : pending_ids) {
    // After a reset, a page with A and B answers nothing; a next page with A, B and C answers C.
    if (ids_.insert(id).second && primed_) fresh.push_back(id);
  }
  if (!primed_) {
    primed_ = true;
    return {};
  }
  if (ids_.size() > 512) {
    for (auto it = ids_.begin(); it != ids_.end();) {
      it = page_ids.count(*it) ? std::next(it) : ids_.erase(it);
    }
  }
  return fresh;
}

}  // namespace tavrena
