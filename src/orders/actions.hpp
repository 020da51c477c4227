// What the restaurant does with one order: read it, accept, reject, declare it ready,
// cancel, hand it over, and ask the platform to search a courier again. Every status change
// goes through `transition_order`, which reads the order back when the answer to its PATCH
// is lost on the way.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "http/api_error.hpp"
#include "orders/records.hpp"

namespace tavrena {

class ApiClient;
class Ring;
class UnconfirmedAccepts;

// The statuses `transition_order` moves an order to.
inline constexpr std::array<std::string_view, 7> kTransitionTargets = {
    "CONFIRMED", "REJECTED", "PREPARING", "COURIER_SEARCHING", "READY_FOR_PICKUP", "CANCELLED", "DELIVERED",
};
inline constexpr std::size_t kReasonLimit = 300;  // characters, after normalising
inline constexpr std::string_view kReasonMissing = "Sababni tanlang.";
// "Sabab 300 belgidan oshmasligi kerak."
std::string reason_too_long_message();

// Every run of Unicode white space becomes one ASCII space, none at either end. nullopt for
// text that is not UTF-8.
std::optional<std::string> normalize_reason(std::string_view reason);

// "/api/orders/<id>", or `invalid` without a message for an id that breaks the identifier rule.
Result<std::string> order_path(std::string_view order_id);

// GET of the order path through the response cache.
Result<Order> fetch_order(ApiClient& api, std::string_view order_id);
// PATCH of the order path to `target` (one of kTransitionTargets), with the reason when one
// remains after normalising. When the answer is lost (`network`, `timeout`, or a gateway's 504)
// the order is read once; if it already stands at `target`, that order is the success.
Result<Order> transition_order(ApiClient& api, std::string_view order_id, std::string_view target,
                               std::optional<std::string_view> reason);

// The commands. All but `retry_courier_search` keep the ring's waiting set in step with the
// order they answer.
//
// An accept whose first step got no answer and is not found made is kept in `accepts`: the
// platform may still carry it out. A later read of that order (`get_order`, or another accept)
// that finds it confirmed sends the accept's second step then, once, and answers the order as
// that step leaves it.
Result<Order> get_order(ApiClient& api, Ring& ring, UnconfirmedAccepts& accepts, std::string_view order_id);
Result<Order> accept_order(ApiClient& api, Ring& ring, UnconfirmedAccepts& accepts, std::string_view order_id);
Result<Order> reject_order(ApiClient& api, Ring& ring, std::string_view order_id, std::string_view reason);
Result<Order> mark_order_ready(ApiClient& api, Ring& ring, std::string_view order_id);
Result<Order> cancel_order(ApiClient& api, Ring& ring, std::string_view order_id, std::string_view reason);
Result<Order> hand_over_order(ApiClient& api, Ring& ring, std::string_view order_id);
Result<DispatchResult> retry_courier_search(ApiClient& api, std::string_view order_id);

}  // namespace tavrena
