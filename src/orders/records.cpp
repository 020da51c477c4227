/*
 * Reads and writes the order records as JSON by handing each type to the shared record templates,
 * which work from the key list in the type's own fields(). A key is therefore added or renamed
 * there, and the functions here stay as they are.
 */
#include "orders/records.hpp"

#include "base/strict_tree.hpp"

namespace tavrena {

namespace {

// The answer that carries one order: {"order": Order}.
struct OrderEnvelope {
  Order order;
  static constexpr auto fields() { return std::tuple{records::required("order", &OrderEnvelope::order)}; }
};

}  // namespace

std::optional<Order> read_order(const nlohmann::json& value) { return records::read_record<Order>(value); }

std::optional<OrdersResponse> read_orders_response(const nlohmann::json& value) {
  return records::read_record<OrdersResponse>(value);
}

std::optional<OrdersResponse> parse_orders_response(std::string_view text) {
  return records::parse_record<OrdersResponse>(text);
}

// Reads the whole envelope but hands back just the order in it.
std::optional<Order> read_order_response(const nlohmann::json& value) {
  return records::read_carried(value, &OrderEnvelope::order);
}

std::optional<DispatchResult> read_dispatch_result(const nlohmann::json& value) {
  return records::read_record<DispatchResult>(value);
}

nlohmann::ordered_json to_json(const Order& o) { return records::write_record(o); }

nlohmann::ordered_json to_json(const DispatchResult& d) { return records::write_record(d); }

nlohmann::ordered_json to_json(const OrdersPage& page) { return records::write_record(page); }

nlohmann::ordered_json ids_json(const std::vector<std::string>& ids) { return records::write_value(ids); }

}  // namespace tavrena
