// The day's counters of the restaurant, counted from the orders.
//   GET /api/restaurant/summary   → {"summary"}
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "double_core.hpp"
#include "order_routes.hpp"

namespace tavrena::testing {

class SummaryRoutes {
 public:
  SummaryRoutes(RouteTable& routes, const OrderRoutes& orders);

  // The body the summary is answered with, exactly as given; none (the default): counted from
  // the orders the double holds.
  void set_body(std::optional<std::string> body);
  std::string body() const;
  std::string etag() const;  // the ETag the next GET answers with

 private:
  Json counted() const;

  const OrderRoutes& orders_;
  mutable std::mutex mu_;
  std::optional<std::string> body_;
};

}  // namespace tavrena::testing
