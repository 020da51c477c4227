/*
 * Stands in for a desktop shell by recording calls in memory, with its private state behind one
 * mutex. Events go through emit into a list, wake the threads blocked in the wait methods and then
 * reach the observer. Posted work either runs inside post_to_main or queues until drain takes it.
 * Callbacks run with the mutex released, so they may call back into the shell.
 */
#include "desktop/fake_shell.hpp"

namespace tavrena::desktop {

std::optional<std::string> FakeShell::create_window(const WindowConfig& config) {
  std::lock_guard lock(mu_);
  // Recorded before the failure is considered, so a refused window still shows up in windows().
  windows_.push_back(config);
  if (window_error) return window_error;
  window_exists_ = true;
  return std::nullopt;
}

void FakeShell::post_to_main(std::function<void()> fn) {
  if (run_posted_inline) {
    fn();
    return;
  }
  std::lock_guard lock(mu_);
  posted_.push_back(std::move(fn));
}

void FakeShell::emit(std::string_view event, std::string payload_json) {
  // Parsing with exceptions off turns malformed JSON into a discarded value, so emit still records
  // the event.
  EmittedEvent e{std::string(event), payload_json, nlohmann::ordered_json::parse(payload_json, nullptr, false)};
  std::function<void(const EmittedEvent&)> observer;
  {
    std::lock_guard lock(mu_);
    events_.push_back(e);
    // Copied under the lock and called after it, so the observer can read events() without
    // deadlock, and replacing it meanwhile doesn't disturb this call.
    observer = observer_;
  }
  cv_.notify_all();
  if (observer) observer(e);
}

bool FakeShell::main_window_exists() const {
  std::lock_guard lock(mu_);
  return window_exists_;
}

bool FakeShell::main_window_minimized() const {
  std::lock_guard lock(mu_);
  return minimized_;
}

bool FakeShell::main_window_focused() const {
  std::lock_guard lock(mu_);
  return focused_;
}

void FakeShell::present_main_window() {
  {
    std::lock_guard lock(mu_);
    ++presented_;
    minimized_ = false;
    focused_ = true;
  }
  cv_.notify_all();
}

void FakeShell::request_attention() {
  std::lock_guard lock(mu_);
  ++attention_requests_;
}

void FakeShell::drain() {
  // One item is taken per round and run unlocked, so work may post more work; drain returns only
  // once the queue is found empty, and work that keeps reposting itself would keep it running.
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(mu_);
      if (posted_.empty()) return;
      fn = std::move(posted_.front());
      posted_.pop_front();
    }
    fn();
  }
}

void FakeShell::set_window_state(bool minimized, bool focused) {
  std::lock_guard lock(mu_);
  minimized_ = minimized;
  focused_ = focused;
}

void FakeShell::set_window(bool exists, bool minimized, bool focused) {
  std::lock_guard lock(mu_);
  window_exists_ = exists;
  minimized_ = minimized;
  focused_ = focused;
}

void FakeShell::set_observer(std::function<void(const EmittedEvent&)> fn) {
  std::lock_guard lock(mu_);
  observer_ = std::move(fn);
}

std::vector<WindowConfig> FakeShell::windows() const {
  std::lock_guard lock(mu_);
  return windows_;
}

std::vector<EmittedEvent> FakeShell::events() const {
  std::lock_guard lock(mu_);
  return events_;
}

std::vector<EmittedEvent> FakeShell::events_named(std::string_view name) const {
  std::lock_guard lock(mu_);
  std::vector<EmittedEvent> out;
  for (const auto& e : events_)
    if (e.name == name) out.push_back(e);
  return out;
}

void FakeShell::clear_events() {
  std::lock_guard lock(mu_);
  events_.clear();
}

// `after` is a position among all recorded events, not a count of this name: with after = 2 the
// search starts at the third event. Take it from events() after any clear_events(), which restarts
// the positions. An event already recorded there satisfies the wait at once.
bool FakeShell::wait_for(std::string_view name, std::chrono::milliseconds timeout, std::size_t after) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] {
    for (std::size_t i = after; i < events_.size(); ++i)
      if (events_[i].name == name) return true;
    return false;
  });
}

// Counts from the start of the list, so events from before the call are included and
// clear_events() resets the tally.
bool FakeShell::wait_for_count(std::string_view name, std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] {
    std::size_t n = 0;
    for (const auto& e : events_) n += e.name == name ? 1 : 0;
    return n >= count;
  });
}

int FakeShell::presented() const {
  std::lock_guard lock(mu_);
  return presented_;
}

int FakeShell::attention_requests() const {
  std::lock_guard lock(mu_);
  return attention_requests_;
}

}  // namespace tavrena::desktop
