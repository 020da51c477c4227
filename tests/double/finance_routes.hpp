// The restaurant's money on the double, from the sample restaurant's sales history
// (finance_book.hpp), made the first time a finance route is asked so that doubles which never
// show money pay nothing for it.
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
struct Call;
struct Answer;

class FinanceRoutes {
 public:
  explicit FinanceRoutes(RouteTable& routes);

  // The history, made on first use; `now` fixes its last day when given before that.
  finance_demo::FinanceBook& book(std::optional<Clock::time_point> now = std::nullopt);

 private:
  template <typename Build>
  Answer for_period(const Call& call, Build build);

  std::mutex mu_;
  std::unique_ptr<finance_demo::FinanceBook> book_;
};

}  // namespace tavrena::testing
