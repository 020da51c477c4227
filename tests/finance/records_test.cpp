// The finance and report records: defaults for missing keys, the strictness that fails a whole
// answer, and the written form (every key, declared order, null for absent optional values).
#include <gtest/gtest.h>

#include <string>

#include "base/strict_json.hpp"
#include "finance/finance_records.hpp"
#include "finance/report_records.hpp"

namespace tavrena::finance {
namespace {

// Takes JSON bodies through strict parsing into typed records, then writes the records back and
// compares the text. The two body helpers give an empty optional both when parsing fails and when
// the record reader refuses, so the breach tests assert the refusal without telling which stage
// made it. Accepted bodies are compared as complete strings or subtrees, which pins key order,
// defaults and number spelling at once. A new, moved or renamed record field therefore shows up in
// the expected texts here.
std::optional<Finance> finance_of(std::string_view body) {
  auto doc = strict_json::parse(body);
  if (!doc) return std::nullopt;
  return read_record<Finance>(*doc);
}

// Unlike a finance body, which is the record itself, a report arrives inside a "report" member,
// and a body without that member is refused.
std::optional<Report> report_of(std::string_view body) {
  auto doc = strict_json::parse(body);
  if (!doc) return std::nullopt;
  return read_report_response(*doc);
}

// Compact output in the writer's own key order, so comparing it with a literal checks the order as
// well as the values.
std::string written(const auto& record) { return write_record(record).dump(); }

TEST(FinanceRecord, AnEmptyBodyGivesEveryDefaultWithEveryKeyWritten) {
  const auto f = finance_of("{}");
  ASSERT_TRUE(f);
  // A missing period still becomes an object of defaults and missing lists become empty arrays,
  // while restaurant and paymentStatus are optional and stay null.
  EXPECT_EQ(written(*f),
            R"({"period":{"from":"","to":"","days":0},"rules":[],"restaurant":null,"ledger":[],"paymentStatus":null})");
}

TEST(FinanceRecord, AFullPageIsWrittenInDeclaredOrderWithUnknownKeysDropped) {
  // The keys are sent out of order on purpose, so the expected text can't come from echoing the
  // input. Unknown keys sit at three depths: on the page, in a ledger entry and in a method.
  const auto f = finance_of(R"({
    "zzz": 1,
    "paymentStatus": {"methods": [], "catalog": []},
    "ledger": [{"createdAt": "2024-05-01T10:00:00Z", "amount": -1250, "kind": "RESTAURANT_COMMISSION",
                "balanceAfter": null, "orderNumber": "A-17", "rateBps": 1250, "extra": {"deep": [1, 2]}}],
    "restaurant": {"balance": -50000, "currentRateBps": 1250, "gross": 9223372036854775807,
                   "ledger": {"topUps": 100, "adjustments": -3},
                   "methods": [{"net": 5, "key": "cash", "integrated": true, "unknown": null}]},
    "rules": ["Komissiya faqat yetkazilgan buyurtmalardan."],
    "period": {"days": 7, "to": "2024-05-07", "from": "2024-05-01"}
  })");
  ASSERT_TRUE(f);
  // The two ledgers differ: the restaurant's is an object of sums, the page's a list of entries.
  // In the entry, balanceAfter was sent as null and balanceBefore was missing, and both are
  // written as null. The gross value must keep its last digit; passing through a double would
  // round it up to 9223372036854775808.
  EXPECT_EQ(
      written(*f),
      R"({"period":{"from":"2024-05-01","to":"2024-05-07","days":7},)"
      R"("rules":["Komissiya faqat yetkazilgan buyurtmalardan."],)"
      R"("restaurant":{"currentRateBps":1250,"deliveredOrders":0,"cancelledOrders":0,"gross":9223372036854775807,)"
      R"("settledOrders":0,"commissionableBase":0,"commission":0,"restaurantShare":0,"unsettledDelivered":0,)"
      R"("refunds":0,"methods":[{"key":"cash","label":"","integrated":true,"deliveredOrders":0,"takings":0,)"
      R"("cancelledOrders":0,"failedPayments":0,"refunds":0,"net":5}],"balance":-50000,)"
      R"("ledger":{"topUps":100,"commissions":0,"reversals":0,"adjustments":-3}},)"
      R"("ledger":[{"id":"","kind":"RESTAURANT_COMMISSION","amount":-1250,"balanceBefore":null,"balanceAfter":null,)"
      R"("reversesId":null,"reversedBy":null,"orderId":null,"orderNumber":"A-17","rateBps":1250,"baseAmount":null,)"
      R"("reason":null,"actorName":null,"createdAt":"2024-05-01T10:00:00Z"}],)"
      R"("paymentStatus":{"methods":[],"catalog":[]}})");
}

TEST(FinanceRecord, RestaurantNullOrMissingIsNull) {
  // Null is accepted here because the field is optional; for period or ledger the same null fails
  // the page.
  EXPECT_EQ(finance_of(R"({"restaurant":null})")->restaurant, std::nullopt);
  EXPECT_EQ(finance_of(R"({"rules":[]})")->restaurant, std::nullopt);
}

// Each body breaks one reading rule; each fails the whole page.
TEST(FinanceRecord, AnyBreachFailsTheWholePage) {
  // A missing key gets its default, but null in a field that isn't optional is a breach. Whole
  // numbers are judged by their spelling: 1e3 and 1.0 are refused although they equal 1000 and 1.
  // The two long balances lie one step outside the signed 64-bit range on either side. Repeated
  // keys are refused instead of letting one win, and so are text after the document and a top
  // level that isn't an object.
  for (const char* body : {
           R"({"period":null})",
           R"({"ledger":null})",
           R"({"rules":null})",
           R"({"rules":[null]})",
           R"({"rules":[1]})",
           R"({"restaurant":{"balance":1250.5}})",
           R"({"restaurant":{"balance":1e3}})",
           R"({"restaurant":{"balance":1.0}})",
           R"({"restaurant":{"balance":9223372036854775808}})",
           R"({"restaurant":{"balance":-9223372036854775809}})",
           R"({"restaurant":{"balance":"5"}})",
           R"({"restaurant":{"ledger":null}})",
           R"({"restaurant":{"methods":[{"integrated":"yes"}]}})",
           R"({"restaurant":{"methods":[{"key":null}]}})",
           R"({"ledger":[{"amount":null}]})",
           R"({"ledger":[{"kind":"A","kind":"B"}]})",
           R"({"period":{"days":1},"period":{"days":2}})",
           R"({"paymentStatus":{"methods":null}})",
           R"({} x)",
           R"({}{})",
           "",
           "[]",
           "null",
       }) {
    EXPECT_FALSE(finance_of(body)) << body;
  }
}

TEST(FinanceRecord, KeepsTheLargestAndSmallestWholeNumbers) {
  // Both limits themselves are valid. The smallest has no positive counterpart in 64 bits, so a
  // reader that took the digits first and negated them afterwards would overflow.
  const auto f = finance_of(R"({"restaurant":{"balance":-9223372036854775808,"gross":9223372036854775807}})");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->restaurant->balance, INT64_MIN);
  EXPECT_EQ(f->restaurant->gross, INT64_MAX);
}

