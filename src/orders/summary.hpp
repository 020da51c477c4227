// The restaurant's counters for the day, as the dashboard shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

#include "http/api_error.hpp"

namespace tavrena {

class ApiClient;

struct Summary {
  std::string day;  // the platform's date text, passed through
  std::int64_t today_orders = 0;
  std::optional<std::int64_t> today_revenue;  // whole so'm
  std::int64_t new_orders = 0;
  std::int64_t preparing = 0;
  std::int64_t ready = 0;
  std::int64_t awaiting_courier = 0;
  std::optional<std::int64_t> total_orders;
  std::optional<std::int64_t> total_revenue;
  bool operator==(const Summary&) const = default;
  static constexpr auto fields() {
    using R = Summary;
    using records::field;
    return std::tuple{field("day", &R::day),
                      field("todayOrders", &R::today_orders),
                      records::omitted_when_absent("todayRevenue", &R::today_revenue),
                      field("newOrders", &R::new_orders),
                      field("preparing", &R::preparing),
                      field("ready", &R::ready),
                      field("awaitingCourier", &R::awaiting_courier),
                      records::omitted_when_absent("totalOrders", &R::total_orders),
                      records::omitted_when_absent("totalRevenue", &R::total_revenue)};
  }
};

std::optional<Summary> read_summary(const nlohmann::json& value);
// {"summary": Summary}; "summary" is required.
std::optional<Summary> read_summary_response(const nlohmann::json& value);
// The nine keys in their order; the three optional counters are left out when none.
nlohmann::ordered_json to_json(const Summary& summary);

// GET "/api/restaurant/summary" through the response cache.
Result<Summary> get_restaurant_summary(ApiClient& api);

}  // namespace tavrena
