#include "ring/ring.hpp"

namespace tavrena {

void Ring::set_ring_enabled(bool enabled) {
  std::lock_guard lock(mu_);
  enabled_ = enabled;
}

bool Ring::enabled() const {
  std::lock_guard lock(mu_);
  return enabled_;
}

void Ring::reset_order_alerts() {
  std::lock_guard lock(mu_);
  waiting_.clear();
  ringing_ = false;
}

}  // namespace tavrena

namespace tavrena {

void Ring::track_pending_order(const std::string& id, const std::string& status) {
  std::lock_guard lock(mu_);
  if (status == "PENDING") {
    waiting_.insert(id);
  } else {
    waiting_.erase(id);
  }
}

}  // namespace tavrena
