/*
 * Gathers the live list's pages into one copy of each order, then settles the orders the pages
 * left in doubt. After each page, read_live_list weighs the orders known before, the day's summary
 * and the cursor to decide whether another request is worthwhile, and records in ListRead how it
 * stopped. settle_known_waiting needs that finished result: it adds the known waiting orders that
 * were not found and reads some orders singly. Nothing is remembered here between refreshes; the
 * caller supplies the known orders and the turn.
 */
#include "live/list_read.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "http/api_client.hpp"
#include "orders/actions.hpp"
#include "orders/summary.hpp"

namespace tavrena {

namespace {

const Order* find_in(std::span<const Order> orders, const std::string& id) {
  for (const auto& o : orders)
    if (o.id == id) return &o;
  return nullptr;
}

// A failure that says the platform cannot be reached now: reading orders on their own would only
// wait for more of the same.
bool unreachable(const ApiError& e) {
  return !e.status && (e.kind == ApiErrorKind::Network || e.kind == ApiErrorKind::Timeout);
}

}  // namespace

bool is_valid_cursor(std::string_view before) {
  const auto colon = before.find(':');
  if (colon == std::string_view::npos) return false;
  const auto digits = before.substr(0, colon);
  if (digits.empty() || digits.size() > 15) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return is_valid_id(before.substr(colon + 1));
}

std::string older_orders_path(std::string_view before) {
  // Joined with "&" because kLiveListPath already carries a query. Nothing is escaped, so callers
  // must pass a cursor that is_valid_cursor accepts.
  return std::string(kLiveListPath) + "&before=" + std::string(before);
}

bool next_page_may_hold_waiting(const KnownOrders& known, std::span<const Order> read, std::span<const Order> last) {
  std::set<std::string_view> found;
  for (const auto& o : read)
    if (known.open.count(o.id)) found.insert(o.id);
  // With A, B and C known open and only A and C read, 2 < 3 asks for another page. With nothing
  // known, 0 < 0 falls through to the tests on the last page.
  if (found.size() < known.open.size()) return true;
  const bool page_known = std::any_of(last.begin(), last.end(), [&](const Order& o) { return known.ids.count(o.id); });
  // The read has met the kept list again and has found all its open orders, so older pages should
  // hold nothing new.
  if (page_known) return false;
  return std::any_of(last.begin(), last.end(), [](const Order& o) { return !is_final(o); });
}

bool summary_may_show_more_waiting(const KnownOrders& known, std::span<const Order> read, std::span<const Order> last) {
  const bool page_known = std::any_of(last.begin(), last.end(), [&](const Order& o) { return known.ids.count(o.id); });
  if (!page_known) return true;
  return std::any_of(known.waiting.begin(), known.waiting.end(), [&](const Order& w) {
    const Order* copy = find_in(read, w.id);
    return copy != nullptr && !waits_for_answer(*copy);
  });
}

std::size_t OrderCopies::add(std::vector<Order> page) {
  std::size_t added = 0;
  for (auto& o : page) {
    const auto it = index_.find(o.id);
    if (it == index_.end()) {
      // The id is indexed before the move empties the order, and the size before the push is the
      // position it will take.
      index_.emplace(o.id, orders_.size());
      orders_.push_back(std::move(o));
      ++added;
      continue;
    }
    Order& kept = orders_[it->second];
    // When neither copy waits, the first one read stays, even if their statuses differ.
    if (kept.status == o.status || (!waits_for_answer(kept) && !waits_for_answer(o))) continue;
    disputed_.insert(o.id);
    if (waits_for_answer(o)) kept = std::move(o);
  }
  return added;
}

const Order* OrderCopies::find(const std::string& id) const {
  const auto it = index_.find(id);
  return it == index_.end() ? nullptr : &orders_[it->second];
}

void OrderCopies::replace(Order order) {
  const auto it = index_.find(order.id);
  if (it == index_.end()) {
    // append and replace call each other only in opposite cases, known id or unknown id, so the
    // calls cannot loop.
    append(std::move(order));
    return;
  }
  disputed_.erase(order.id);
  orders_[it->second] = std::move(order);
}

void OrderCopies::remove(const std::string& id) {
  if (index_.erase(id) == 0) return;
  disputed_.erase(id);
  // `id` must not refer into orders_, since erase_if shifts the elements while it compares. The
  // positions are then rebuilt: dropping index 1 of 4 moves 2 and 3 down to 1 and 2.
  std::erase_if(orders_, [&](const Order& o) { return o.id == id; });
  for (std::size_t i = 0; i < orders_.size(); ++i) index_[orders_[i].id] = i;
}

void OrderCopies::append(Order order) {
  if (index_.count(order.id)) {
    replace(std::move(order));
    return;
  }
  index_.emplace(order.id, orders_.size());
  orders_.push_back(std::move(order));
}

std::size_t OrderCopies::waiting() const { return count_waiting(orders_); }

ListRead read_live_list(ApiClient& api, const KnownOrders& known, OrdersPage first, const std::function<bool()>& gone) {
  ListRead read;
  read.from_cache = first.from_cache;
  read.next_cursor = std::move(first.next_cursor);
  // Copied because the next line moves the orders away, and the stop tests need the newest page on
  // its own.
  std::vector<Order> last = first.orders;
  read.copies.add(std::move(first.orders));

  std::set<std::string> cursors;
  bool summary_asked = false;
  std::optional<std::int64_t> platform_waiting;  // the summary's count of new orders
  std::size_t pages = 1;
  while (read.next_cursor) {
    if (!next_page_may_hold_waiting(known, read.copies.orders(), last)) {
      if (!summary_may_show_more_waiting(known, read.copies.orders(), last)) break;
      if (!summary_asked) {
        summary_asked = true;
        auto summary = get_restaurant_summary(api);
        if (gone()) {
          read.end = ListEnd::Gone;
          return read;
        }
        if (summary) platform_waiting = summary->new_orders;
      }
      // If the summary counts 7 and the pages hold 5, reading goes on until 7 are found. A summary
      // that failed leaves no count and ends the read here.
      if (!platform_waiting || static_cast<std::int64_t>(read.copies.waiting()) >= *platform_waiting) break;
    }
    // Tested after the stop conditions, so a list that needs no page beyond the tenth is not
    // reported as capped.
    if (pages == kLiveListPages) {
      read.end = ListEnd::Capped;
      break;
    }
    const std::string cursor = *read.next_cursor;
    if (!is_valid_cursor(cursor)) {
      read.end = ListEnd::UnreadableCursor;
      break;
    }
    if (!cursors.insert(cursor).second) {
      read.end = ListEnd::CursorLoops;
      break;
    }
    auto more = api.get_record<OrdersResponse>(older_orders_path(cursor), parse_orders_response);
    if (gone()) {
      read.end = ListEnd::Gone;
      return read;
    }
    if (!more) {
      // next_cursor still names the page that failed, so the caller can ask for it later.
      read.end = ListEnd::Failed;
      read.failure = more.error();
      break;
    }
    ++pages;
    last = more->value.orders;
    read.next_cursor = std::move(more->value.next_cursor);
    read.from_cache = read.from_cache && more->from_cache;
    // New cursors that keep bringing known orders would otherwise run on to the cap. An empty page
    // with a cursor is let through.
    if (read.copies.add(std::move(more->value.orders)) == 0 && !last.empty()) {
      read.end = ListEnd::CursorLoops;
      break;
    }
  }
  return read;
}

bool settle_known_waiting(ApiClient& api, const KnownOrders& known, ListRead& read, std::size_t turn,
                          const std::function<bool()>& gone) {
  std::vector<std::string> to_check;
  for (const auto& o : read.copies.orders())
    if (read.copies.disputed().count(o.id)) to_check.push_back(o.id);
  std::size_t beyond = 0;
  for (const auto& w : known.waiting) {
    if (read.copies.find(w.id) != nullptr) continue;
    if (read.end == ListEnd::Capped) {
      ++beyond;
      continue;
    }
    // The kept copy joins the list before any check, so the order goes on waiting if its turn does
    // not come or its read fails.
    read.copies.append(w);
    to_check.push_back(w.id);
  }
  if (beyond > 0) logger("live")->info("{} waiting order(s) now lie beyond the watched list", beyond);
  if (to_check.empty() || (read.failure && unreachable(*read.failure))) return false;

  // More than a refresh may read take turns, so each is read again within a few refreshes.
  const std::size_t n = to_check.size();
  const std::size_t count = std::min(n, kOrderChecksPerRefresh);
  // With 12 orders and 5 checks, turns 0, 1 and 2 start at 0, 5 and 10, and the last wraps round
  // to 10, 11, 0, 1, 2.
  const std::size_t start = n > count ? (turn * count) % n : 0;
  bool checked = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& id = to_check[(start + i) % n];
    auto order = fetch_order(api, id);
    if (gone()) return checked;
    // An answer under another id is ignored and the copy in hand stays.
    if (order && order->id == id) {
      checked = true;
      read.copies.replace(std::move(*order));
    } else if (!order && order.error().kind == ApiErrorKind::NotFound) {
      checked = true;
      logger("live")->info("order {} is no longer on the platform and no longer waits", id);
      read.copies.remove(id);
    } else if (!order && unreachable(order.error())) {
      // Other failures concern this order alone, so the loop goes on to the next one.
      break;
    }
  }
  return checked;
}

std::string describe_list_end(const ListRead& read) {
  switch (read.end) {
    case ListEnd::Failed: {
      // Relies on `failure` being set wherever a read ends as Failed, as read_live_list does.
      std::string text = "an older page failed: " + std::string(log_name(read.failure->kind));
      if (read.failure->status) text += " " + std::to_string(*read.failure->status);
      return text;
    }
    case ListEnd::UnreadableCursor: return "the platform's cursor does not read";
    case ListEnd::CursorLoops: return "the platform's cursor comes round again";
    case ListEnd::Read:
    case ListEnd::Capped:
    case ListEnd::Gone: break;
  }
  return "";
}

}  // namespace tavrena
