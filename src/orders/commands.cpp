#include "orders/commands.hpp"

#include "http/api_client.hpp"
#include "orders/actions.hpp"
#include "orders/summary.hpp"
#include "ring/ring.hpp"

namespace tavrena::commands {

namespace {
using enum ArgType;
using enum Obj;
constexpr auto A = Mode::Async;

// An order action: the API client, the ring and the order's id.
template <Result<Order> (*Action)(ApiClient&, Ring&, std::string_view)>
Outcome order_action(Call& c) {
  return answer_with(Action(c.get<ApiClient>(), c.get<Ring>(), c.text("orderId")));
}

// An order action that takes a reason.
template <Result<Order> (*Action)(ApiClient&, Ring&, std::string_view, std::string_view)>
Outcome order_action_with_reason(Call& c) {
  return answer_with(Action(c.get<ApiClient>(), c.get<Ring>(), c.text("orderId"), c.text("reason")));
}
}  // namespace

Rows orders_rows() {
  const auto id = req("orderId", Text);
  const auto reason = req("reason", Text);
  return {
      {"get_restaurant_summary",
       A,
       {},
       {State},
       [](Call& c) -> Outcome { return answer_with(get_restaurant_summary(c.get<ApiClient>())); }},
      {"get_order", A, {id}, {State}, order_action<get_order>},
      {"accept_order", A, {id}, {State}, order_action<accept_order>},
      {"reject_order", A, {id, reason}, {State}, order_action_with_reason<reject_order>},
      {"mark_order_ready", A, {id}, {State}, order_action<mark_order_ready>},
      {"cancel_order", A, {id, reason}, {State}, order_action_with_reason<cancel_order>},
      {"hand_over_order", A, {id}, {State}, order_action<hand_over_order>},
      {"retry_courier_search",
       A,
       {id},
       {State},
       [](Call& c) -> Outcome { return answer_with(retry_courier_search(c.get<ApiClient>(), c.text("orderId"))); }},
  };
}

}  // namespace tavrena::commands
