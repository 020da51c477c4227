/*
 * Carries a session's end and start to the parts that registered callbacks. Both set the slot
 * first, then run a copy of the list taken under the lock, so a callback may call back into this
 * object without deadlock.
 */
#include "auth/session_life.hpp"

#include "http/api_client.hpp"

namespace tavrena {

void SessionLife::on_end(std::function<void(SessionEnd)> fn) {
  std::lock_guard lock(mu_);
  on_end_.push_back(std::move(fn));
}

void SessionLife::on_start(std::function<void()> fn) {
  std::lock_guard lock(mu_);
  on_start_.push_back(std::move(fn));
}

void SessionLife::end_session(SessionEnd reason) {
  // A logout has moved the epoch on itself (ApiClient::sign_out), a 401 as it ended the session.
  if (reason == SessionEnd::NewLogin) api_->bump_epoch();
  slot_->set(std::nullopt);
  std::vector<std::function<void(SessionEnd)>> parts;
  {
    std::lock_guard lock(mu_);
    parts = on_end_;
  }
  for (const auto& fn : parts) fn(reason);
  // Emptied last, so that answers cached while the callbacks ran go too.
  api_->clear_response_cache();
}

void SessionLife::start_session(SessionUser user) {
  slot_->set(std::move(user));
  std::vector<std::function<void()>> parts;
  {
    std::lock_guard lock(mu_);
    parts = on_start_;
  }
  // Emptied before the callbacks, which start the live tasks, so that their first answers are not
  // thrown away.
  api_->clear_response_cache();
  for (const auto& fn : parts) fn();
}

}  // namespace tavrena
