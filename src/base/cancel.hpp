// Cancellation shared between a task and whoever stops it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavrena {

class CancelToken {
 public:
  CancelToken() : s_(std::make_shared<State>()) {}
  void cancel() const {
    {
      std::lock_guard lock(s_->mu);
      s_->cancelled.store(true);
      for (const auto& [id, wake] : s_->wakers) wake();
    }
    s_->cv.notify_all();
  }

  // Something to wake when the token is cancelled (a blocking wait of another kind, such as
  // a transfer's poll). Runs on the cancelling thread, under the token's lock: keep it short.
  // Once remove_waker returns, the waker no longer runs.
  std::uint64_t add_waker(std::function<void()> wake) const {
    std::lock_guard lock(s_->mu);
    const std::uint64_t id = ++s_->next_waker;
    s_->wakers.emplace_back(id, std::move(wake));
    return id;
  }
  void remove_waker(std::uint64_t id) const {
    std::lock_guard lock(s_->mu);
    std::erase_if(s_->wakers, [id](const auto& w) { return w.first == id; });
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
    std::vector<std::pair<std::uint64_t, std::function<void()>>> wakers;
    std::uint64_t next_waker = 0;
  };
  std::shared_ptr<State> s_;
};

}  // namespace tavrena
