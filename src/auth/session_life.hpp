// The one life cycle of a platform session: where it starts (sign-in, restore) and where it
// ends (logout, expiry, the start of a new login). Parts that keep per-session state
// register once, at composition, and are cleared here and nowhere else.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "auth/session_slot.hpp"

namespace tavrena {

class ApiClient;

// How a session ended: signed out here, refused by the platform (before its time, or once
// its time was up), or replaced by a new login.
enum class SessionEnd { Logout, Expired, TimeUp, NewLogin };
inline bool ended_by_platform(SessionEnd reason) {
  return reason == SessionEnd::Expired || reason == SessionEnd::TimeUp;
}

// The payload of "session:expired": whether the platform ended the session because its time
// was up.
struct SessionEnded {
  bool time_up = false;
  static constexpr auto fields() { return std::tuple{records::field("timeUp", &SessionEnded::time_up)}; }
};

class SessionLife {
 public:
  SessionLife(std::shared_ptr<ApiClient> api, std::shared_ptr<SessionSlot> slot)
      : api_(std::move(api)), slot_(std::move(slot)) {}

  // What a part forgets when a session ends, and what it starts when one begins. Called in
  // registration order; registered before the first session, never afterwards.
  void on_end(std::function<void(SessionEnd)> fn);
  void on_start(std::function<void()> fn);

  // A new login moves the session epoch on first (a logout's sign-out and a 401 have already
  // moved it), so work of the old session drops its late answers; then the user is forgotten,
  // every registered part forgets its state and the response cache is emptied.
  void end_session(SessionEnd reason);
  // Admits `user` and gives every registered part a fresh start.
  void start_session(SessionUser user);

  SessionSlot& slot() { return *slot_; }

 private:
  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<SessionSlot> slot_;
  std::mutex mu_;  // guards the lists only, never held while they run
  std::vector<std::function<void(SessionEnd)>> on_end_;
  std::vector<std::function<void()>> on_start_;
};

}  // namespace tavrena
