// The restaurant's money on the double, from the sample restaurant's sales history
// (finance_book.hpp), made the first time a finance route is asked so that doubles which never
// show money pay nothing for it. Following the desk's orders (the demo), today's figures are
// those of the orders the desk shows, counted anew at each request as they move on.
//   GET /api/restaurant/finance?<period>        → the finance page
//   GET /api/payments/methods                   → the payment switches
//   GET /api/restaurant/report?<period>         → {"report"}
//   GET /api/restaurant/report/export?<period>  → the period's .xlsx workbook, named in
//                                                 Content-Disposition
// <period> is preset=today|yesterday|last7|…, or from=YYYY-MM-DD[&to=YYYY-MM-DD]; a period the
// platform would refuse is answered 400 with its text.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "finance_book.hpp"

namespace tavrena::testing {

class RouteTable;
class OrderRoutes;
struct Call;
struct Answer;

class FinanceRoutes {
 public:
  FinanceRoutes(RouteTable& routes, const OrderRoutes& orders);

  // The history, made on first use; `now` fixes its last day when given before that. Following
  // the desk's orders, today is taken from them first.
  finance_demo::FinanceBook& book(std::optional<Clock::time_point> now = std::nullopt);
  // Today's orders from the desk's own orders instead of simulated ones.
  void follow_orders(bool follow);

 private:
  finance_demo::FinanceBook& book_locked(std::optional<Clock::time_point> now);
  template <typename Build>
  Answer for_period(const Call& call, Build build);

  const OrderRoutes& orders_;
  std::mutex mu_;
  bool follow_ = false;
  std::unique_ptr<finance_demo::FinanceBook> book_;
};

}  // namespace tavrena::testing
