// A desktop shell without a display, for tests and the headless app: records the windows it
// is asked to build, the events emitted to the page (and hands each to an observer), the
// attention requests and the requests to come forward, and runs posted work when drained, or
// at once on the posting thread with run_posted_inline. Safe from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/shell.hpp"

namespace tavrena::desktop {

struct EmittedEvent {
  std::string name;
  std::string text;                // the payload exactly as emitted
  nlohmann::ordered_json payload;  // the payload read (a discarded value when it is no JSON)
};

class FakeShell : public Shell {
 public:
  // The error text create_window answers with (none: success).
  std::optional<std::string> window_error;
  // Posted work runs on the posting thread at once instead of waiting for drain().
  bool run_posted_inline = false;

  std::optional<std::string> create_window(const WindowConfig& config) override;
  void post_to_main(std::function<void()> fn) override;
  void emit(std::string_view event, std::string payload_json) override;
  bool main_window_exists() const override;
  bool main_window_minimized() const override;
  bool main_window_focused() const override;
  void present_main_window() override;
  void request_attention() override;

  // Runs the work posted so far (and whatever it posts in turn), in posting order.
  void drain();

  void set_window_state(bool minimized, bool focused);
  void set_window(bool exists, bool minimized, bool focused);
  void minimize() { set_window(true, true, false); }
  void focus() { set_window(true, false, true); }
  void blur() { set_window(true, false, false); }

  // Called with every event after it was recorded, on the emitting thread.
  void set_observer(std::function<void(const EmittedEvent&)> fn);

  std::vector<WindowConfig> windows() const;
  std::vector<EmittedEvent> events() const;
  std::vector<EmittedEvent> events_named(std::string_view name) const;
  void clear_events();
  // Waits until an event of that name has been emitted after the first `after` events; false
  // on time-out.
  bool wait_for(std::string_view name, std::chrono::milliseconds timeout, std::size_t after = 0) const;
  // Waits until `count` events of that name have arrived; false on time-out.
  bool wait_for_count(std::string_view name, std::size_t count, std::chrono::milliseconds timeout) const;
  int presented() const;
  int attention_requests() const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<WindowConfig> windows_;
  std::vector<EmittedEvent> events_;
  std::function<void(const EmittedEvent&)> observer_;
  std::deque<std::function<void()>> posted_;
  bool window_exists_ = false;
  bool minimized_ = false;
  bool focused_ = true;
  int presented_ = 0;
  int attention_requests_ = 0;
};

}  // namespace tavrena::desktop
