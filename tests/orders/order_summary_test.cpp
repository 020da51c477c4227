// The day summary: reading, writing and the command.
#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/strict_json.hpp"
#include "order_test_support.hpp"
#include "orders/summary.hpp"
#include "summary_routes.hpp"

namespace tavrena::testing {
namespace {

using ::testing::ElementsAre;

struct SummaryCase {
  const char* name;
  std::string body;     // the platform's answer
  std::string written;  // the summary written to the interface; empty: the read fails
  friend void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }
};

class OrderSummaryReading : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(OrderSummaryReading, ReadsAndWrites) {
  const auto& c = GetParam();
  auto doc = strict_json::parse(c.body);
  std::optional<tavrena::Summary> s;  // the desk's, not the double's
  // Skipped when the text doesn't parse, which leaves the summary empty just as a refused record
  // does. Both kinds of failure then meet the same check.
  if (doc) s = read_summary_response(*doc);
  if (c.written.empty()) {
    EXPECT_FALSE(s) << c.body;
    return;
  }
  // Must stop the test here, because the next line dereferences the summary.
  ASSERT_TRUE(s) << c.body;
  EXPECT_EQ(*strict_json::write(to_json(*s)), c.written);
}

// Six keys, without todayRevenue, totalOrders and totalRevenue. Those three are left out when they
// have no value, while the plain counters are written as 0.
const std::string kDefaults = R"({"day":"","todayOrders":0,"newOrders":0,"preparing":0,"ready":0,"awaitingCourier":0})";

// A revenue of 0 is written, but a null or missing one drops the key, so "nothing earned" and "not
// told" stay apart. Null is accepted only for those optional figures: "preparing":null fails the
// whole summary. As with orders, 3.0 and 1e6 are refused for their form, though their values are
// whole. The first case sends its keys shuffled to show that the written order is fixed.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderSummaryReading,
    ::testing::Values(
        SummaryCase{"full",
                    R"({"summary":{"totalRevenue":99000000,"awaitingCourier":1,"ready":2,"preparing":3,"newOrders":4,)"
                    R"("todayRevenue":1250000,"todayOrders":17,"day":"2026-03-01","totalOrders":4200,"extra":[1]}})",
                    R"({"day":"2026-03-01","todayOrders":17,"todayRevenue":1250000,"newOrders":4,"preparing":3,)"
                    R"("ready":2,"awaitingCourier":1,"totalOrders":4200,"totalRevenue":99000000})"},
        SummaryCase{
            "without_revenue", R"({"summary":{"day":"2026-03-01","todayOrders":5,"newOrders":1}})",
            R"({"day":"2026-03-01","todayOrders":5,"newOrders":1,"preparing":0,"ready":0,"awaitingCourier":0})"},
        SummaryCase{
            "revenue_zero", R"({"summary":{"todayRevenue":0}})",
            R"({"day":"","todayOrders":0,"todayRevenue":0,"newOrders":0,"preparing":0,"ready":0,"awaitingCourier":0})"},
        SummaryCase{"revenue_null", R"({"summary":{"todayRevenue":null,"totalOrders":null}})", kDefaults},
        SummaryCase{"empty_summary", R"({"summary":{}})", kDefaults},
        SummaryCase{"other_key_beside", R"({"summary":{},"generatedAt":"x"})", kDefaults},
        SummaryCase{"empty_body", R"({})", ""}, SummaryCase{"summary_null", R"({"summary":null})", ""},
        SummaryCase{"summary_list", R"({"summary":[]})", ""},
        SummaryCase{"counter_fraction", R"({"summary":{"ready":3.0}})", ""},
        SummaryCase{"counter_exponent", R"({"summary":{"todayRevenue":1e6}})", ""},
        SummaryCase{"counter_text", R"({"summary":{"newOrders":"4"}})", ""},
        SummaryCase{"counter_null", R"({"summary":{"preparing":null}})", ""},
        SummaryCase{"day_null", R"({"summary":{"day":null}})", ""},
        SummaryCase{"day_number", R"({"summary":{"day":20260301}})", ""},
        SummaryCase{"counter_twice", R"({"summary":{"ready":1,"ready":2}})", ""},
        SummaryCase{"trailing", R"({"summary":{}}})", ""}),
    [](const ::testing::TestParamInfo<SummaryCase>& p) { return std::string(p.param.name); });

