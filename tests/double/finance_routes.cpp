/*
 * Answers the finance requests from one sales book that is made on first use and shared by the
 * handlers. The routes with a period go through for_period, which takes the lock, brings the book
 * up to date, turns the query into a period and hands both to the route's lambda; a refused period
 * never reaches it. Payment methods come from a static call and need neither the lock nor the
 * book. The handlers capture `this`, so the object must stay in place while the routes can be
 * called.
 */
#include "finance_routes.hpp"

#include "double_core.hpp"
#include "order_routes.hpp"

namespace tavrena::testing {

FinanceRoutes::FinanceRoutes(RouteTable& routes, const OrderRoutes& orders) : orders_(orders) {
  routes.add("GET", "/api/restaurant/finance", Access::Staff, [this](const Call& call) {
    return for_period(call, [](auto& book, const auto& period) { return json_answer(200, book.finance(period)); });
  });
  routes.add("GET", "/api/payments/methods", Access::Staff,
             [](const Call&) { return json_answer(200, finance_demo::FinanceBook::payment_methods()); });
  routes.add("GET", "/api/restaurant/report", Access::Staff, [this](const Call& call) {
    return for_period(call, [](auto& book, const auto& period) { return json_answer(200, book.report(period)); });
  });
  routes.add("GET", "/api/restaurant/report/export", Access::Staff, [this](const Call& call) {
    return for_period(call, [](auto& book, const auto& period) {
      Answer answer;
      answer.body = book.workbook(period);
      answer.content_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
      answer.headers.emplace_back("Content-Disposition",
                                  "attachment; filename=\"" + finance_demo::FinanceBook::workbook_name(period) + "\"");
      return answer;
    });
  });
}

finance_demo::FinanceBook& FinanceRoutes::book(std::optional<Clock::time_point> now) {
  std::lock_guard lock(mu_);
  return book_locked(now);
}

void FinanceRoutes::follow_orders(bool follow) {
  std::lock_guard lock(mu_);
  follow_ = follow;
}

finance_demo::FinanceBook& FinanceRoutes::book_locked(std::optional<Clock::time_point> now) {
  // `now` dates the book only on the call that makes it; afterwards it matters only for the desk's
  // orders below.
  if (!book_) book_ = std::make_unique<finance_demo::FinanceBook>(now.value_or(Clock::now()));
  if (follow_) book_->take_today(orders_.all(), now.value_or(Clock::now()));
  return *book_;
}

// Under the lock: the book is brought up to the desk's orders and read by one request at a time.
template <typename Build>
Answer FinanceRoutes::for_period(const Call& call, Build build) {
  std::lock_guard lock(mu_);
  auto& history = book_locked(std::nullopt);
  auto period =
      finance_demo::resolve_period(call.param("preset"), call.param("from"), call.param("to"), history.today());
  // A string in the variant is the refusal's text; otherwise it holds the Period taken below.
  if (auto* refusal = std::get_if<std::string>(&period)) return bad_request(*refusal);
  return build(history, std::get<finance_demo::Period>(period));
}

}  // namespace tavrena::testing
