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
#include "live/watcher.hpp"
#include "ring/ring.hpp"

namespace tavrena {

namespace {

constexpr std::string_view kOrdersPath = "/api/orders?timeline=0";

std::string order_label(const Order& o) {
  if (o.order_number && !text::is_blank(*o.order_number)) return *o.order_number;
  return o.id;
}

std::int64_t item_count(const Order& o) {
  std::int64_t n = 0;
  for (const auto& item : o.items) {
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
    on_page.insert(o.id);
    if (o.status == "PENDING") pending.push_back(o.id);
  }
  return seen.detect(pending, on_page);
}

void announce_new_orders(LiveFeed& feed, const std::vector<Order>& orders, const std::vector<std::string>& ids,
                         std::string_view source, const std::string& loaded) {
  if (ids.empty()) return;
  auto log = logger("live");
  const bool sound_played = feed.ring().ringing();
  log->info("new orders: {} (sound: {})", ids.size(), sound_played);
  const auto nudge = feed.last_nudge();
  std::vector<NewOrderNote> notes;
  for (const auto& id : ids) {
    const Order* o = find(orders, id);
    if (o == nullptr) continue;
    const std::string committed = o->created_at.value_or("-");
    const bool fresh_nudge = nudge && nudge->at >= committed;
    log->info("latency: order={} source={} committed={} published={} received={} loaded={}",
              o->order_number.value_or(o->id), source, committed, fresh_nudge ? nudge->at : "-",
              fresh_nudge ? nudge->received_at : "-", loaded);
    notes.push_back(NewOrderNote{o->id, order_label(*o), o->total, item_count(*o)});
  }
  feed.events().emit(live_events::kOrdersNew, NewOrders{ids, sound_played});
  feed.events().notify_new_orders(std::move(notes));
}

bool is_finished(const Order& o) {
  return o.status == "DELIVERED" || o.status == "CANCELLED" || o.status == "REJECTED";
}

std::string older_page_path(std::string_view before) {
  return std::string(kOrdersPath) + "&before=" + std::string(before);
}

enum class ListEnd { Read, Capped, Gone };

// An order that waits must not drop out of the desk because newer ones pushed it off the first
// page, nor one just accepted: reads the pages after `page` into it while they can still hold
// one, up to the cap. Gone: the task or the session ended on the way.
Result<ListEnd> read_older_pages(ApiClient& api, const KnownOrders& known, OrdersPage& page,
                                 const std::function<bool()>& gone) {
  std::set<std::string> read_ids;
  for (const auto& o : page.orders) read_ids.insert(o.id);
  std::size_t pages = 1, last_start = 0;
  while (page.next_cursor &&
         next_page_may_hold_waiting(known, page.orders, std::span(page.orders).subspan(last_start))) {
    if (pages == kLiveListPages) return ListEnd::Capped;
    if (!is_valid_cursor(*page.next_cursor)) {
      logger("live")->warn("the order list's cursor is unreadable; older pages are not read");
      return ListEnd::Read;
    }
    auto more = api.get_record<OrdersResponse>(older_page_path(*page.next_cursor), parse_orders_response);
    if (!more) return more.error();
    if (gone()) return ListEnd::Gone;
    ++pages;
    last_start = page.orders.size();
    for (auto& o : more->value.orders) {
      if (read_ids.insert(o.id).second) page.orders.push_back(std::move(o));
    }
    page.next_cursor = std::move(more->value.next_cursor);
    page.from_cache = page.from_cache && more->from_cache;
  }
  return ListEnd::Read;
}

}  // namespace

bool next_page_may_hold_waiting(const KnownOrders& known, std::span<const Order> read, std::span<const Order> last) {
  std::size_t found = 0;
  for (const auto& o : read) found += known.open.count(o.id);
  if (found < known.open.size()) return true;
  const bool page_known = std::any_of(last.begin(), last.end(), [&](const Order& o) { return known.ids.count(o.id); });
  if (page_known) return false;
  return std::any_of(last.begin(), last.end(), [](const Order& o) { return !is_finished(o); });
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
  KnownOrders known;
  std::lock_guard lock(page_mu_);
  if (!page_) return known;
  for (const auto& o : page_->orders) {
    known.ids.insert(o.id);
    if (!is_finished(o)) known.open.insert(o.id);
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

Result<OrdersPage> refresh_orders(LiveFeed& feed, std::string_view source, const CancelToken* token) {
  const std::uint64_t gen = feed.generation_.fetch_add(1) + 1;
  const std::uint64_t epoch = feed.api().epoch();
  // Work of a stopped task or of an ended session leaves no trace: no ring, no
  // announcement, no kept page.
  const auto gone = [&] { return (token != nullptr && token->cancelled()) || feed.api().epoch() != epoch; };
  auto fetched = feed.api().get_record<OrdersResponse>(kOrdersPath, parse_orders_response);
  if (!fetched) return fetched.error();
  auto& response = fetched->value;
  OrdersPage page{std::move(response.orders), std::move(response.next_cursor), fetched->from_cache, {}};
  if (gone()) return page;

  auto older = read_older_pages(feed.api(), feed.known_orders(), page, gone);
  if (!older) return older.error();
  if (*older == ListEnd::Gone) return page;
  if (*older != ListEnd::Capped) {
    feed.page_cap_reported_ = false;
  } else if (!feed.page_cap_reported_.exchange(true)) {
    logger("live")->warn("the live order list stops at {} pages; older orders are not watched", kLiveListPages);
  }

  const std::string loaded = clock::format_rfc3339(clock::now());
  std::uint64_t previous = feed.newest_applied_.load();
  while (previous < gen && !feed.newest_applied_.compare_exchange_weak(previous, gen)) {
  }
  if (previous > gen) {
    // A refresh that began later was applied already: announce only, answer the kept page.
    page.new_order_ids = detect_new_orders(feed.seen(), page.orders);
    announce_new_orders(feed, page.orders, page.new_order_ids, source, loaded);
    if (auto kept = feed.kept_page()) {
      page.orders = std::move(kept->orders);
      page.next_cursor = std::move(kept->next_cursor);
      page.from_cache = true;
    }
    return page;
  }

  std::vector<std::pair<std::string, std::string>> statuses;
  statuses.reserve(page.orders.size());
  for (const auto& o : page.orders) statuses.emplace_back(o.id, o.status);
  feed.ring().apply_order_list(statuses);

  page.new_order_ids = detect_new_orders(feed.seen(), page.orders);
  announce_new_orders(feed, page.orders, page.new_order_ids, source, loaded);
  {
    std::lock_guard lock(feed.page_mu_);
    feed.page_ = KeptPage{page.orders, page.next_cursor};
  }
  return page;
}

bool is_valid_cursor(std::string_view before) {
  const auto colon = before.find(':');
  if (colon == std::string_view::npos) return false;
  const auto digits = before.substr(0, colon);
  if (digits.empty() || digits.size() > 15) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return is_valid_id(before.substr(colon + 1));
}

Result<OrdersPage> list_older_orders(ApiClient& api, std::string_view before) {
  if (!is_valid_cursor(before)) return ApiError(ApiErrorKind::Invalid);
  auto fetched = api.get_record<OrdersResponse>(older_page_path(before), parse_orders_response);
  if (!fetched) return fetched.error();
  return OrdersPage{std::move(fetched->value.orders), std::move(fetched->value.next_cursor), fetched->from_cache, {}};
}

}  // namespace tavrena