class OrderSummaryCommand : public DeskTest {};

TEST_F(OrderSummaryCommand, AnswersTheCountersWithoutASession) {
  platform_.summary().set_body(
      R"({"summary":{"day":"2026-03-01","todayOrders":17,"todayRevenue":1250000,"newOrders":4}})");
  const auto reply = call("get_restaurant_summary");
  ASSERT_TRUE(reply.contains("answer")) << reply.dump();
  // Counters the platform didn't send are filled with 0, so the answer has them even from a short
  // body. The totals weren't sent and stay out.
  EXPECT_EQ(reply["answer"].dump(),
            R"({"day":"2026-03-01","todayOrders":17,"todayRevenue":1250000,"newOrders":4,"preparing":0,"ready":0,)"
            R"("awaitingCourier":0})");
  // Exactly one request, so the command neither asks twice nor calls another path first.
  EXPECT_THAT(platform_.journal_lines(), ElementsAre("GET /api/restaurant/summary"));
}

TEST_F(OrderSummaryCommand, KeptBodyAnswersA304) {
  platform_.summary().set_body(R"({"summary":{"todayOrders":3}})");
  const auto first = call("get_restaurant_summary");
  const auto second = call("get_restaurant_summary");
  ASSERT_TRUE(first.contains("answer")) << first.dump();
  // The second answer must equal the first, although a 304 carries no body: it is built from the
  // body kept after the first call.
  EXPECT_EQ(second, first);
  const auto journal = platform_.journal();
  // Two entries show that the second call did ask the platform and wasn't answered from the kept
  // body alone.
  ASSERT_EQ(journal.size(), 2u);
  // Compared before the body is changed below, so the tag is still that of the body served first.
  EXPECT_EQ(journal[1].header("If-None-Match"), platform_.summary().etag());
  // A changed body is read fresh.
  platform_.summary().set_body(R"({"summary":{"todayOrders":4}})");
  // An answer of 3 here would mean the old body was used again after the platform had a new one.
  EXPECT_EQ(call("get_restaurant_summary")["answer"]["todayOrders"], 4);
}

TEST_F(OrderSummaryCommand, UnreadableBodyIsMalformedAndNotKept) {
  // The body is valid JSON and arrives normally; only the fraction makes it unreadable as a
  // summary. That is why the error below has no status.
  platform_.summary().set_body(R"({"summary":{"ready":3.0}})");
  const auto reply = call("get_restaurant_summary");
  EXPECT_EQ(reply.dump(), R"({"error":{"kind":"malformed","message":null,"status":null,"retryAfterSeconds":null}})");
  // Not kept: the next request carries no validator.
  (void)call("get_restaurant_summary");
  const auto journal = platform_.journal();
  ASSERT_EQ(journal.size(), 2u);
  // Had the bad body been kept, its tag would be sent here, and a 304 would lead back to the same
  // unreadable text.
  EXPECT_FALSE(journal[1].header("If-None-Match"));
}

TEST_F(OrderSummaryCommand, ErrorStatusIsAnswered) {
  // The scripted answer takes the place of the summary for this request. Its "error" text is what
  // must come back as the message, next to the status itself.
  platform_.script("GET", "/api/restaurant/summary", Fault::raw(503, R"({"error":"Texnik ishlar"})"));
  const auto reply = call("get_restaurant_summary");
  EXPECT_EQ(reply["error"]["kind"], "server");
  EXPECT_EQ(reply["error"]["status"], 503);
  EXPECT_EQ(reply["error"]["message"], "Texnik ishlar");
}

}  // namespace
}  // namespace tavrena::testing
