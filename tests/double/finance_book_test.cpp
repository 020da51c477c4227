// The sample restaurant's money: the periods the platform resolves, and figures of the report,
// the finance page and the ledger that add up with one another.
#include <gtest/gtest.h>

#include <numeric>

#include "finance_book.hpp"

namespace tavrena::testing::finance_demo {
namespace {

using namespace std::chrono;

// 2024-05-15 18:30 in Tashkent, a Wednesday.
const Clock::time_point kNow = sys_days(2024y / May / 15) + hours(13) + minutes(30);

// The text must be a real date: the optional is dereferenced unchecked, and an empty one would be
// undefined behaviour.
Day day(const char* text) { return *parse_day(text); }

// Adds in 64-bit integers, so totals compare exactly. Empty rows give 0, which matches only a
// total that is itself 0.
std::int64_t sum(const Json& rows, const char* key) {
  std::int64_t s = 0;
  for (const auto& r : rows) s += r[key].get<std::int64_t>();
  return s;
}

TEST(FinancePeriods, PresetsAndDatesResolveInTashkentTime) {
  const Day today = tashkent_day(kNow);
  EXPECT_EQ(day_text(today), "2024-05-15");
  // 19:00 UTC plus five hours is midnight, so the day is already 1 June; one minute earlier it is
  // 23:59 on 31 May.
  EXPECT_EQ(day_text(tashkent_day(sys_days(2024y / May / 31) + hours(19))), "2024-06-01");
  EXPECT_EQ(day_text(tashkent_day(sys_days(2024y / May / 31) + hours(18) + minutes(59))), "2024-05-31");
  // An empty optional stands for a field the request did not send; `first` and `last` are the
  // expected ends, both inclusive.
  struct Case {
    std::optional<std::string> preset, from, to;
    const char* first;
    const char* last;
  };
  // Today counts as one of the days: last7 is 9 to 15 May, and last30 is 15 days of April plus 15
  // of May. 29 February is valid because 2024 is a leap year.
  const Case cases[] = {
      {"today", {}, {}, "2024-05-15", "2024-05-15"},      {"yesterday", {}, {}, "2024-05-14", "2024-05-14"},
      {"last7", {}, {}, "2024-05-09", "2024-05-15"},      {"last30", {}, {}, "2024-04-16", "2024-05-15"},
      {"thisMonth", {}, {}, "2024-05-01", "2024-05-15"},  {"lastMonth", {}, {}, "2024-04-01", "2024-04-30"},
      {{}, "2024-05-10", {}, "2024-05-10", "2024-05-15"}, {{}, "2024-02-01", "2024-02-29", "2024-02-01", "2024-02-29"},
  };
  for (const auto& c : cases) {
    const auto p = resolve_period(c.preset, c.from, c.to, today);
    // Stops here on a refusal, since std::get<Period> would throw on a variant holding the text.
    ASSERT_TRUE(std::holds_alternative<Period>(p)) << c.preset.value_or(c.from.value_or(""));
    EXPECT_EQ(day_text(std::get<Period>(p).from), c.first);
    EXPECT_EQ(day_text(std::get<Period>(p).to), c.last);
  }
  // Preset names are case-sensitive: "today" resolves, "Today" is refused.
  EXPECT_EQ(std::get<std::string>(resolve_period("Today", {}, {}, today)), "Davr noto'g'ri.");
  // Both ends count: 31 + 29 + 31 + 2 = 93 days, one over the limit.
  EXPECT_EQ(std::get<std::string>(resolve_period({}, "2024-01-01", "2024-04-02", today)), "Davr 92 kundan oshmasin.");
  // Well-formed text is not enough; the day must exist in the calendar.
  EXPECT_EQ(std::get<std::string>(resolve_period({}, "2024-02-30", {}, today)), "Sana noto'g'ri.");
}

// gtest builds a new fixture for each test, so no test sees another's book. The fixed clock keeps
// the figures repeatable.
class SampleBook : public ::testing::Test {
 protected:
  FinanceBook book_{kNow};
  // A whole month that ended before kNow and lies well inside the default 200 days of history.
  Period month_{day("2024-04-01"), day("2024-04-30")};
};

TEST_F(SampleBook, TheReportAddsUp) {
  const Json r = book_.report(month_)["report"];
  const auto& t = r["totals"];
  EXPECT_GT(t["orders"].get<int>(), 500);
  // The five outcomes exclude one another, so each order is counted once.
  EXPECT_EQ(t["orders"], t["delivered"].get<int>() + t["cancelled"].get<int>() + t["rejected"].get<int>() +
                             t["noCourier"].get<int>() + t["active"].get<int>());
  ASSERT_EQ(r["days"].size(), 30u);
  EXPECT_EQ(r["period"]["days"], 30);
  EXPECT_EQ(sum(r["days"], "orders"), t["orders"]);
  EXPECT_EQ(sum(r["days"], "delivered"), t["delivered"]);
  const auto& m = r["money"];
  // The same sum as Order::total(), taken over delivered orders only.
  EXPECT_EQ(m["deliveredTotal"].get<std::int64_t>(), m["deliveredSubtotal"].get<std::int64_t>() +
                                                         m["deliveredDeliveryFee"].get<std::int64_t>() -
                                                         m["deliveredDiscount"].get<std::int64_t>());
  EXPECT_EQ(sum(r["days"], "deliveredTotal"), m["deliveredTotal"]);
  EXPECT_EQ(sum(m["byMethod"], "total"), m["deliveredTotal"]);
  EXPECT_EQ(sum(m["byMethod"], "orders"), t["delivered"]);
  // Dish amounts are before discount and without the delivery fee, so they match the subtotal, not
  // the total.
  EXPECT_EQ(sum(r["dishes"], "amount"), m["deliveredSubtotal"]);
  EXPECT_EQ(sum(r["days"], "cash"), m["cashByCourier"].get<std::int64_t>() + m["cashAtCounter"].get<std::int64_t>());
  EXPECT_EQ(sum(r["days"], "onlineNet"), m["online"]["net"]);
  // Orders that found no courier are counted apart and have no place among these reasons.
  EXPECT_EQ(sum(r["closed"]["reasons"], "count"), t["cancelled"].get<int>() + t["rejected"].get<int>());
  EXPECT_EQ(sum(r["promos"], "discount"), m["deliveredDiscount"]);
  EXPECT_FALSE(r["timing"]["kitchen"]["median"].is_null());
}

TEST_F(SampleBook, TheFinancePageAgreesWithTheReportAndTheLedger) {
  const Json r = book_.report(month_)["report"];
  const Json f = book_.finance(month_);
  const auto& rest = f["restaurant"];
  EXPECT_EQ(rest["gross"], r["money"]["deliveredTotal"]);
  EXPECT_EQ(rest["deliveredOrders"], r["totals"]["delivered"]);
  EXPECT_EQ(sum(rest["methods"], "takings"), rest["gross"]);
  // The base is split in two with nothing lost to rounding.
  EXPECT_EQ(rest["restaurantShare"].get<std::int64_t>() + rest["commission"].get<std::int64_t>(),
            rest["commissionableBase"]);
  // Commission lines less their reversals are the period's commission.
  EXPECT_EQ(-(rest["ledger"]["commissions"].get<std::int64_t>() + rest["ledger"]["reversals"].get<std::int64_t>()),
            rest["commission"]);
  // Must hold before the loops below, which would pass without checking anything on an empty
  // ledger.
  ASSERT_EQ(f["ledger"].size(), 300u);
  // Newest first, each line continuing the balance of the one before it.
  for (std::size_t i = 0; i + 1 < f["ledger"].size(); ++i) {
    // Line i is the newer one, so it starts from the balance that line i + 1 left.
    EXPECT_EQ(f["ledger"][i]["balanceBefore"], f["ledger"][i + 1]["balanceAfter"]) << i;
    // The times are compared as text; equal times are allowed.
    EXPECT_GE(f["ledger"][i]["createdAt"].get<std::string>(), f["ledger"][i + 1]["createdAt"].get<std::string>());
  }
  for (const auto& line : f["ledger"]) {
    // Amounts are signed: a balance going from 1000 to 900 needs a line of -100.
    EXPECT_EQ(line["balanceAfter"].get<std::int64_t>() - line["balanceBefore"].get<std::int64_t>(), line["amount"]);
  }
  // The balance is the current one even though the page is for April.
  EXPECT_EQ(rest["balance"], book_.balance());
}

TEST_F(SampleBook, TodayHoldsOnlyWhatWasPlacedSoFar) {
  const Period today{book_.today(), book_.today()};
  const Json r = book_.report(today)["report"];
  EXPECT_GT(r["totals"]["active"].get<int>(), 0);
  EXPECT_EQ(r["days"].size(), 1u);
  const Json f = book_.finance(today);
  // None of today's deliveries has been settled yet.
  EXPECT_EQ(f["restaurant"]["unsettledDelivered"], f["restaurant"]["deliveredOrders"]);
  // The period ends today, so its newest line, at index 0, must end on the current balance.
  EXPECT_EQ(f["ledger"][0]["balanceAfter"], f["restaurant"]["balance"]);
}

TEST_F(SampleBook, AnOldDayNeverChanges) {
  // Moving the clock also shifts the start of the history, yet April's rows must stay equal.
  FinanceBook later(kNow + days(3));
  EXPECT_EQ(later.report(month_)["report"]["days"], book_.report(month_)["report"]["days"]);
}

TEST_F(SampleBook, TheSpreadsheetIsAWorkbook) {
  const std::string bytes = book_.workbook(month_);
  ASSERT_GT(bytes.size(), 4000u);
  // An .xlsx file is a ZIP archive, and these four bytes open its first entry.
  EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");
  for (const char* part : {"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet4.xml"}) {
    // ZIP keeps entry names as plain text even when the contents are compressed, so a byte search
    // finds them.
    EXPECT_NE(bytes.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(FinanceBook::workbook_name(month_), "tavrena-hisobot_2024-04-01_2024-04-30.xlsx");
  // A past period gives the same bytes later on.
  EXPECT_EQ(FinanceBook(kNow + hours(30)).workbook(month_), bytes);
}

}  // namespace
}  // namespace tavrena::testing::finance_demo
