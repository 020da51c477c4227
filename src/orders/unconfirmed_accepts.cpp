/*
 * Keeps a bounded list of order ids, each with its session epoch, behind one mutex. New entries go
 * to the back, so the front is the oldest and is dropped first.
 */
#include "orders/unconfirmed_accepts.hpp"

#include <algorithm>

namespace tavrena {

void UnconfirmedAccepts::add(std::string_view order_id, std::uint64_t epoch) {
  std::lock_guard lock(mu_);
  // Dropping the earlier entry keeps one per order: the new epoch replaces the old.
  std::erase_if(held_, [&](const Entry& e) { return e.order_id == order_id; });
  held_.push_back(Entry{std::string(order_id), epoch});
  while (held_.size() > kHeld) held_.pop_front();
}

bool UnconfirmedAccepts::take(std::string_view order_id, std::uint64_t epoch) {
  std::lock_guard lock(mu_);
  const auto it = std::find_if(held_.begin(), held_.end(), [&](const Entry& e) { return e.order_id == order_id; });
  if (it == held_.end()) return false;
  // Compared before the erase, which invalidates the iterator.
  const bool same_session = it->epoch == epoch;
  held_.erase(it);
  return same_session;
}

bool UnconfirmedAccepts::holds(std::string_view order_id) const {
  std::lock_guard lock(mu_);
  return std::any_of(held_.begin(), held_.end(), [&](const Entry& e) { return e.order_id == order_id; });
}

std::size_t UnconfirmedAccepts::size() const {
  std::lock_guard lock(mu_);
  return held_.size();
}

}  // namespace tavrena
