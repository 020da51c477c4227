// The sample restaurant's money, as the platform keeps it: a sales history of simulated orders
// made day by day from the day's own seed (so a day's figures never change between runs), the
// balance ledger that follows from them, and the finance page, the sales report and the
// spreadsheet of any period built from that one history, so every figure adds up with the
// others.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform_double.hpp"

namespace tavrena::testing::finance_demo {

using Day = std::chrono::sys_days;

// "2024-05-01".
std::string day_text(Day day);
std::optional<Day> parse_day(std::string_view text);
// The calendar day in Tashkent (UTC+5) at `at`.
Day tashkent_day(Clock::time_point at);

struct Period {
  Day from;
  Day to;
};

// The period a request names, as the platform resolves it ("preset", or "from" with an optional
// "to"; a missing "to" runs to today), or the platform's refusal text.
std::variant<Period, std::string> resolve_period(const std::optional<std::string>& preset,
                                                 const std::optional<std::string>& from,
                                                 const std::optional<std::string>& to, Day today);

class FinanceBook {
 public:
  // The history of `history_days` days up to `now`; today's orders are those placed so far.
  explicit FinanceBook(Clock::time_point now = Clock::now(), int history_days = 200);

  Day today() const { return today_; }
  // {"report": Report}
  Json report(const Period& period) const;
  // The finance page (without the payment switches, which have a request of their own).
  Json finance(const Period& period) const;
  // The payment switches: cash and card on, Payme on, Click and Uzum not connected yet.
  static Json payment_methods();
  // The spreadsheet of the period (an .xlsx workbook), and the name the platform gives it. A
  // period that has ended always gives the same bytes.
  std::string workbook(const Period& period) const;
  static std::string workbook_name(const Period& period);
  // The current balance, whatever the period.
  std::int64_t balance() const;

  // Today as the desk has it: the order records placed today (Tashkent time; others are passed
  // over) take the place of today's simulated orders, each counted by its status (delivered,
  // cancelled, rejected, no courier, else still under way) with a commission line when it was
  // delivered; the book's clock moves on to `now` (never back). Earlier days stay as they are.
  void take_today(const std::vector<Json>& records, Clock::time_point now);

  // One simulated order.
  struct Order {
    Day day;
    int minute = 0;  // of the day, Tashkent time
    std::string id;
    std::string number;
    bool pickup = false;
    std::string method;                              // "cash", "card", "payme", "click"
    std::vector<std::pair<std::size_t, int>> lines;  // dish, quantity
    std::vector<std::int64_t> line_amounts;          // each line's amount, when it is not the menu price
    std::int64_t subtotal = 0;
    std::int64_t fee = 0;
    std::int64_t discount = 0;
    std::string promo;
    enum class Outcome { Delivered, Cancelled, Rejected, NoCourier, Active } outcome = Outcome::Delivered;
    std::string reason;  // why it was closed
    std::string actor;   // who closed it: "restaurant", "customer", "system"
    bool payment_failed = false;
    bool refunded = false;        // paid online, then paid back
    bool refund_pending = false;  // paid online, the refund still under way
    double accept = 0, kitchen = 0, delivery_leg = 0, total_minutes = 0;
    std::int64_t total() const { return subtotal + fee - discount; }
    std::int64_t commission_base() const { return subtotal - discount; }
    bool online() const { return method == "payme" || method == "click"; }
    bool paid_online() const { return online() && !payment_failed && outcome != Outcome::Rejected; }
  };

  // One line of the balance ledger.
  struct LedgerLine {
    std::string id;
    std::string kind;
    std::int64_t amount = 0;
    std::int64_t balance_before = 0;
    std::int64_t balance_after = 0;
    std::string reverses_id;
    std::string reversed_by;
    int order = -1;  // index in the history, -1: none
    std::int64_t base_amount = 0;
    std::string reason;
    std::string actor_name;
    Clock::time_point at;
  };

 private:
  std::vector<const Order*> orders_in(const Period& period) const;
  // The commission line of a delivered order (and its reversal when it was paid back).
  // Its lines are numbered on, or named `id` (and `id` + "_r").
  void add_commission(std::size_t order, Clock::time_point delivered_at, std::int64_t& week_commission,
                      const std::string& id = {});
  // Puts the lines in time order and carries the running balance through them.
  void chain_balances();

  Clock::time_point now_;
  Day today_;
  Day first_;
  std::vector<Order> orders_;       // in time order
  std::vector<LedgerLine> ledger_;  // in time order
  int line_number_ = 0;
};

}  // namespace tavrena::testing::finance_demo