TEST(PaymentStatusRecord, DefaultsAndStrictness) {
  EXPECT_EQ(written(*read_record<PaymentStatus>(nlohmann::json::object())), R"({"methods":[],"catalog":[]})");
  // An empty row is kept and filled with defaults, not skipped. The catalog is sent first but
  // written second.
  const auto p = read_record<PaymentStatus>(
      *strict_json::parse(R"({"catalog":[{"id":"payme","available":true,"x":1}],"methods":[{}]})"));
  ASSERT_TRUE(p);
  EXPECT_EQ(written(*p), R"({"methods":[{"id":"","available":false}],"catalog":[{"id":"payme","available":true}]})");
  EXPECT_FALSE(read_record<PaymentStatus>(*strict_json::parse(R"({"methods":[{"available":null}]})")));
}

TEST(ReportRecord, AnEmptyReportGivesEveryDefaultWithEveryKeyWritten) {
  const auto r = report_of(R"({"report":{}})");
  ASSERT_TRUE(r);
  // The medians start as null while their counts start at 0, so "no median" stays distinct from a
  // median of zero.
  EXPECT_EQ(written(*r),
            R"({"period":{"from":"","to":"","days":0},"generatedAt":"",)"
            R"("totals":{"orders":0,"delivered":0,"cancelled":0,"rejected":0,"noCourier":0,"active":0},)"
            R"("money":{"deliveredSubtotal":0,"deliveredDeliveryFee":0,"deliveredDiscount":0,"deliveredTotal":0,)"
            R"("averageCheck":0,"byMethod":[],"cashByCourier":0,"cashAtCounter":0,)"
            R"("online":{"paid":0,"refunded":0,"net":0,"refundsPending":{"count":0,"amount":0},"byProvider":[]}},)"
            R"("timing":{"accept":{"median":null,"count":0},"kitchen":{"median":null,"count":0},)"
            R"("deliveryLeg":{"median":null,"count":0},"total":{"median":null,"count":0}},)"
            R"("closed":{"byActor":[],"reasons":[]},"days":[],"dishes":[],"promos":[]})");
}

