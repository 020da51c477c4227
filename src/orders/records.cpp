#include "orders/records.hpp"

#include "base/strict_json.hpp"

namespace tavrena {

namespace {

using Json = nlohmann::json;
using Out = nlohmann::ordered_json;

// The three kinds of field on top of ObjectReader: required (absent or null fails),
// optional (absent or null is none) and defaulted (absent is the default, null fails).
// Any failure sticks to the reader; the caller checks `ok()` once at the end.
class Fields {
 public:
  explicit Fields(const Json& value) : r_(value) {}
  bool ok() const { return r_.ok(); }

  std::string required_text(const char* key) { return r_.text(key); }
  std::optional<std::string> optional_text(const char* key) { return r_.opt_text(key); }
  std::optional<std::int64_t> optional_integer(const char* key) { return r_.opt_integer(key); }

  std::string text_or(const char* key, std::string_view fallback) { return r_.text_or(key, fallback); }
  std::int64_t integer_or(const char* key, std::int64_t fallback) { return r_.integer_or(key, fallback); }
  bool boolean_or(const char* key, bool fallback) { return r_.boolean_or(key, fallback); }

  template <class T>
  T required_record(const char* key, std::optional<T> (*read)(const Json&)) {
    const Json* v = r_.raw(key);
    if (v == nullptr) {
      r_.fail();
      return T{};
    }
    return take(read(*v));
  }

  template <class T>
  std::optional<T> optional_record(const char* key, std::optional<T> (*read)(const Json&)) {
    const Json* v = r_.raw(key);
    if (v == nullptr) return std::nullopt;
    auto out = read(*v);
    if (!out) r_.fail();
    return out;
  }

  template <class T>
  std::vector<T> list_or_empty(const char* key, std::optional<T> (*read)(const Json&)) {
    // Absent is none; null or another type where a default applies fails the reader.
    const Json* v = r_.opt_list(key);
    if (v == nullptr) return {};
    return list(*v, read);
  }

  template <class T>
  std::optional<std::vector<T>> optional_list(const char* key, std::optional<T> (*read)(const Json&)) {
    const Json* v = r_.raw(key);
    if (v == nullptr) return std::nullopt;
    return list(*v, read);
  }

 private:
  template <class T>
  T take(std::optional<T> value) {
    if (!value) {
      r_.fail();
      return T{};
    }
    return std::move(*value);
  }

  template <class T>
  std::vector<T> list(const Json& v, std::optional<T> (*read)(const Json&)) {
    std::vector<T> out;
    if (!v.is_array()) {
      r_.fail();
      return out;
    }
    out.reserve(v.size());
    for (const auto& element : v) {
      auto item = read(element);
      if (!item) {
        r_.fail();
        return {};
      }
      out.push_back(std::move(*item));
    }
    return out;
  }

