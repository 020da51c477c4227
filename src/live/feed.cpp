#include "live/feed.hpp"

namespace tavrena {

void LiveFeed::forget_kept_page() {
  std::lock_guard lock(nudge_mu_);
  last_nudge_.reset();
}

void LiveFeed::set_last_nudge(LastNudge n) {
  std::lock_guard lock(nudge_mu_);
  last_nudge_ = std::move(n);
}

std::optional<LastNudge> LiveFeed::last_nudge() const {
  std::lock_guard lock(nudge_mu_);
  return last_nudge_;
}

}  // namespace tavrena
