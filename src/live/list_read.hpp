// How a refresh reads the live order list: the first page, the older pages that can still hold
// an order that waits, one copy of each order, and the orders the desk knows to wait that the
// pages did not show, read on their own.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "http/api_error.hpp"
#include "orders/records.hpp"

namespace tavrena {

class ApiClient;

// What the kept list tells of the list before a refresh.
struct KnownOrders {
  std::set<std::string> ids;   // every order of the kept list
  std::set<std::string> open;  // those not delivered, cancelled or rejected
  std::vector<Order> waiting;  // the kept copies of the orders the ring counts waiting
};

inline constexpr std::string_view kLiveListPath = "/api/orders?timeline=0";
// The path of the page after the one whose cursor is `before`.
std::string older_orders_path(std::string_view before);
// "1734000000000:ord_42": 1 to 15 digits, a colon, then an order identifier.
bool is_valid_cursor(std::string_view before);

// The live list is as many pages as can hold an order that waits, never more than this.
inline constexpr std::size_t kLiveListPages = 10;
// Orders read on their own in one refresh, at most.
inline constexpr std::size_t kOrderChecksPerRefresh = 5;

// Whether the page after `last` (the newest page read, `read` every order read so far) can still
// hold an order that waits: an order the desk knows open is not found yet (it may wait still, or
// have been answered and be in the kitchen's hands), or the page shares no order with the kept
// list (a first list, or more new orders than a page since the last one) and holds an open order.
bool next_page_may_hold_waiting(const KnownOrders& known, std::span<const Order> read, std::span<const Order> last);

// Whether the read should ask the day's summary before it stops with pages left: the newest page
// shares no order with the kept list (a first list, or a burst the desk missed), or an order the
// desk knows to wait was read otherwise (answered elsewhere, or a stale copy of it). Either way a
// waiting order may lie further back, and the summary's count of new orders tells.
bool summary_may_show_more_waiting(const KnownOrders& known, std::span<const Order> read, std::span<const Order> last);

// The orders read so far, one copy of each, in the order first read. Where two copies of an order
// disagree and one of them waits, the waiting one holds and the order is disputed: it is read on
// its own before it may leave the waiting set.
class OrderCopies {
 public:
  // Adds a page; answers how many of its orders were not read before.
  std::size_t add(std::vector<Order> page);
  const std::vector<Order>& orders() const { return orders_; }
  std::vector<Order> take() && { return std::move(orders_); }
  const Order* find(const std::string& id) const;
  // The copy read on its own, in place of the one kept.
  void replace(Order order);
  void remove(const std::string& id);
  // Appended at the end: an order the pages did not show.
  void append(Order order);
  const std::set<std::string>& disputed() const { return disputed_; }
  // Distinct orders that wait for an answer.
  std::size_t waiting() const;

 private:
  std::vector<Order> orders_;
  std::unordered_map<std::string, std::size_t> index_;
  std::set<std::string> disputed_;
};

// Why a read stopped before its pages said there was nothing more to find.
enum class ListEnd {
  Read,              // no page left that could hold a waiting order
  Capped,            // kLiveListPages pages read
  Failed,            // an older page failed (`failure`)
  UnreadableCursor,  // the platform's cursor does not read
  CursorLoops,       // a cursor came round again, or a page held no order not read already
  Gone,              // the task or the session ended on the way
};

struct ListRead {
  OrderCopies copies;
  std::optional<std::string> next_cursor;
  bool from_cache = false;
  ListEnd end = ListEnd::Read;
  std::optional<ApiError> failure;
};

// Reads the pages after `first` into one list while they can still hold an order that waits (or
// the day's summary counts more waiting orders than the pages read hold), up to the cap. A later
// page that fails ends the read with what it read so far. `gone`: the task or the session ended.
ListRead read_live_list(ApiClient& api, const KnownOrders& known, OrdersPage first, const std::function<bool()>& gone);

// Settles what the pages left open, in `read.copies`: the disputed orders and the known waiting
// orders the pages did not reach are read on their own (at most kOrderChecksPerRefresh, the
// longest unchecked first by `turn`), and that answer is their status. One that cannot be read
// now keeps waiting; one the platform no longer has is dropped; past the cap the orders the
// pages did not reach lie beyond the watched list and are let go. Answers whether any order was
// read on its own.
bool settle_known_waiting(ApiClient& api, const KnownOrders& known, ListRead& read, std::size_t turn,
                          const std::function<bool()>& gone);

// A line for the log: why the older pages were not all read, for a read that failed or whose
// cursor went wrong; "" otherwise (read to the end, stopped at the cap, which is logged on its own,
// or ended with the task or the session).
std::string describe_list_end(const ListRead& read);

}  // namespace tavrena
