/*
 * Ties each order command's name to its handler, its mode and the argument names it takes. Every
 * row here runs as Async; rejecting and cancelling list a reason beside the order id, and the
 * summary lists no arguments.
 */
#include "orders/commands.hpp"

#include "http/api_client.hpp"
#include "orders/actions.hpp"
#include "orders/summary.hpp"
#include "orders/unconfirmed_accepts.hpp"
#include "ring/ring.hpp"

namespace tavrena::commands {

namespace {
constexpr auto A = Mode::Async;
}  // namespace

Rows orders_rows() {
  return {
      row("get_restaurant_summary", A, {}, get_restaurant_summary),
      row("get_order", A, {"orderId"}, get_order),
      row("accept_order", A, {"orderId"}, accept_order),
      row("reject_order", A, {"orderId", "reason"}, reject_order),
      row("mark_order_ready", A, {"orderId"}, mark_order_ready),
      row("cancel_order", A, {"orderId", "reason"}, cancel_order),
      row("hand_over_order", A, {"orderId"}, hand_over_order),
      row("retry_courier_search", A, {"orderId"}, retry_courier_search),
  };
}

}  // namespace tavrena::commands
