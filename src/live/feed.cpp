/*
 * Turns one read of the live order list into ring state, announcements and a kept page. A refresh
 * takes a number, fetches the first page, and passes it with what the kept page and the ring know
 * to the list reader, which also settles leftover waiting orders. An applied refresh then updates
 * the ring, picks out and announces the newly waiting orders, and stores the page, in that order.
 * Overlapping refreshes are ranked by atomic counters, and no lock taken here is held during a
 * request.
 */
#include "live/feed.hpp"

#include <algorithm>
#include <functional>
#include <set>

#include "live/event_names.hpp"
#include "events/event_sink.hpp"
#include "http/api_client.hpp"
#include "base/clock.hpp"
#include "base/log.hpp"
#include "base/text.hpp"
#include "ring/ring.hpp"

namespace tavrena {

namespace {

std::string order_label(const Order& o) {
  if (o.order_number && !text::is_blank(*o.order_number)) return *o.order_number;
  return o.id;
}

std::int64_t item_count(const Order& o) {
  std::int64_t n = 0;
  for (const auto& item : o.items) {
    // Quantities of zero or less are skipped, and one that would carry the sum past INT64_MAX is
    // left out, because signed overflow is undefined.
    if (item.quantity > 0 && n <= INT64_MAX - item.quantity) n += item.quantity;
  }
  return n;
}

const Order* find(const std::vector<Order>& orders, const std::string& id) {
  for (const auto& o : orders)
    if (o.id == id) return &o;
  return nullptr;
}

std::vector<std::string> detect_new_orders(SeenPending& seen, const std::vector<Order>& orders) {
  std::vector<std::string> pending;
  std::set<std::string> on_page;
  for (const auto& o : orders) {
    // Orders that no longer wait go in too: detect keeps the ids of listed orders when it trims
    // its set.
    on_page.insert(o.id);
    if (waits_for_answer(o)) pending.push_back(o.id);
  }
  return seen.detect(pending, on_page);
}

void announce_new_orders(LiveFeed& feed, const std::vector<Order>& orders, const std::vector<std::string>& ids,
                         std::string_view source, const std::string& loaded) {
  if (ids.empty()) return;
  auto log = logger("live");
  // Read once, so the log and the event agree. On the applied path the ring has already been given
  // this list.
  const bool sound_played = feed.ring().ringing();
  log->info("new orders: {} (sound: {})", ids.size(), sound_played);
  const auto nudge = feed.last_nudge();
  std::vector<NewOrderNote> notes;
  for (const auto& id : ids) {
    const Order* o = find(orders, id);
    if (o == nullptr) continue;
    const std::string committed = o->created_at.value_or("-");
    // The times are compared as text, which is right only while both use one format and zone. A
    // nudge without a time is "-", which sorts before any digit, so it is not fresh for an order
    // with a creation time.
    const bool fresh_nudge = nudge && nudge->at >= committed;
    log->info("latency: order={} source={} committed={} published={} received={} loaded={}",
              o->order_number.value_or(o->id), source, committed, fresh_nudge ? nudge->at : "-",
              fresh_nudge ? nudge->received_at : "-", loaded);
    notes.push_back(NewOrderNote{o->id, order_label(*o), o->total, item_count(*o)});
  }
  feed.events().emit(live_events::kOrdersNew, NewOrders{ids, sound_played});
  feed.events().notify_new_orders(std::move(notes));
}

}  // namespace

void SeenPending::reset() {
  std::lock_guard lock(mu_);
  ids_.clear();
  primed_ = false;
}

std::vector<std::string> SeenPending::detect(const std::vector<std::string>& pending_ids,
                                             const std::set<std::string>& page_ids) {
  std::lock_guard lock(mu_);
  std::vector<std::string> fresh;
  for (const auto& id : pending_ids) {
    // The insert stands first so that it also runs before priming. With the operands swapped, the
    // first page would go unrecorded and the second would announce its orders as new.
    if (ids_.insert(id).second && primed_) fresh.push_back(id);
  }
  if (!primed_) {
    primed_ = true;
    return {};
  }
  // At 513 ids with 50 of them on the page, 50 remain. A forgotten id that shows up waiting again
  // counts as new.
  if (ids_.size() > 512) {
    for (auto it = ids_.begin(); it != ids_.end();) {
      it = page_ids.count(*it) ? std::next(it) : ids_.erase(it);
    }
  }
  return fresh;
}

void LiveFeed::forget_kept_page() {
  {
    std::lock_guard lock(page_mu_);
    page_.reset();
  }
  std::lock_guard lock(nudge_mu_);
  last_nudge_.reset();
}

KnownOrders LiveFeed::known_orders() const {
  // The ring's lock and the page's are taken one after the other, never together.
  const auto waiting = ring_->waiting_orders();
  KnownOrders known;
  std::lock_guard lock(page_mu_);
  if (!page_) return known;
  for (const auto& o : page_->orders) {
    known.ids.insert(o.id);
    if (!is_final(o)) known.open.insert(o.id);
    // Both must agree: an order the ring has stopped counting is left out here even if the kept
    // copy still shows it waiting, but it stays in `open` while that copy is not final.
    if (waits_for_answer(o) && waiting.count(o.id)) known.waiting.push_back(o);
  }
  return known;
}

std::optional<KeptPage> LiveFeed::kept_page() const {
  std::lock_guard lock(page_mu_);
  return page_;
}

void LiveFeed::set_last_nudge(LastNudge n) {
  std::lock_guard lock(nudge_mu_);
  last_nudge_ = std::move(n);
}

std::optional<LastNudge> LiveFeed::last_nudge() const {
  std::lock_guard lock(nudge_mu_);
  return last_nudge_;
}

void LiveFeed::note_list_end(const ListRead& read) {
  // The exchange returns the old flag, so a run of capped reads logs once and a read that ends
  // otherwise arms the warning again. The caller holds back reads that ended as Gone, which would
  // clear both flags without having seen the list's end.
  if (read.end != ListEnd::Capped) {
    page_cap_reported_ = false;
  } else if (!page_cap_reported_.exchange(true)) {
    logger("live")->warn("the live order list stops at {} pages; older orders are not watched", kLiveListPages);
  }
  // One line for a run of refreshes whose older pages cannot all be read, as for the cap.
  if (const auto trouble = describe_list_end(read); trouble.empty()) {
    list_trouble_reported_ = false;
  } else if (!list_trouble_reported_.exchange(true)) {
    logger("live")->warn(
        "the live order list is read only in part ({}); the orders read are shown and the known waiting orders kept",
        trouble);
  }
}

Result<OrdersPage> refresh_orders(LiveFeed& feed, std::string_view source, const CancelToken* token) {
  // Taken before the request, so numbers rank refreshes by when they began, not by when their
  // answers arrive.
  const std::uint64_t gen = feed.generation_.fetch_add(1) + 1;
  const std::uint64_t epoch = feed.api().epoch();
  // Work of a stopped task or of an ended session leaves no trace: no ring, no
  // announcement, no kept page.
  const auto gone = [&] { return (token != nullptr && token->cancelled()) || feed.api().epoch() != epoch; };
  auto fetched = feed.api().get_record<OrdersResponse>(kLiveListPath, parse_orders_response);
  if (!fetched) return fetched.error();
  auto& response = fetched->value;
  OrdersPage first{std::move(response.orders), std::move(response.next_cursor), fetched->from_cache, {}};
  if (gone()) return first;

  const KnownOrders known = feed.known_orders();
  ListRead read = read_live_list(feed.api(), known, std::move(first), gone);
  if (read.end != ListEnd::Gone) feed.note_list_end(read);
  const bool checked =
      read.end != ListEnd::Gone && settle_known_waiting(feed.api(), known, read, feed.check_turn_.fetch_add(1), gone);
  OrdersPage page{std::move(read.copies).take(), std::move(read.next_cursor), read.from_cache && !checked, {}};
  // The last check for a stopped task or ended session; from here on the refresh takes effect.
  if (gone()) return page;

  const std::string loaded = clock::format_rfc3339(clock::now());
  std::uint64_t previous = feed.newest_applied_.load();
  // Raises newest_applied_ to gen unless it is already higher; a failed exchange reloads
  // `previous`. If refresh 4 finishes before refresh 3, it stores 4, and refresh 3 then loads 4,
  // skips the loop and takes the branch below.
  while (previous < gen && !feed.newest_applied_.compare_exchange_weak(previous, gen)) {
  }
  if (previous > gen) {
    // A refresh that began later was applied already: the answer is its kept page, which
    // announced every order it lists waiting. An order that waits only in this read (its
    // request went out first but was read last) is left for the next applied refresh, which
    // lists it as it announces it: announced here, it would count as seen while no page given
    // to the interface shows it new, and the pop-up would never offer it.
    if (auto kept = feed.kept_page()) {
      page.orders = std::move(kept->orders);
      page.next_cursor = std::move(kept->next_cursor);
      page.from_cache = true;
      return page;
    }
    // No page is kept, as when it was forgotten meanwhile, so this read answers for itself. It
    // leaves the ring and the kept page alone.
    page.new_order_ids = detect_new_orders(feed.seen(), page.orders);
    announce_new_orders(feed, page.orders, page.new_order_ids, source, loaded);
    return page;
  }

  std::vector<OrderWait> waits;
  waits.reserve(page.orders.size());
  for (const auto& o : page.orders) waits.push_back(OrderWait{o.id, waits_for_answer(o)});
  feed.ring().apply_order_list(waits);

  page.new_order_ids = detect_new_orders(feed.seen(), page.orders);
  announce_new_orders(feed, page.orders, page.new_order_ids, source, loaded);
  {
    std::lock_guard lock(feed.page_mu_);
    feed.page_ = KeptPage{page.orders, page.next_cursor};
  }
  return page;
}

Result<OrdersPage> list_older_orders(ApiClient& api, std::string_view before) {
  // The cursor goes into the path unescaped, so its form is checked before any request.
  if (!is_valid_cursor(before)) return ApiError(ApiErrorKind::Invalid);
  auto fetched = api.get_record<OrdersResponse>(older_orders_path(before), parse_orders_response);
  if (!fetched) return fetched.error();
  return OrdersPage{std::move(fetched->value.orders), std::move(fetched->value.next_cursor), fetched->from_cache, {}};
}

}  // namespace tavrena
