// A desktop shell without a display: records the windows it is asked to build, the events
// emitted to the page, the attention requests and the requests to come forward, and runs
// posted work when the test drains it (or at once, with run_posted_inline). Safe from any
// thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/shell.hpp"

namespace tavrena::testing {

class FakeShell : public platform::Shell {
 public:
  struct Event {
    std::string name;
    std::string payload;
    bool operator==(const Event&) const = default;
  };

  // The error text create_window answers with (none: success).
  std::optional<std::string> window_error;
  // Posted work runs on the posting thread at once instead of waiting for drain().
  bool run_posted_inline = false;

  std::optional<std::string> create_window(const platform::WindowConfig& config) override {
    std::lock_guard lock(mu_);
    windows_.push_back(config);
    if (window_error) return window_error;
    window_exists_ = true;
    return std::nullopt;
  }
  void post_to_main(std::function<void()> fn) override {
    if (run_posted_inline) {
      fn();
      return;
    }
    std::lock_guard lock(mu_);
    posted_.push_back(std::move(fn));
  }
  void emit(std::string_view event, std::string payload_json) override {
    {
      std::lock_guard lock(mu_);
      events_.push_back({std::string(event), std::move(payload_json)});
    }
    cv_.notify_all();
  }
  bool main_window_exists() const override {
    std::lock_guard lock(mu_);
    return window_exists_;
  }
  bool main_window_minimized() const override {
    std::lock_guard lock(mu_);
    return minimized_;
  }
  bool main_window_focused() const override {
    std::lock_guard lock(mu_);
    return focused_;
  }
  void present_main_window() override {
    {
      std::lock_guard lock(mu_);
      ++presented_;
      minimized_ = false;
      focused_ = true;
    }
    cv_.notify_all();
  }
  void request_attention() override {
    std::lock_guard lock(mu_);
    ++attention_requests_;
  }

  // Runs the work posted so far (and whatever it posts in turn), in posting order.
  void drain() {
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

  void set_window_state(bool minimized, bool focused) {
    std::lock_guard lock(mu_);
    minimized_ = minimized;
    focused_ = focused;
  }
  void set_window(bool exists, bool minimized, bool focused) {
    std::lock_guard lock(mu_);
    window_exists_ = exists;
    minimized_ = minimized;
    focused_ = focused;
  }
  void minimize() { set_window(true, true, false); }
  void focus() { set_window(true, false, true); }
  void blur() { set_window(true, false, false); }

  std::vector<platform::WindowConfig> windows() const {
    std::lock_guard lock(mu_);
    return windows_;
  }
  std::vector<Event> events() const {
    std::lock_guard lock(mu_);
    return events_;
  }
  std::vector<Event> events_named(std::string_view name) const {
    std::lock_guard lock(mu_);
    std::vector<Event> out;
    for (const auto& e : events_)
      if (e.name == name) out.push_back(e);
    return out;
  }
  // Waits until `count` events of that name have arrived; false on time-out.
  bool wait_for(std::string_view name, std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] {
      std::size_t n = 0;
      for (const auto& e : events_) n += e.name == name ? 1 : 0;
      return n >= count;
    });
  }
  int presented() const {
    std::lock_guard lock(mu_);
    return presented_;
  }
  int attention_requests() const {
    std::lock_guard lock(mu_);
    return attention_requests_;
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<platform::WindowConfig> windows_;
  std::vector<Event> events_;
  std::deque<std::function<void()>> posted_;
  bool window_exists_ = false;
  bool minimized_ = false;
  bool focused_ = true;
  int presented_ = 0;
  int attention_requests_ = 0;
};

}  // namespace tavrena::testing
