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
#include "live/list_read.hpp"
#include "orders/records.hpp"

namespace tavrena {

class ApiClient;
class Ring;
class EventSink;

// The orders already seen waiting for an answer, so that each is announced as new only once.
class SeenPending {
 public:
  // A new empty set, not primed.
  void reset();
  // Records the waiting orders of a page (their ids, in page order) and answers the ones not
  // seen before; the first page after a reset only records. Past 512 ids, those no longer on
  // the page are forgotten.
  std::vector<std::string> detect(const std::vector<std::string>& pending_ids, const std::set<std::string>& page_ids);

 private:
  std::mutex mu_;
  std::set<std::string> ids_;
  bool primed_ = false;
};

// A copy of the newest applied order list.
struct KeptPage {
  std::vector<Order> orders;
  std::optional<std::string> next_cursor;
};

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
  // What the kept page and the ring tell of the list, for the next refresh.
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
  // Logs the cap, and a read cut short, once for each run of refreshes that meet it.
  void note_list_end(const ListRead& read);
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<std::uint64_t> newest_applied_{0};
  std::atomic<bool> page_cap_reported_{false};
  std::atomic<bool> list_trouble_reported_{false};
  std::atomic<std::size_t> check_turn_{0};
  mutable std::mutex page_mu_;
  std::optional<KeptPage> page_;
  mutable std::mutex nudge_mu_;
  std::optional<LastNudge> last_nudge_;
};

// Fetches the live order list (the first page and the older pages that can still hold an order
// that waits, up to kLiveListPages, see read_live_list), decides whether the answer is current,
// keeps the ring's waiting set in step, announces orders that newly wait and keeps the page. An
// older page that fails leaves the list as the pages before it show it, with every known waiting
// order they did not reach kept. An answer overtaken by a refresh that began later answers that
// one's kept page and announces nothing: an order is announced only with a page that lists it
// waiting. `source` is "start", "sse" or "poll" from the watcher, "ui" from the interface. A
// failed first page, a cancelled task's or an ended session's answer changes nothing.
Result<OrdersPage> refresh_orders(LiveFeed& feed, std::string_view source, const CancelToken* token = nullptr);

Result<OrdersPage> list_older_orders(ApiClient& api, std::string_view before);

}  // namespace tavrena
