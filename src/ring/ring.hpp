// The new-order ring: sounds while orders wait.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace tavrena {

class EventSink;

class Ring {
 public:
  explicit Ring(std::shared_ptr<EventSink> events) : events_(std::move(events)) {}
  void set_ring_enabled(bool enabled);
  bool enabled() const;
  // Forgets every waiting and every answered order and stops the sound.
  void reset_order_alerts();
  // Keeps the waiting set in step with one order an action answered (or read).
  void track_pending_order(const std::string& id, const std::string& status);

 private:
  std::shared_ptr<EventSink> events_;
  mutable std::mutex mu_;
  std::set<std::string> waiting_;
  bool enabled_ = true;
  bool ringing_ = false;
};

}  // namespace tavrena
