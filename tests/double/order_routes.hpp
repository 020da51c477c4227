// The restaurant's orders and what the restaurant does with them.
//   GET   /api/orders                  ?limit=N&before=CURSOR&timeline=0 → {"orders","nextCursor"}
//   GET   /api/orders/{id}             → {"order"}
//   PATCH /api/orders/{id}             {"status","reason"?} → {"order"}
//   POST  /api/orders/{id}/dispatch    restarts the courier search → {"outcome","reason","order"}
// Every change sends a "refresh" frame on the live-events stream.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "double_core.hpp"
#include "event_routes.hpp"

namespace tavrena::testing {

class OrderRoutes {
 public:
  OrderRoutes(RouteTable& routes, EventRoutes& events, const PlatformDoubleOptions& options);

  // Adds an order record, or replaces the one with the same "id". "createdAt" (RFC 3339) places
  // it in the list; without one it is stamped now.
  void add(Json order);
  std::optional<Json> get(const std::string& id) const;
  // Changes an order in place; "updatedAt" is stamped. False when there is no such order.
  bool update(const std::string& id, const std::function<void(Json&)>& change);
  std::vector<Json> all() const;  // newest first
  void clear();
  // Visits every record, newest first, under the book's lock.
  void for_each(const std::function<void(const Json&)>& visit) const;

  // The customer cancels the order, as the platform lets a customer while the restaurant has not
  // started cooking it (PENDING, AWAITING_PAYMENT or CONFIRMED): CANCELLED, with the reason and
  // the customer in its timeline. False when there is no such order or it is past that.
  bool cancel_by_customer(const std::string& id, const std::string& reason = "Mijoz fikridan qaytdi");
  // Another of the restaurant's devices (the kitchen's tablet, the manager's phone) moves the order
  // to `status`, as a move from the desk would within the platform's rules, signed by `who`. False
  // when there is no such order or the move is not allowed.
  bool move_elsewhere(const std::string& id, const std::string& status, const std::string& who);

  // Pages of `size` orders from now on (0: the size the double was made with).
  void set_page_size(std::size_t size);
  // A platform whose pages misbehave: every order list answered from now on is first handed to
  // `rewrite` with the cursor it was asked for (none: the first page), to change as it likes
  // ({"orders","nextCursor"}). Empty: the lists as they are.
  using ListRewrite = std::function<void(const std::optional<std::string>& before, Json& answer)>;
  void rewrite_lists(ListRewrite rewrite);

 private:
  struct Stored {
    std::int64_t created_ms = 0;
    Json record;
  };

  Answer list(const Call& call) const;
  Answer read(const Call& call) const;
  Answer move(const Call& call);
  Answer dispatch(const Call& call);
  // Changes one order under the book's lock: `how` answers, and stamps `at` when it changed the
  // order, which then sends the "refresh" frame. 404 when there is no such order.
  Answer change(const std::string& id, const std::function<Answer(Json& order, std::string& at)>& how);
  // Moves `o` to `target` (with `reason`, by `who`) where the platform's rules allow it; its answer.
  Answer move_locked(Json& o, std::string& at, const std::string& target, const std::string& reason,
                     const std::string& who);
  void insert_locked(Json record);
  Stored* find_locked(const std::string& id);
  const Stored* find_locked(const std::string& id) const;
  void add_to_timeline_locked(Json& order, const std::string& status, const std::string& actor_kind,
                              const std::string& actor, const std::string& note, const std::string& at);

  EventRoutes& events_;
  const std::size_t page_size_;
  std::size_t steered_page_size_ = 0;  // under mu_
  ListRewrite rewrite_;                // under mu_
  const bool rules_;
  mutable std::mutex mu_;
  std::vector<Stored> orders_;  // newest first
  std::uint64_t timeline_seq_ = 0;
};

}  // namespace tavrena::testing
