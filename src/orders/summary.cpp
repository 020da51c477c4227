#include "orders/summary.hpp"

#include "http/api_client.hpp"
#include "base/strict_json.hpp"

namespace tavrena {

namespace {
std::int64_t integer_or_zero(strict_json::ObjectReader& r, const char* key) { return r.integer_or(key, 0); }
}  // namespace

std::optional<Summary> read_summary(const nlohmann::json& value) {
  strict_json::ObjectReader r(value);
  Summary s;
  if (r.has("day")) s.day = r.text("day");
  s.today_orders = integer_or_zero(r, "todayOrders");
  s.today_revenue = r.opt_integer("todayRevenue");
  s.new_orders = integer_or_zero(r, "newOrders");
  s.preparing = integer_or_zero(r, "preparing");
  s.ready = integer_or_zero(r, "ready");
  s.awaiting_courier = integer_or_zero(r, "awaitingCourier");
  s.total_orders = r.opt_integer("totalOrders");
  s.total_revenue = r.opt_integer("totalRevenue");
  if (!r.ok()) return std::nullopt;
  return s;
}

std::optional<Summary> read_summary_response(const nlohmann::json& value) {
  strict_json::ObjectReader r(value);
  const auto* summary = r.raw("summary");
  if (!r.ok() || summary == nullptr) return std::nullopt;
  return read_summary(*summary);
}

nlohmann::ordered_json to_json(const Summary& s) {
  nlohmann::ordered_json out;
  out["day"] = s.day;
  out["todayOrders"] = s.today_orders;
  if (s.today_revenue) out["todayRevenue"] = *s.today_revenue;
  out["newOrders"] = s.new_orders;
  out["preparing"] = s.preparing;
  out["ready"] = s.ready;
  out["awaitingCourier"] = s.awaiting_courier;
  if (s.total_orders) out["totalOrders"] = *s.total_orders;
  if (s.total_revenue) out["totalRevenue"] = *s.total_revenue;
  return out;
}

Result<Summary> get_restaurant_summary(ApiClient& api) {
  auto fetched = api.get_json<Summary>("/api/restaurant/summary", read_summary_response);
  if (!fetched) return fetched.error();
  return std::move(fetched->value);
}

}  // namespace tavrena