TEST(ReportRecord, BreakdownsPassThroughInThePlatformsOrderDuplicatesIncluded) {
  const auto r = report_of(R"({"report":{
    "promos":[{"code":"B","discount":-5},{"code":"A"}],
    "dishes":[{"name":"Osh","foodId":null,"quantity":3,"amount":90000,"orders":2},{"name":"Osh"},
              {"foodId":"f-1","name":"Somsa","note":"x"}],
    "days":[{"day":"2024-05-02","orders":-1},{}],
    "closed":{},
    "timing":{"accept":{"median":12},"kitchen":{"median":7.5,"count":4},"total":{"median":null}},
    "money":{"online":{"refundsPending":{"count":2,"amount":30000},"paid":1,"byProvider":[{"provider":"payme"}]},
             "byMethod":[{"method":"cash","label":"Naqd","orders":3,"total":90000}]}
  }})");
  ASSERT_TRUE(r);
  const auto j = write_record(*r);
  EXPECT_EQ(j["promos"].dump(), R"([{"code":"B","orders":0,"discount":-5},{"code":"A","orders":0,"discount":0}])");
  // The second Osh row stays separate, though it shares its name and null foodId with the first;
  // merging them would change what the platform sent.
  EXPECT_EQ(j["dishes"].dump(), R"([{"foodId":null,"name":"Osh","quantity":3,"amount":90000,"orders":2},)"
                                R"({"foodId":null,"name":"Osh","quantity":0,"amount":0,"orders":0},)"
                                R"({"foodId":"f-1","name":"Somsa","quantity":0,"amount":0,"orders":0}])");
  // Negative counts pass unchanged, and the empty day keeps its place with a blank date.
  EXPECT_EQ(
      j["days"].dump(),
      R"([{"day":"2024-05-02","orders":-1,"delivered":0,"cancelled":0,"rejected":0,"deliveredTotal":0,"cash":0,"onlineNet":0},)"
      R"({"day":"","orders":0,"delivered":0,"cancelled":0,"rejected":0,"deliveredTotal":0,"cash":0,"onlineNet":0}])");
  EXPECT_EQ(j["closed"].dump(), R"({"byActor":[],"reasons":[]})");
  // The median is a floating-point field, so a sent 12 is written as 12.0; the count beside it is
  // a whole number and defaults to 0.
  EXPECT_EQ(j["timing"]["accept"].dump(), R"({"median":12.0,"count":0})");
  EXPECT_EQ(j["timing"]["kitchen"].dump(), R"({"median":7.5,"count":4})");
  EXPECT_EQ(j["timing"]["total"].dump(), R"({"median":null,"count":0})");
  EXPECT_EQ(j["money"]["online"].dump(),
            R"({"paid":1,"refunded":0,"net":0,"refundsPending":{"count":2,"amount":30000},)"
            R"("byProvider":[{"provider":"payme","label":"","orders":0,"paid":0,"refunded":0,"net":0}]})");
  EXPECT_EQ(j["money"]["byMethod"].dump(), R"([{"method":"cash","label":"Naqd","orders":3,"total":90000}])");
  // The median reads back as the value sent.
  EXPECT_EQ(report_of(R"({"report":{"timing":{"kitchen":{"median":0.1}}}})")->timing.kitchen.median, 0.1);
}

TEST(ReportRecord, AnyBreachFailsTheWholeReport) {
  // The wrapper has no default: {} fails here, whereas an empty finance body is accepted. Within
  // timing, a median may be null or fractional, but its count may be neither, and neither takes a
  // number given as text. The dish quantity has twenty digits, more than 64 signed bits can hold.
  // One bad row in a list or one null section refuses the entire report, so no partly read report
  // is returned.
  for (const char* body : {
           R"({})",
           R"({"report":null})",
           R"({"report":{},"report":{}})",
           R"({"report":{}} 1)",
           R"({"report":{"totals":null}})",
           R"({"report":{"totals":{"orders":null}}})",
           R"({"report":{"totals":{"orders":1.5}}})",
           R"({"report":{"money":{"deliveredTotal":1e3}}})",
           R"({"report":{"money":{"online":{"refundsPending":null}}}})",
           R"({"report":{"money":{"byMethod":null}}})",
           R"({"report":{"generatedAt":null}})",
           R"({"report":{"timing":null}})",
           R"({"report":{"timing":{"accept":null}}})",
           R"({"report":{"timing":{"accept":{"median":"12"}}}})",
           R"({"report":{"timing":{"accept":{"count":2.5}}}})",
           R"({"report":{"timing":{"accept":{"count":"2"}}}})",
           R"({"report":{"timing":{"accept":{"count":null}}}})",
           // An overflowing median would read as infinity and could not be written back.
           R"({"report":{"timing":{"accept":{"median":1e400}}}})",
           R"({"report":{"closed":null}})",
           R"({"report":{"closed":{"reasons":null}}})",
           R"({"report":{"dishes":null}})",
           R"({"report":{"dishes":[{"name":null}]}})",
           R"({"report":{"dishes":[{"quantity":99999999999999999999}]}})",
           R"({"report":{"days":[{"day":"a","day":"b"}]}})",
           R"({"report":{"promos":null}})",
           R"({"report":{"period":null}})",
       }) {
    EXPECT_FALSE(report_of(body)) << body;
  }
}

}  // namespace
}  // namespace tavrena::finance
