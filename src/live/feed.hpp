// The order feed: the one routine that fetches the live order list and acts on it, the
// kept page, and the last nudge of the live-events stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tavrena {

class ApiClient;
class Ring;
class EventSink;
class SeenPending;

struct LastNudge {
  std::string at;           // the nudge's own time, or "-"
  std::string received_at;  // when it arrived
};

class LiveFeed {
 public:
  LiveFeed(std::shared_ptr<ApiClient> api, std::shared_ptr<Ring> ring, std::shared_ptr<SeenPending> seen,
           std::shared_ptr<EventSink> events)
      : api_(std::move(api)), ring_(std::move(ring)), seen_(std::move(seen)), events_(std::move(events)) {}

  // Forgets the kept page and the last nudge (sign-in, restore, logout).
  void forget_kept_page();
  void set_last_nudge(LastNudge n);
  std::optional<LastNudge> last_nudge() const;

  ApiClient& api() const { return *api_; }
  Ring& ring() const { return *ring_; }
  SeenPending& seen() const { return *seen_; }
  EventSink& events() const { return *events_; }

 private:
  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<Ring> ring_;
  std::shared_ptr<SeenPending> seen_;
  std::shared_ptr<EventSink> events_;
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<std::uint64_t> newest_applied_{0};
  mutable std::mutex nudge_mu_;
  std::optional<LastNudge> last_nudge_;
};

}  // namespace tavrena
