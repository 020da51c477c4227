// A desktop shell without a display: records the windows it is asked to build and the
// events emitted to the page, and runs posted work when the test drains it.
#pragma once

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

  std::optional<std::string> create_window(const platform::WindowConfig& config) override {
    std::lock_guard lock(mu_);
    windows_.push_back(config);
    if (window_error) return window_error;
    window_exists_ = true;
    return std::nullopt;
  }
  void post_to_main(std::function<void()> fn) override {
    std::lock_guard lock(mu_);
    posted_.push_back(std::move(fn));
  }
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mu_);
    events_.push_back({std::string(event), std::move(payload_json)});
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
    std::lock_guard lock(mu_);
    ++presented_;
    minimized_ = false;
    focused_ = true;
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

  std::vector<platform::WindowConfig> windows() const {
    std::lock_guard lock(mu_);
    return windows_;
  }
  std::vector<Event> events() const {
    std::lock_guard lock(mu_);
    return events_;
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
