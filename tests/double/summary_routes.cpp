/*
 * Answers the restaurant summary either with a fixed body a test has set or with counters worked
 * out from the orders at the time of each call. The route, body() and etag() share one path, so
 * the ETag is computed from the same text a GET would send. The mutex guards only the fixed body.
 */
#include "summary_routes.hpp"

#include "http_text.hpp"

namespace tavrena::testing {

SummaryRoutes::SummaryRoutes(RouteTable& routes, const OrderRoutes& orders) : orders_(orders) {
  routes.add("GET", "/api/restaurant/summary", Access::Staff, [this](const Call&) {
    Answer answer;
    answer.body = body();
    return answer;
  });
}

void SummaryRoutes::set_body(std::optional<std::string> body) {
  std::lock_guard lock(mu_);
  body_ = std::move(body);
}

std::string SummaryRoutes::body() const {
  {
    // The lock ends with this block, so it is not held while the orders are walked.
    std::lock_guard lock(mu_);
    if (body_) return *body_;
  }
  return Json{{"summary", counted()}}.dump();
}

std::string SummaryRoutes::etag() const { return etag_of(body()); }

// The day is the Tashkent date (UTC+5).
Json SummaryRoutes::counted() const {
  // Shifting the instant by five hours before formatting makes the first ten characters the local
  // date: 19:30 UTC on 2024-05-31 becomes 2024-06-01.
  const auto local = Clock::now() + std::chrono::hours(5);
  const std::string day = rfc3339(local).substr(0, 10);
  std::int64_t today_orders = 0, revenue = 0, fresh = 0, preparing = 0, ready = 0, awaiting = 0, total_revenue = 0,
               total_orders = 0;
  orders_.for_each([&](const Json& o) {
    const std::string status = text_of(o, "status");
    const auto created = parse_rfc3339(text_of(o, "createdAt"));
    // An order whose creation time cannot be parsed is never today's, but still enters the totals
    // and the status counters.
    const bool today = created && rfc3339(*created + std::chrono::hours(5)).substr(0, 10) == day;
    // Rejected, cancelled and unpaid orders bring no revenue, though they do count as orders.
    const bool counted = status != "REJECTED" && status != "CANCELLED" && status != "AWAITING_PAYMENT";
    // A missing or non-integer total adds 0 instead of throwing.
    const std::int64_t total =
        o.contains("total") && o["total"].is_number_integer() ? o["total"].get<std::int64_t>() : 0;
    ++total_orders;
    if (today) ++today_orders;
    if (today && counted) revenue += total;
    if (counted) total_revenue += total;
    if (status == "PENDING") ++fresh;
    if (status == "CONFIRMED" || status == "PREPARING") ++preparing;
    if (status == "READY_FOR_PICKUP") ++ready;
    if (status == "COURIER_SEARCHING" || status == "NO_COURIER") ++awaiting;
  });
  return Json{{"day", day},
              {"todayOrders", today_orders},
              {"todayRevenue", revenue},
              {"newOrders", fresh},
              {"preparing", preparing},
              {"ready", ready},
              {"awaitingCourier", awaiting},
              {"totalOrders", total_orders},
              {"totalRevenue", total_revenue}};
}

}  // namespace tavrena::testing
