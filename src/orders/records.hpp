// The order record as the platform sends it and as the interface receives it, its part
// records and the answer envelopes that carry orders.
//
// Readers are strict: a missing or null required field, a null where a default applies, a
// value of another JSON type, an integer with a fraction or an exponent or outside int64,
// or a key given twice make the whole read fail; one unreadable order makes the whole
// envelope unreadable. Unknown keys are skipped and never passed on. Texts such as the
// status or the delivery type are passed through as they come.
//
// Writers give every key of a record in its fixed order: an absent optional value as null,
// an absent defaulted one as its default. Only an order's "timeline" is left out when absent.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

namespace tavrena {

struct OrderCustomer {
  std::string full_name;
  std::string phone;
  bool operator==(const OrderCustomer&) const = default;
  static constexpr auto fields() {
    using R = OrderCustomer;
    using records::field, records::required;
    return std::tuple{field("fullName", &R::full_name), field("phone", &R::phone)};
  }
};

struct OrderAddress {
  std::optional<std::string> line;
  std::optional<std::string> mahalla;
  std::optional<std::string> city;
  std::optional<std::string> district;
  std::optional<std::string> street;
  std::optional<std::string> house;
  std::optional<std::string> apartment;
  std::optional<std::string> entrance;
  std::optional<std::string> floor;
  std::optional<std::string> comment;
  bool operator==(const OrderAddress&) const = default;
  static constexpr auto fields() {
    using R = OrderAddress;
    using records::field, records::required;
    return std::tuple{field("line", &R::line),           field("mahalla", &R::mahalla),   field("city", &R::city),
                      field("district", &R::district),   field("street", &R::street),     field("house", &R::house),
                      field("apartment", &R::apartment), field("entrance", &R::entrance), field("floor", &R::floor),
                      field("comment", &R::comment)};
  }
};

// An add-on chosen for an order line.
struct OrderItemModifier {
  std::string group;
  std::string name;
  std::int64_t price_delta = 0;
  bool operator==(const OrderItemModifier&) const = default;
  static constexpr auto fields() {
    using R = OrderItemModifier;
    using records::field, records::required;
    return std::tuple{field("group", &R::group), field("name", &R::name), field("priceDelta", &R::price_delta)};
  }
};

// One line of an order. Amounts are whole so'm.
struct OrderItem {
  std::optional<std::string> id;
  std::string name;
  std::int64_t quantity = 0;
  std::int64_t unit_price = 0;
  std::optional<std::int64_t> base_price;
  std::vector<OrderItemModifier> modifiers;
  bool operator==(const OrderItem&) const = default;
  static constexpr auto fields() {
    using R = OrderItem;
    using records::field, records::required;
    return std::tuple{field("id", &R::id),
                      field("name", &R::name),
                      field("quantity", &R::quantity),
                      field("unitPrice", &R::unit_price),
                      field("basePrice", &R::base_price),
                      field("modifiers", &R::modifiers)};
  }
};

struct OrderPayment {
  std::string method;
  std::string status;
  std::string label;
  std::int64_t collect_on_delivery = 0;  // the sum still to collect from the customer
  std::int64_t refunded_amount = 0;
  std::optional<std::string> provider_label;
  bool operator==(const OrderPayment&) const = default;
  static constexpr auto fields() {
    using R = OrderPayment;
    using records::field, records::required;
    return std::tuple{field("method", &R::method),
                      field("status", &R::status),
                      field("label", &R::label),
                      field("collectOnDelivery", &R::collect_on_delivery),
                      field("refundedAmount", &R::refunded_amount),
                      field("providerLabel", &R::provider_label)};
  }
};

struct OrderCourier {
  std::string full_name;
  std::string phone;
  std::optional<std::string> transport_type;
  bool operator==(const OrderCourier&) const = default;
  static constexpr auto fields() {
    using R = OrderCourier;
    using records::field, records::required;
    return std::tuple{field("fullName", &R::full_name), field("phone", &R::phone),
                      field("transportType", &R::transport_type)};
  }
};

// The courier reassignment state of an order.
struct Reassignment {
  std::string state;
  std::int64_t count = 0;
  bool after_pickup = false;
  bool operator==(const Reassignment&) const = default;
  static constexpr auto fields() {
    using R = Reassignment;
    using records::field, records::required;
    return std::tuple{field("state", &R::state), field("count", &R::count), field("afterPickup", &R::after_pickup)};
  }
};

// One step in an order's history.
struct TimelineEvent {
  std::optional<std::string> id;
  std::string status;
  std::string actor_kind;
  std::optional<std::string> actor_name;
  std::optional<std::string> note;
  std::string at;
  bool operator==(const TimelineEvent&) const = default;
  static constexpr auto fields() {
    using R = TimelineEvent;
    using records::field, records::required;
    return std::tuple{field("id", &R::id),
                      required("status", &R::status),
                      field("actorKind", &R::actor_kind),
                      field("actorName", &R::actor_name),
                      field("note", &R::note),
                      required("at", &R::at)};
  }
};

inline constexpr const char* kDefaultDeliveryType = "DELIVERY";

struct Order {
  std::string id;
  std::optional<std::string> order_number;
  std::string status;
  std::optional<std::string> status_reason;
  std::string delivery_type = kDefaultDeliveryType;
  std::optional<std::string> restaurant_id;
  std::optional<OrderCustomer> customer;
  std::optional<OrderAddress> address;
  std::vector<OrderItem> items;
  std::int64_t subtotal = 0;
  std::int64_t delivery_fee = 0;
  std::int64_t discount = 0;
  std::optional<std::string> promo_code;
  std::int64_t total = 0;
  std::string payment_method;
  std::optional<OrderPayment> payment;
  std::optional<std::string> courier_id;
  std::optional<OrderCourier> courier;
  std::optional<std::int64_t> preparation_time_minutes;
  std::optional<std::string> estimated_ready_at;
  std::optional<std::string> confirmed_at;
  std::optional<std::string> ready_at;
  std::optional<std::string> courier_arrived_at;
  std::optional<std::string> picked_up_at;
  std::optional<std::string> delivered_at;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::optional<Reassignment> reassignment;
  // None: the platform sent no history; the written order then has no key "timeline".
  std::optional<std::vector<TimelineEvent>> timeline;
  bool operator==(const Order&) const = default;
  static constexpr auto fields() {
    using R = Order;
    using records::field, records::required;
    return std::tuple{required("id", &R::id),
                      field("orderNumber", &R::order_number),
                      required("status", &R::status),
                      field("statusReason", &R::status_reason),
                      field("deliveryType", &R::delivery_type),
                      field("restaurantId", &R::restaurant_id),
                      field("customer", &R::customer),
                      field("address", &R::address),
                      field("items", &R::items),
                      field("subtotal", &R::subtotal),
                      field("deliveryFee", &R::delivery_fee),
                      field("discount", &R::discount),
                      field("promoCode", &R::promo_code),
                      field("total", &R::total),
                      field("paymentMethod", &R::payment_method),
                      field("payment", &R::payment),
                      field("courierId", &R::courier_id),
                      field("courier", &R::courier),
                      field("preparationTimeMinutes", &R::preparation_time_minutes),
                      field("estimatedReadyAt", &R::estimated_ready_at),
                      field("confirmedAt", &R::confirmed_at),
                      field("readyAt", &R::ready_at),
                      field("courierArrivedAt", &R::courier_arrived_at),
                      field("pickedUpAt", &R::picked_up_at),
                      field("deliveredAt", &R::delivered_at),
                      field("createdAt", &R::created_at),
                      field("updatedAt", &R::updated_at),
                      field("reassignment", &R::reassignment),
                      records::omitted_when_absent("timeline", &R::timeline)};
  }
};

// Whether an order waits for the restaurant's answer, to be accepted or rejected: its status is
// exactly "PENDING". Whatever asks whether an order waits asks here; the ring is told the answer.
inline bool waits_for_answer(std::string_view status) { return status == "PENDING"; }
inline bool waits_for_answer(const Order& o) { return waits_for_answer(o.status); }

// How many of `orders` wait for an answer.
inline std::size_t count_waiting(std::span<const Order> orders) {
  return static_cast<std::size_t>(
      std::count_if(orders.begin(), orders.end(), [](const Order& o) { return waits_for_answer(o); }));
}

// Whether nothing more happens to an order: delivered, cancelled or rejected.
inline bool is_final(const Order& o) {
  return o.status == "DELIVERED" || o.status == "CANCELLED" || o.status == "REJECTED";
}

// The answer of the order list and of its older pages: {"orders": [...], "nextCursor": ...}.
struct OrdersResponse {
  std::vector<Order> orders;
  std::optional<std::string> next_cursor;
  bool operator==(const OrdersResponse&) const = default;
  static constexpr auto fields() {
    using R = OrdersResponse;
    using records::field, records::required;
    return std::tuple{field("orders", &R::orders), field("nextCursor", &R::next_cursor)};
  }
};

// The answer of a courier search started again.
struct DispatchResult {
  std::string outcome;  // passed through; the interface knows "OFFERED"
  std::optional<std::string> reason;
  Order order;
  bool operator==(const DispatchResult&) const = default;
  static constexpr auto fields() {
    using R = DispatchResult;
    using records::field, records::required;
    return std::tuple{field("outcome", &R::outcome), field("reason", &R::reason), required("order", &R::order)};
  }
};

// One page of orders for the interface: the answer of the list commands and the payload of
// "orders:page".
struct OrdersPage {
  std::vector<Order> orders;
  std::optional<std::string> next_cursor;
  bool from_cache = false;                 // the orders are a kept copy
  std::vector<std::string> new_order_ids;  // orders that newly wait, in page order
  bool operator==(const OrdersPage&) const = default;
  static constexpr auto fields() {
    using R = OrdersPage;
    using records::field, records::required;
    return std::tuple{field("orders", &R::orders), field("nextCursor", &R::next_cursor),
                      field("fromCache", &R::from_cache), field("newOrderIds", &R::new_order_ids)};
  }
};

// Readers of JSON values already parsed by strict_json::parse; nullopt when the value does
// not read as the record.
std::optional<Order> read_order(const nlohmann::json& value);
// {"orders": [Order…] (absent: none), "nextCursor": text|null}.
std::optional<OrdersResponse> read_orders_response(const nlohmann::json& value);
// The same, read straight from the answer's text (strict_json::parse's checks and the same
// reading), without making the JSON library's values first: the order list's pages are large.
std::optional<OrdersResponse> parse_orders_response(std::string_view text);
// {"order": Order}; "order" is required.
std::optional<Order> read_order_response(const nlohmann::json& value);
// {"outcome": text (absent: ""), "reason": text|null, "order": Order}.
std::optional<DispatchResult> read_dispatch_result(const nlohmann::json& value);

nlohmann::ordered_json to_json(const Order& order);
// {"outcome", "reason", "order"}.
nlohmann::ordered_json to_json(const DispatchResult& result);
// {"orders", "nextCursor", "fromCache", "newOrderIds"}.
nlohmann::ordered_json to_json(const OrdersPage& page);
// A JSON array of the ids, in list order.
nlohmann::ordered_json ids_json(const std::vector<std::string>& ids);

}  // namespace tavrena
