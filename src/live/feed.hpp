// The order feed: the one routine that fetches the live order list and acts on it, the
// kept page, and the last nudge of the live-events stream.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "http/api_error.hpp"
#include "base/cancel.hpp"
#include "orders/records.hpp"

namespace tavrena {

class ApiClient;
class Ring;
class EventSink;
class SeenPending;

// A copy of the newest applied order list.
struct KeptPage {
  std::vector<Order> orders;
  std::optional<std::string> next_cursor;
};

// What the kept page tells of the list before a refresh: the ids of its orders, and of those
// still open (not delivered, cancelled or rejected).
struct KnownOrders {
  std::set<std::string> ids;
  std::set<std::string> open;
};

// The live list is as many pages as can hold an order that waits, never more than this.
inline constexpr std::size_t kLiveListPages = 10;

// Whether the page after `last` (the newest page read, `read` every order read so far) can still
// hold an order that waits: an order the desk knows open is not found yet (it may wait still, or
// have been answered and be in the kitchen's hands), or the page shares no order with the kept
// list (a first list, or more new orders than a page since the last one) and holds an open order.
bool next_page_may_hold_waiting(const KnownOrders& known, std::span<const Order> read, std::span<const Order> last);

// The payload of "orders:new": the orders that newly wait, and whether the ring sounds for them.
struct NewOrders {
  std::vector<std::string> order_ids;
  bool sound_played = false;
  static constexpr auto fields() {
    using R = NewOrders;
    using records::field;
    return std::tuple{field("orderIds", &R::order_ids), field("soundPlayed", &R::sound_played)};
  }
};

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
  std::optional<KeptPage> kept_page() const;
  // What the kept page tells of the list, for the next refresh.
  KnownOrders known_orders() const;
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
  friend Result<OrdersPage> refresh_orders(LiveFeed& feed, std::string_view source, const CancelToken* token);
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<std::uint64_t> newest_applied_{0};
  std::atomic<bool> page_cap_reported_{false};
  mutable std::mutex page_mu_;
  std::optional<KeptPage> page_;
  mutable std::mutex nudge_mu_;
  std::optional<LastNudge> last_nudge_;
};

// Fetches the live order list (the first page and the older pages that can still hold an order
// that waits, up to kLiveListPages), decides whether the answer is current, keeps the ring's
// waiting set in step, announces orders that newly wait and keeps the page. `source` is
// "start", "sse" or "poll" from the watcher, "ui" from the interface. A cancelled task's or
// an ended session's answer changes nothing.
Result<OrdersPage> refresh_orders(LiveFeed& feed, std::string_view source, const CancelToken* token = nullptr);

// "1734000000000:ord_42": 1 to 15 digits, a colon, then an order identifier.
bool is_valid_cursor(std::string_view before);
Result<OrdersPage> list_older_orders(ApiClient& api, std::string_view before);

}  // namespace tavrena
