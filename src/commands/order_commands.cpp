/*
 * Connects the order commands to the functions of the same names in the outer namespace. Each
 * handler reads its texts from the call by key, passes them on with the shared state, and hands
 * the result to one helper that picks error or value.
 */
#include "commands/order_commands.hpp"

#include "orders/actions.hpp"
#include "orders/summary.hpp"

namespace tavrena::commands {

namespace {
// The error is tested first because the result may be dereferenced only on success.
template <class T>
Outcome answer_with(Result<T> result) {
  if (!result) return result.error();
  return to_json(*result);
}
}  // namespace

// The `tavrena::` qualifier matters: unqualified, the name would find this handler first.
Outcome get_restaurant_summary(Call& call) { return answer_with(tavrena::get_restaurant_summary(call.state())); }

Outcome get_order(Call& call) { return answer_with(tavrena::get_order(call.state(), call.text("orderId"))); }

Outcome accept_order(Call& call) { return answer_with(tavrena::accept_order(call.state(), call.text("orderId"))); }

Outcome reject_order(Call& call) {
  return answer_with(tavrena::reject_order(call.state(), call.text("orderId"), call.text("reason")));
}

Outcome mark_order_ready(Call& call) {
  return answer_with(tavrena::mark_order_ready(call.state(), call.text("orderId")));
}

Outcome cancel_order(Call& call) {
  return answer_with(tavrena::cancel_order(call.state(), call.text("orderId"), call.text("reason")));
}

Outcome hand_over_order(Call& call) {
  return answer_with(tavrena::hand_over_order(call.state(), call.text("orderId")));
}

Outcome retry_courier_search(Call& call) {
  return answer_with(tavrena::retry_courier_search(call.state(), call.text("orderId")));
}

}  // namespace tavrena::commands
