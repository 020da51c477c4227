// A one-shot channel: one value crosses from whoever produces it (a main-thread step, a
// completion handler, a blocking task) to one waiting task. The first value sent wins and
// later ones are dropped; when every sending end is gone without a value the channel is
// closed, and a waiter that gives up early simply lets a late value fall on the floor.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tavrena {

template <class T>
class OneShot {
  struct State {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<T> value;
    bool closed = false;
  };
  // Closes the channel when the last copy of a sending end goes.
  struct Link {
    explicit Link(std::shared_ptr<State> s) : state(std::move(s)) {}
    ~Link() {
      {
        std::lock_guard lock(state->mu);
        state->closed = true;
      }
      state->cv.notify_all();
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    std::shared_ptr<State> state;
  };

 public:
  // The sending end; copies share the one channel.
  class Sender {
   public:
    // True when this value is the channel's one value.
    bool send(T value) const {
      if (!link_) return false;
      State& s = *link_->state;
      {
        std::lock_guard lock(s.mu);
        if (s.value || s.closed) return false;
        s.value.emplace(std::move(value));
      }
      s.cv.notify_all();
      return true;
    }

   private:
    friend class OneShot;
    explicit Sender(std::shared_ptr<Link> link) : link_(std::move(link)) {}
    std::shared_ptr<Link> link_;
  };

  class Receiver {
   public:
    // The value, or none when the channel closed without one or the deadline passed first.
    std::optional<T> wait_until(std::chrono::steady_clock::time_point deadline) {
      std::unique_lock lock(state_->mu);
      state_->cv.wait_until(lock, deadline, [this] { return state_->value.has_value() || state_->closed; });
      if (state_->value) return std::move(state_->value);
      // Nobody waits any longer: a value sent from now on is dropped.
      state_->closed = true;
      return std::nullopt;
    }
    // The value, or none when the channel closed without one; waits as long as it takes.
    std::optional<T> wait() {
      std::unique_lock lock(state_->mu);
      state_->cv.wait(lock, [this] { return state_->value.has_value() || state_->closed; });
      state_->closed = true;
      return std::move(state_->value);
    }
    template <class Rep, class Period>
    std::optional<T> wait_for(std::chrono::duration<Rep, Period> d) {
      return wait_until(std::chrono::steady_clock::now() + d);
    }

   private:
    friend class OneShot;
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  static std::pair<Sender, Receiver> make() {
    auto state = std::make_shared<State>();
    return {Sender(std::make_shared<Link>(state)), Receiver(state)};
  }
};

}  // namespace tavrena
