// Cancellation shared between a task and whoever stops it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tavrena {

class CancelToken {
 public:
  CancelToken() : s_(std::make_shared<State>()) {}
  void cancel() const {
    {
      std::lock_guard lock(s_->mu);
      s_->cancelled.store(true);
    }
    s_->cv.notify_all();
  }
  bool cancelled() const { return s_->cancelled.load(); }
  // Sleeps up to `d`; answers false when cancelled meanwhile.
  template <class Rep, class Period>
  bool sleep_for(std::chrono::duration<Rep, Period> d) const {
    std::unique_lock lock(s_->mu);
    return !s_->cv.wait_for(lock, d, [this] { return s_->cancelled.load(); });
  }

 private:
  struct State {
    std::atomic<bool> cancelled{false};
    std::mutex mu;
    std::condition_variable cv;
  };
  std::shared_ptr<State> s_;
};

}  // namespace tavrena
