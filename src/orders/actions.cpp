#include "orders/actions.hpp"

#include <algorithm>
#include <cstdint>

#include "http/api_client.hpp"
#include "base/log.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"
#include "orders/unconfirmed_accepts.hpp"
#include "ring/ring.hpp"

namespace tavrena {

namespace {

std::shared_ptr<spdlog::logger> orders_log() { return logger("orders"); }

bool is_transition_target(std::string_view target) {
  return std::find(kTransitionTargets.begin(), kTransitionTargets.end(), target) != kTransitionTargets.end();
}

bool needs_reason(std::string_view target) { return target == "REJECTED" || target == "CANCELLED"; }

// No answer came, or a gateway gave up waiting for one (504): the platform may have made the
// move all the same.
bool answer_lost(const ApiError& error) {
  return error.kind == ApiErrorKind::Network || error.kind == ApiErrorKind::Timeout ||
         (error.kind == ApiErrorKind::Server && error.status == 504);
}

// Keeps the ring's waiting set in step with an order a command answers. Work that began
// before a logout, a session end or a new sign-in leaves the ring alone: its order belongs
// to a session that is over.
void track(ApiClient& api, Ring& ring, std::uint64_t epoch, const Order& order) {
  if (api.epoch() != epoch) {
    orders_log()->debug("order answered after the session changed; the ring is left alone");
    return;
  }
  ring.track_order(order.id, waits_for_answer(order));
}

Result<Order> tracked(ApiClient& api, Ring& ring, std::uint64_t epoch, Result<Order> result) {
  if (result) track(api, ring, epoch, *result);
  return result;
}

// An accept's second step, once its first has made the order `confirmed`: PREPARING, or, when
// the platform refuses that, the order as it now stands (the accept holds either way).
Result<Order> start_preparing(ApiClient& api, std::string_view order_id, Result<Order> confirmed) {
  auto preparing = transition_order(api, order_id, "PREPARING", std::nullopt);
  if (preparing) return preparing;

  const ApiErrorKind kind = preparing.error().kind;
  if (kind == ApiErrorKind::Unauthorized || kind == ApiErrorKind::NoSession) return preparing;

  auto current = fetch_order(api, order_id);
  if (current) return current;
  return confirmed;
}

}  // namespace

std::string reason_too_long_message() {
  return "Sabab " + std::to_string(kReasonLimit) + " belgidan oshmasligi kerak.";
}

std::optional<std::string> normalize_reason(std::string_view reason) {
  if (!text::is_valid_utf8(reason)) return std::nullopt;
  return text::collapse_whitespace(reason);
}

Result<std::string> order_path(std::string_view order_id) {
  if (!is_valid_id(order_id)) return ApiError(ApiErrorKind::Invalid);
  return "/api/orders/" + std::string(order_id);
}

Result<Order> fetch_order(ApiClient& api, std::string_view order_id) {
  auto path = order_path(order_id);
  if (!path) return path.error();
  auto fetched = api.get_json<Order>(*path, read_order_response);
  if (!fetched) return fetched.error();
  return std::move(fetched->value);
}

Result<Order> transition_order(ApiClient& api, std::string_view order_id, std::string_view target,
                               std::optional<std::string_view> reason) {
  if (!is_transition_target(target)) return ApiError(ApiErrorKind::Invalid);

  std::optional<std::string> kept_reason;
  if (reason) {
    auto normalized = normalize_reason(*reason);
    if (!normalized) return ApiError(ApiErrorKind::Invalid);
    if (text::count_chars(*normalized).value_or(0) > kReasonLimit) return invalid_input(reason_too_long_message());
    if (!normalized->empty()) kept_reason = std::move(*normalized);
  }
  if (needs_reason(target) && !kept_reason) return invalid_input(kReasonMissing);

  auto path = order_path(order_id);
  if (!path) return path.error();

  nlohmann::ordered_json body;
  body["status"] = target;
  if (kept_reason) body["reason"] = *kept_reason;
  auto text = strict_json::write(body);
  if (!text) return ApiError(ApiErrorKind::Invalid);

  auto moved =
      api.send_json<Order>("PATCH", *path, RequestBody::raw("application/json", std::move(*text)), read_order_response);
  if (moved) return moved;

  const ApiErrorKind kind = moved.error().kind;
  if (!answer_lost(moved.error())) return moved;

  // The platform may have made the move although its answer never arrived.
  orders_log()->info("PATCH order {}: answer lost ({}); re-reading before deciding", target, log_name(kind));
  auto reread = fetch_order(api, order_id);
  if (reread && reread->status == target) {
    orders_log()->info("PATCH order {}: the move had gone through", target);
    return reread;
  }
  return moved;
}

Result<Order> get_order(ApiClient& api, Ring& ring, UnconfirmedAccepts& accepts, std::string_view order_id) {
  const auto epoch = api.epoch();
  auto read = fetch_order(api, order_id);
  // While it still waits, this desk's accept may land yet; once it stands anywhere else the
  // accept has landed or never will.
  if (read && !waits_for_answer(*read) && accepts.take(order_id, epoch) && read->status == "CONFIRMED") {
    orders_log()->info("accept found made late; sending its second step");
    return tracked(api, ring, epoch, start_preparing(api, order_id, std::move(read)));
  }
  return tracked(api, ring, epoch, std::move(read));
}

Result<Order> accept_order(ApiClient& api, Ring& ring, UnconfirmedAccepts& accepts, std::string_view order_id) {
  const auto epoch = api.epoch();
  auto confirmed = transition_order(api, order_id, "CONFIRMED", std::nullopt);
  if (!confirmed) {
    if (answer_lost(confirmed.error())) accepts.add(order_id, epoch);
    return confirmed;
  }
  accepts.take(order_id, epoch);
  return tracked(api, ring, epoch, start_preparing(api, order_id, std::move(confirmed)));
}

Result<Order> reject_order(ApiClient& api, Ring& ring, std::string_view order_id, std::string_view reason) {
  const auto epoch = api.epoch();
  return tracked(api, ring, epoch, transition_order(api, order_id, "REJECTED", reason));
}

Result<Order> mark_order_ready(ApiClient& api, Ring& ring, std::string_view order_id) {
  const auto epoch = api.epoch();
  auto current = fetch_order(api, order_id);
  if (!current) return current;
  if (current->status == "CONFIRMED") {
    auto preparing = transition_order(api, order_id, "PREPARING", std::nullopt);
    if (!preparing) return preparing;
  }
  return tracked(api, ring, epoch, transition_order(api, order_id, "READY_FOR_PICKUP", std::nullopt));
}

Result<Order> cancel_order(ApiClient& api, Ring& ring, std::string_view order_id, std::string_view reason) {
  const auto epoch = api.epoch();
  return tracked(api, ring, epoch, transition_order(api, order_id, "CANCELLED", reason));
}

Result<Order> hand_over_order(ApiClient& api, Ring& ring, std::string_view order_id) {
  const auto epoch = api.epoch();
  return tracked(api, ring, epoch, transition_order(api, order_id, "DELIVERED", std::nullopt));
}

Result<DispatchResult> retry_courier_search(ApiClient& api, std::string_view order_id) {
  auto path = order_path(order_id);
  if (!path) return path.error();
  return api.send_json<DispatchResult>("POST", *path + "/dispatch", RequestBody::none(), read_dispatch_result);
}

}  // namespace tavrena