  strict_json::ObjectReader r_;
};

template <class T>
std::optional<T> finish(const Fields& f, T value) {
  if (!f.ok()) return std::nullopt;
  return value;
}

std::optional<OrderCustomer> read_customer(const Json& value) {
  Fields f(value);
  OrderCustomer c;
  c.full_name = f.text_or("fullName", "");
  c.phone = f.text_or("phone", "");
  return finish(f, std::move(c));
}

std::optional<OrderAddress> read_address(const Json& value) {
  Fields f(value);
  OrderAddress a;
  a.line = f.optional_text("line");
  a.mahalla = f.optional_text("mahalla");
  a.city = f.optional_text("city");
  a.district = f.optional_text("district");
  a.street = f.optional_text("street");
  a.house = f.optional_text("house");
  a.apartment = f.optional_text("apartment");
  a.entrance = f.optional_text("entrance");
  a.floor = f.optional_text("floor");
  a.comment = f.optional_text("comment");
  return finish(f, std::move(a));
}

std::optional<OrderItemModifier> read_modifier(const Json& value) {
  Fields f(value);
  OrderItemModifier m;
  m.group = f.text_or("group", "");
  m.name = f.text_or("name", "");
  m.price_delta = f.integer_or("priceDelta", 0);
  return finish(f, std::move(m));
}

std::optional<OrderItem> read_item(const Json& value) {
  Fields f(value);
  OrderItem i;
  i.id = f.optional_text("id");
  i.name = f.text_or("name", "");
  i.quantity = f.integer_or("quantity", 0);
  i.unit_price = f.integer_or("unitPrice", 0);
  i.base_price = f.optional_integer("basePrice");
  i.modifiers = f.list_or_empty("modifiers", read_modifier);
  return finish(f, std::move(i));
}

std::optional<OrderPayment> read_payment(const Json& value) {
  Fields f(value);
  OrderPayment p;
  p.method = f.text_or("method", "");
  p.status = f.text_or("status", "");
  p.label = f.text_or("label", "");
  p.collect_on_delivery = f.integer_or("collectOnDelivery", 0);
  p.refunded_amount = f.integer_or("refundedAmount", 0);
  p.provider_label = f.optional_text("providerLabel");
  return finish(f, std::move(p));
}

std::optional<OrderCourier> read_courier(const Json& value) {
  Fields f(value);
  OrderCourier c;
  c.full_name = f.text_or("fullName", "");
  c.phone = f.text_or("phone", "");
  c.transport_type = f.optional_text("transportType");
  return finish(f, std::move(c));
}

std::optional<Reassignment> read_reassignment(const Json& value) {
  Fields f(value);
  Reassignment r;
  r.state = f.text_or("state", "");
  r.count = f.integer_or("count", 0);
  r.after_pickup = f.boolean_or("afterPickup", false);
  return finish(f, std::move(r));
}

std::optional<TimelineEvent> read_timeline_event(const Json& value) {
  Fields f(value);
  TimelineEvent e;
  e.id = f.optional_text("id");
  e.status = f.required_text("status");
  e.actor_kind = f.text_or("actorKind", "");
  e.actor_name = f.optional_text("actorName");
  e.note = f.optional_text("note");
  e.at = f.required_text("at");
  return finish(f, std::move(e));
}

Out opt(const std::optional<std::string>& v) { return v ? Out(*v) : Out(nullptr); }
Out opt(const std::optional<std::int64_t>& v) { return v ? Out(*v) : Out(nullptr); }

template <class T>
Out opt_record(const std::optional<T>& v, Out (*write)(const T&)) {
  return v ? write(*v) : Out(nullptr);
}

template <class T>
Out list(const std::vector<T>& items, Out (*write)(const T&)) {
  Out out = Out::array();
  for (const auto& item : items) out.push_back(write(item));
  return out;
}

Out write_customer(const OrderCustomer& c) {
  Out out;
  out["fullName"] = c.full_name;
  out["phone"] = c.phone;
  return out;
}

Out write_address(const OrderAddress& a) {
  Out out;
  out["line"] = opt(a.line);
  out["mahalla"] = opt(a.mahalla);
  out["city"] = opt(a.city);
  out["district"] = opt(a.district);
  out["street"] = opt(a.street);
  out["house"] = opt(a.house);
  out["apartment"] = opt(a.apartment);
  out["entrance"] = opt(a.entrance);
  out["floor"] = opt(a.floor);
  out["comment"] = opt(a.comment);
  return out;
}

Out write_modifier(const OrderItemModifier& m) {
  Out out;
  out["group"] = m.group;
  out["name"] = m.name;
  out["priceDelta"] = m.price_delta;
  return out;
}

Out write_item(const OrderItem& i) {
  Out out;
  out["id"] = opt(i.id);
  out["name"] = i.name;
  out["quantity"] = i.quantity;
  out["unitPrice"] = i.unit_price;
  out["basePrice"] = opt(i.base_price);
  out["modifiers"] = list(i.modifiers, write_modifier);
  return out;
}

Out write_payment(const OrderPayment& p) {
  Out out;
  out["method"] = p.method;
  out["status"] = p.status;
  out["label"] = p.label;
  out["collectOnDelivery"] = p.collect_on_delivery;
  out["refundedAmount"] = p.refunded_amount;
  out["providerLabel"] = opt(p.provider_label);
  return out;
}

Out write_courier(const OrderCourier& c) {
  Out out;
  out["fullName"] = c.full_name;
  out["phone"] = c.phone;
  out["transportType"] = opt(c.transport_type);
  return out;
}

Out write_reassignment(const Reassignment& r) {
  Out out;
  out["state"] = r.state;
  out["count"] = r.count;
  out["afterPickup"] = r.after_pickup;
  return out;
}

Out write_timeline_event(const TimelineEvent& e) {
  Out out;
  out["id"] = opt(e.id);
  out["status"] = e.status;
  out["actorKind"] = e.actor_kind;
  out["actorName"] = opt(e.actor_name);
  out["note"] = opt(e.note);
  out["at"] = e.at;
  return out;
}

Out write_order(const Order& o) { return to_json(o); }

}  // namespace

std::optional<Order> read_order(const Json& value) {
  Fields f(value);
  Order o;
  o.id = f.required_text("id");
  o.order_number = f.optional_text("orderNumber");
  o.status = f.required_text("status");
  o.status_reason = f.optional_text("statusReason");
  o.delivery_type = f.text_or("deliveryType", kDefaultDeliveryType);
  o.restaurant_id = f.optional_text("restaurantId");
  o.customer = f.optional_record("customer", read_customer);
  o.address = f.optional_record("address", read_address);
  o.items = f.list_or_empty("items", read_item);
  o.subtotal = f.integer_or("subtotal", 0);
  o.delivery_fee = f.integer_or("deliveryFee", 0);
  o.discount = f.integer_or("discount", 0);
  o.promo_code = f.optional_text("promoCode");
  o.total = f.integer_or("total", 0);
  o.payment_method = f.text_or("paymentMethod", "");
  o.payment = f.optional_record("payment", read_payment);
  o.courier_id = f.optional_text("courierId");
  o.courier = f.optional_record("courier", read_courier);
  o.preparation_time_minutes = f.optional_integer("preparationTimeMinutes");
  o.estimated_ready_at = f.optional_text("estimatedReadyAt");
  o.confirmed_at = f.optional_text("confirmedAt");
  o.ready_at = f.optional_text("readyAt");
  o.courier_arrived_at = f.optional_text("courierArrivedAt");
  o.picked_up_at = f.optional_text("pickedUpAt");
  o.delivered_at = f.optional_text("deliveredAt");
  o.created_at = f.optional_text("createdAt");
  o.updated_at = f.optional_text("updatedAt");
  o.reassignment = f.optional_record("reassignment", read_reassignment);
  o.timeline = f.optional_list("timeline", read_timeline_event);
  return finish(f, std::move(o));
}

std::optional<OrdersResponse> read_orders_response(const Json& value) {
  Fields f(value);
  OrdersResponse r;
  r.orders = f.list_or_empty("orders", read_order);
  r.next_cursor = f.optional_text("nextCursor");
  return finish(f, std::move(r));
}

std::optional<Order> read_order_response(const Json& value) {
  Fields f(value);
  Order o = f.required_record("order", read_order);
  return finish(f, std::move(o));
}

std::optional<DispatchResult> read_dispatch_result(const Json& value) {
  Fields f(value);
  DispatchResult d;
  d.outcome = f.text_or("outcome", "");
  d.reason = f.optional_text("reason");
  d.order = f.required_record("order", read_order);
  return finish(f, std::move(d));
}

Out to_json(const Order& o) {
  Out out;
  out["id"] = o.id;
  out["orderNumber"] = opt(o.order_number);
  out["status"] = o.status;
  out["statusReason"] = opt(o.status_reason);
  out["deliveryType"] = o.delivery_type;
  out["restaurantId"] = opt(o.restaurant_id);
  out["customer"] = opt_record(o.customer, write_customer);
  out["address"] = opt_record(o.address, write_address);
  out["items"] = list(o.items, write_item);
  out["subtotal"] = o.subtotal;
  out["deliveryFee"] = o.delivery_fee;
  out["discount"] = o.discount;
  out["promoCode"] = opt(o.promo_code);
  out["total"] = o.total;
  out["paymentMethod"] = o.payment_method;
  out["payment"] = opt_record(o.payment, write_payment);
  out["courierId"] = opt(o.courier_id);
  out["courier"] = opt_record(o.courier, write_courier);
  out["preparationTimeMinutes"] = opt(o.preparation_time_minutes);
  out["estimatedReadyAt"] = opt(o.estimated_ready_at);
  out["confirmedAt"] = opt(o.confirmed_at);
  out["readyAt"] = opt(o.ready_at);
  out["courierArrivedAt"] = opt(o.courier_arrived_at);
  out["pickedUpAt"] = opt(o.picked_up_at);
  out["deliveredAt"] = opt(o.delivered_at);
  out["createdAt"] = opt(o.created_at);
  out["updatedAt"] = opt(o.updated_at);
  out["reassignment"] = opt_record(o.reassignment, write_reassignment);
  if (o.timeline) out["timeline"] = list(*o.timeline, write_timeline_event);
  return out;
}

Out to_json(const DispatchResult& d) {
  Out out;
  out["outcome"] = d.outcome;
  out["reason"] = opt(d.reason);
  out["order"] = to_json(d.order);
  return out;
}

Out to_json(const OrdersPage& page) {
  Out out;
  out["orders"] = list(page.orders, write_order);
  out["nextCursor"] = opt(page.next_cursor);
  out["fromCache"] = page.from_cache;
  out["newOrderIds"] = ids_json(page.new_order_ids);
  return out;
}

Out ids_json(const std::vector<std::string>& ids) {
  Out out = Out::array();
  for (const auto& id : ids) out.push_back(id);
  return out;
}

}  // namespace tavrena
