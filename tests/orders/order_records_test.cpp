// Reading and writing the order records.
#include <iterator>
#include <ostream>

#include <gtest/gtest.h>

#include "base/strict_json.hpp"
#include "orders/records.hpp"

namespace tavrena {
namespace {

// Checks how order JSON is turned into records and back, and the status rules that work on those
// records. Text goes through the strict parser, then through a record reader, and comes out as an
// optional that is empty when either step refuses, so the tests see one yes or no for both.
// Writing runs the other way, from record to ordered JSON to text, and is compared as whole
// strings, which pins the key order as well as the values. Two tables of small bodies cover the
// readers, and single tests cover defaults, round trips and the page and dispatch records.
std::optional<OrdersResponse> read_list(const std::string& text) {
  auto doc = strict_json::parse(text);
  if (!doc) return std::nullopt;
  return read_orders_response(*doc);
}

// One order inside a list envelope, read the way the client reads an answer body.
std::optional<Order> read_one(const std::string& order_text) {
  // The order text is pasted between the brackets as it is. Two orders separated by a comma would
  // therefore parse as a list of two, and the size check below turns that into an empty result
  // instead of silently taking the first.
  auto list = read_list(R"({"orders":[)" + order_text + "]}");
  if (!list || list->orders.size() != 1) return std::nullopt;
  return list->orders.front();
}

// The result of the write is dereferenced without a check, so this helper is for orders whose
// texts can be written. Comparing the finished text catches a change of key order that comparing
// fields would miss.
std::string written(const Order& order) { return *strict_json::write(to_json(order)); }

struct ReadCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, or the test framework refuses it.
  const char* name;
  std::string body;  // an OrdersResponse
  bool reads;
  // GoogleTest finds this through the argument's type and uses it when it prints the parameter, so
  // a failing case shows its short name instead of the bytes of the struct.
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

// Holds no state. It ties the table to the two parameterised tests below, so a case added once is
// run by both.
class OrderRecordReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(OrderRecordReading, WholeAnswerReadsOrFails) {
  const auto& c = GetParam();
  // Only success or failure is compared here, not what was read. The body is added to the message
  // because the name alone doesn't show the text that was judged.
  EXPECT_EQ(read_list(c.body).has_value(), c.reads) << c.body;
}

// The desk reads the list's pages straight from the text: the same answer for every case.
TEST_P(OrderRecordReading, StraightFromTheTextAnswersTheSame) {
  const auto& c = GetParam();
  // Compares whole optionals: both must be empty, or both must hold equal lists. The expected
  // outcome in the case isn't used, so two readers that are wrong in the same way pass here and
  // are caught only by the test above.
  EXPECT_EQ(parse_orders_response(c.body), read_list(c.body)) << c.body;
}

std::string order_with(const std::string& fields) {
  // The argument is the inside of an object, keys included, and follows the two required fields.
  // With "total":5 the order becomes {"id":"o1","status":"PENDING","total":5}. The comma is left
  // out for an empty argument, since a comma before the closing brace isn't valid JSON.
  return R"({"orders":[{"id":"o1","status":"PENDING")" + (fields.empty() ? "" : "," + fields) + "}]}";
}

// Absent and null are different things: an envelope without "orders" reads, but "orders":null
// fails. Null is accepted for fields that may be empty, such as orderNumber, and refused for those
// with a plain default, such as total. Amounts must be written as integers, so 120000.0 and 1e3
// fail though their values are whole, and the limits are those of a signed 64-bit number:
// 9223372036854775807 reads, one more fails. One bad order fails the whole list. Keys are matched
// by exact case, so "Total":1.5 counts as an unknown key and is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderRecordReading,
    ::testing::Values(
        ReadCase{"minimal", order_with(""), true}, ReadCase{"empty_envelope", "{}", true},
        ReadCase{"empty_list", R"({"orders":[],"nextCursor":null})", true},
        ReadCase{"cursor_text", R"({"orders":[],"nextCursor":"1700000000000:o9"})", true},
        ReadCase{"orders_null", R"({"orders":null})", false}, ReadCase{"orders_object", R"({"orders":{}})", false},
        ReadCase{"cursor_number", R"({"orders":[],"nextCursor":5})", false},
        ReadCase{"envelope_not_object", R"([])", false},
        ReadCase{"missing_id", R"({"orders":[{"status":"PENDING"}]})", false},
        ReadCase{"missing_status", R"({"orders":[{"id":"o1"}]})", false},
        ReadCase{"id_null", R"({"orders":[{"id":null,"status":"PENDING"}]})", false},
        ReadCase{"status_number", R"({"orders":[{"id":"o1","status":3}]})", false},
        ReadCase{"status_twice", R"({"orders":[{"id":"o1","status":"PENDING","status":"CONFIRMED"}]})", false},
        ReadCase{"envelope_key_twice", R"({"orders":[],"orders":[]})", false},
        ReadCase{"nested_key_twice", order_with(R"("customer":{"phone":"1","phone":"2"})"), false},
        ReadCase{"one_bad_order_of_three",
                 R"({"orders":[{"id":"o1","status":"PENDING"},{"id":"o2"},{"id":"o3","status":"READY"}]})", false},
        ReadCase{"total_integer", order_with(R"("total":120000)"), true},
        ReadCase{"total_fraction_zero", order_with(R"("total":120000.0)"), false},
        ReadCase{"total_exponent", order_with(R"("total":1.2e5)"), false},
        ReadCase{"total_exponent_integer", order_with(R"("total":1e3)"), false},
        ReadCase{"total_int64_max", order_with(R"("total":9223372036854775807)"), true},
        ReadCase{"total_int64_min", order_with(R"("total":-9223372036854775808)"), true},
        ReadCase{"total_past_int64_max", order_with(R"("total":9223372036854775808)"), false},
        ReadCase{"total_past_int64_min", order_with(R"("total":-9223372036854775809)"), false},
        ReadCase{"total_text", order_with(R"("total":"120000")"), false},
        ReadCase{"total_null", order_with(R"("total":null)"), false},
        ReadCase{"subtotal_null", order_with(R"("subtotal":null)"), false},
        ReadCase{"delivery_type_null", order_with(R"("deliveryType":null)"), false},
        ReadCase{"payment_method_null", order_with(R"("paymentMethod":null)"), false},
        ReadCase{"order_number_null", order_with(R"("orderNumber":null)"), true},
        ReadCase{"order_number_number", order_with(R"("orderNumber":1042)"), false},
        ReadCase{"preparation_fraction", order_with(R"("preparationTimeMinutes":12.5)"), false},
        ReadCase{"preparation_null", order_with(R"("preparationTimeMinutes":null)"), true},
        ReadCase{"items_null", order_with(R"("items":null)"), false},
        ReadCase{"items_object", order_with(R"("items":{})"), false},
        ReadCase{"items_empty", order_with(R"("items":[])"), true},
        ReadCase{"item_not_object", order_with(R"("items":["Osh"])"), false},
        ReadCase{"modifiers_null", order_with(R"("items":[{"name":"Osh","modifiers":null}])"), false},
        ReadCase{"modifier_price_fraction",
                 order_with(R"("items":[{"name":"Osh","modifiers":[{"priceDelta":2000.0}]}])"), false},
        ReadCase{"item_quantity_text", order_with(R"("items":[{"quantity":"2"}])"), false},
        ReadCase{"customer_null", order_with(R"("customer":null)"), true},
        ReadCase{"customer_text", order_with(R"("customer":"Aziz")"), false},
        ReadCase{"customer_name_null", order_with(R"("customer":{"fullName":null})"), false},
        ReadCase{"address_comment_number", order_with(R"("address":{"comment":7})"), false},
        ReadCase{"payment_collect_exponent", order_with(R"("payment":{"collectOnDelivery":1e3})"), false},
        ReadCase{"reassignment_flag_text", order_with(R"("reassignment":{"afterPickup":"true"})"), false},
        ReadCase{"reassignment_flag_null", order_with(R"("reassignment":{"afterPickup":null})"), false},
        ReadCase{"courier_transport_null", order_with(R"("courier":{"transportType":null})"), true},
        ReadCase{"timeline_null", order_with(R"("timeline":null)"), true},
        ReadCase{"timeline_empty", order_with(R"("timeline":[])"), true},
        ReadCase{"timeline_object", order_with(R"("timeline":{})"), false},
        ReadCase{"timeline_without_at", order_with(R"("timeline":[{"status":"PENDING"}])"), false},
        ReadCase{"timeline_without_status", order_with(R"("timeline":[{"at":"2026-03-01T10:00:00Z"}])"), false},
        ReadCase{"timeline_without_actor_kind",
                 order_with(R"("timeline":[{"status":"PENDING","at":"2026-03-01T10:00:00Z"}])"), true},
        ReadCase{"unknown_keys_any_value",
                 order_with(R"("loyalty":{"points":[1,2,{"x":null}]},"tags":["a"],"rating":4.5,"vip":null)"), true},
        ReadCase{"unknown_key_case", order_with(R"("Total":1.5)"), true},
        ReadCase{"trailing_content", R"({"orders":[]} [])", false},
        ReadCase{"trailing_white_space", "{\"orders\":[]} \n\t", true},
        ReadCase{"byte_order_mark", "\xEF\xBB\xBF{\"orders\":[]}", false}, ReadCase{"not_json", "orders", false}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

TEST(OrderRecords, AbsentFieldsTakeTheirDefaults) {
  auto o = read_one(R"({"id":"o1","status":"PENDING"})");
  ASSERT_TRUE(o);
  // The one text with a default that isn't empty: an order that doesn't name its delivery type is
  // taken as a delivery.
  EXPECT_EQ(o->delivery_type, "DELIVERY");
  EXPECT_EQ(o->payment_method, "");
  EXPECT_TRUE(o->items.empty());
  EXPECT_EQ(o->subtotal, 0);
  EXPECT_FALSE(o->customer);
  // Absent, not an empty list. The writer depends on the difference, as the text below ends with
  // reassignment and has no timeline key.
  EXPECT_FALSE(o->timeline);
  // The 28 keys are written even when there is nothing to say: fields that may be empty become
  // null, while amounts become 0 and the item list []. Whoever reads this text can rely on the key
  // being there.
  EXPECT_EQ(written(*o),
            R"({"id":"o1","orderNumber":null,"status":"PENDING","statusReason":null,"deliveryType":"DELIVERY",)"
            R"("restaurantId":null,"customer":null,"address":null,"items":[],"subtotal":0,"deliveryFee":0,)"
            R"("discount":0,"promoCode":null,"total":0,"paymentMethod":"","payment":null,"courierId":null,)"
            R"("courier":null,"preparationTimeMinutes":null,"estimatedReadyAt":null,"confirmedAt":null,)"
            R"("readyAt":null,"courierArrivedAt":null,"pickedUpAt":null,"deliveredAt":null,"createdAt":null,)"
            R"("updatedAt":null,"reassignment":null})");
}

TEST(OrderRecords, PartRecordsTakeTheirDefaults) {
  // An empty object is not the same as a missing one: "customer":{} gives a customer with default
  // fields, where a missing customer is written as null. The timeline entry can't be left empty
  // like the others, because status and at are required there and the whole order would fail.
  auto o = read_one(R"({"id":"o1","status":"PENDING","customer":{},"address":{},"items":[{"modifiers":[{}]}],)"
                    R"("payment":{},"courier":{},"reassignment":{},"timeline":[{"status":"PENDING","at":"t"}]})");
  ASSERT_TRUE(o);
  const auto j = to_json(*o);
  EXPECT_EQ(j["customer"].dump(), R"({"fullName":"","phone":""})");
  // All ten address fields may be empty, so they come out as null and not as "", unlike the
  // customer's name and phone above.
  EXPECT_EQ(j["address"].dump(),
            R"({"line":null,"mahalla":null,"city":null,"district":null,"street":null,"house":null,)"
            R"("apartment":null,"entrance":null,"floor":null,"comment":null})");
  // basePrice is null while unitPrice is 0, so a base price that wasn't sent stays distinct from
  // one of zero.
  EXPECT_EQ(j["items"].dump(), R"([{"id":null,"name":"","quantity":0,"unitPrice":0,"basePrice":null,)"
                               R"("modifiers":[{"group":"","name":"","priceDelta":0}]}])");
  EXPECT_EQ(j["payment"].dump(),
            R"({"method":"","status":"","label":"","collectOnDelivery":0,"refundedAmount":0,"providerLabel":null})");
  EXPECT_EQ(j["courier"].dump(), R"({"fullName":"","phone":"","transportType":null})");
  EXPECT_EQ(j["reassignment"].dump(), R"({"state":"","count":0,"afterPickup":false})");
  EXPECT_EQ(j["timeline"].dump(),
            R"([{"id":null,"status":"PENDING","actorKind":"","actorName":null,"note":null,"at":"t"}])");
}

// Three inputs give two outputs: a missing timeline and a null one both leave the key out, and an
// empty list keeps it as []. A reader that turned null into an empty list would break this.
TEST(OrderRecords, TimelineKeyOnlyWhenSent) {
  auto without = read_one(R"({"id":"o1","status":"PENDING"})");
  auto with_null = read_one(R"({"id":"o1","status":"PENDING","timeline":null})");
  auto empty = read_one(R"({"id":"o1","status":"PENDING","timeline":[]})");
  // Stops the test before the three optionals are dereferenced.
  ASSERT_TRUE(without && with_null && empty);
  EXPECT_FALSE(to_json(*without).contains("timeline"));
  EXPECT_FALSE(to_json(*with_null).contains("timeline"));
  const auto j = to_json(*empty);
  ASSERT_TRUE(j.contains("timeline"));
  EXPECT_EQ(j["timeline"].dump(), "[]");
  // The timeline is the last of 29 keys when present.
  EXPECT_EQ(j.size(), 29u);
  // The JSON object keeps its keys in the order they were added, so the last element is the last
  // key written. With alphabetical order it would be updatedAt, and this check and the next would
  // fail.
  EXPECT_EQ(j.back().dump(), "[]");
  EXPECT_EQ(std::prev(j.end()).key(), "timeline");
}

// One unknown key stands at the top of the order and one inside an item, since the two levels are
// read separately. Searching the written text finds a leftover at whatever depth it sits.
TEST(OrderRecords, UnknownKeysAreNotPassedOn) {
  auto o = read_one(R"({"loyalty":{"points":3},"id":"o1","status":"PENDING","items":[{"name":"Osh","spicy":true}]})");
  ASSERT_TRUE(o);
  const std::string text = written(*o);
  EXPECT_EQ(text.find("loyalty"), std::string::npos);
  EXPECT_EQ(text.find("spicy"), std::string::npos);
}

// The reader checks that these fields are texts, not that their values are known ones. A new
// status or a time in an odd form must not fail the order, because one failed order costs the
// whole list.
TEST(OrderRecords, TextsArePassedThroughUnchanged) {
  auto o = read_one(R"({"id":"o1","status":"WEIRD_NEW_STATUS","deliveryType":"DRONE","paymentMethod":"crypto",)"
                    R"("createdAt":"not a time","timeline":[{"status":"x","actorKind":"ROBOT","at":"yesterday"}]})");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->status, "WEIRD_NEW_STATUS");
  EXPECT_EQ(o->delivery_type, "DRONE");
  EXPECT_EQ(o->payment_method, "crypto");
  EXPECT_EQ(o->created_at, "not a time");
  EXPECT_EQ(o->timeline->front().actor_kind, "ROBOT");
}

// A realistic order, keys scattered and with keys the desk does not know: written back in the
// fixed order with every key.
TEST(OrderRecords, WriterKeyOrderOnARealisticOrder) {
  // The sums agree: 2 x 42000 + 5000 = 89000, and 89000 + 12000 - 5000 = 96000. Nothing in this
  // test recomputes them, they are only carried through. The second item leaves out its id, base
  // price and modifiers, to show defaults beside a full item. internalScore has a fraction, which
  // is harmless only because the key is unknown.
  const std::string platform_text = R"({
    "updatedAt": "2026-03-01T10:21:00.120Z", "status": "PREPARING", "id": "ord_7Hq2",
    "items": [
      {"modifiers": [{"priceDelta": 3000, "name": "Pishloq", "group": "Qo'shimcha"}],
       "unitPrice": 42000, "basePrice": 39000, "quantity": 2, "name": "Lavash", "id": "it-1", "calories": 640},
      {"name": "Choy", "quantity": 1, "unitPrice": 5000}
    ],
    "customer": {"phone": "+998901234567", "fullName": "Aziz Karimov", "vip": false},
    "address": {"street": "Amir Temur", "line": "Amir Temur 15, 42", "house": "15", "apartment": "42",
                "city": "Toshkent", "comment": "Domofon ishlamaydi"},
    "orderNumber": "TV-1042", "deliveryType": "DELIVERY", "restaurantId": "r-1",
    "subtotal": 89000, "deliveryFee": 12000, "discount": 5000, "promoCode": "BAHOR", "total": 96000,
    "paymentMethod": "cash",
    "payment": {"label": "Naqd", "collectOnDelivery": 96000, "status": "PENDING", "method": "cash"},
    "courier": {"transportType": "BIKE", "fullName": "Sardor", "phone": "+998935550011"},
    "courierId": "c-9", "preparationTimeMinutes": 20, "estimatedReadyAt": "2026-03-01T10:40:00Z",
    "confirmedAt": "2026-03-01T10:20:05Z", "createdAt": "2026-03-01T10:19:58.5Z",
    "reassignment": {"count": 1, "state": "SEARCHING", "afterPickup": false},
    "timeline": [
      {"at": "2026-03-01T10:19:58.5Z", "status": "PENDING", "actorKind": "CUSTOMER"},
      {"at": "2026-03-01T10:20:05Z", "status": "CONFIRMED", "actorKind": "RESTAURANT", "actorName": "Dilnoza",
       "id": "ev-2", "note": "tez"}
    ],
    "internalScore": 0.93
  })";
  auto o = read_one(platform_text);
  ASSERT_TRUE(o);
  // Times are compared as the text that came in: 10:21:00.120Z keeps its last zero and 10:19:58.5Z
  // isn't padded. Parsing and formatting them again would be likely to change one of the two.
  EXPECT_EQ(
      written(*o),
      R"({"id":"ord_7Hq2","orderNumber":"TV-1042","status":"PREPARING","statusReason":null,"deliveryType":"DELIVERY",)"
      R"("restaurantId":"r-1","customer":{"fullName":"Aziz Karimov","phone":"+998901234567"},)"
      R"("address":{"line":"Amir Temur 15, 42","mahalla":null,"city":"Toshkent","district":null,"street":"Amir Temur",)"
      R"("house":"15","apartment":"42","entrance":null,"floor":null,"comment":"Domofon ishlamaydi"},)"
      R"("items":[{"id":"it-1","name":"Lavash","quantity":2,"unitPrice":42000,"basePrice":39000,)"
      R"("modifiers":[{"group":"Qo'shimcha","name":"Pishloq","priceDelta":3000}]},)"
      R"({"id":null,"name":"Choy","quantity":1,"unitPrice":5000,"basePrice":null,"modifiers":[]}],)"
      R"("subtotal":89000,"deliveryFee":12000,"discount":5000,"promoCode":"BAHOR","total":96000,)"
      R"("paymentMethod":"cash","payment":{"method":"cash","status":"PENDING","label":"Naqd",)"
      R"("collectOnDelivery":96000,"refundedAmount":0,"providerLabel":null},"courierId":"c-9",)"
      R"("courier":{"fullName":"Sardor","phone":"+998935550011","transportType":"BIKE"},)"
      R"("preparationTimeMinutes":20,"estimatedReadyAt":"2026-03-01T10:40:00Z","confirmedAt":"2026-03-01T10:20:05Z",)"
      R"("readyAt":null,"courierArrivedAt":null,"pickedUpAt":null,"deliveredAt":null,)"
      R"("createdAt":"2026-03-01T10:19:58.5Z","updatedAt":"2026-03-01T10:21:00.120Z",)"
      R"("reassignment":{"state":"SEARCHING","count":1,"afterPickup":false},)"
      R"("timeline":[{"id":null,"status":"PENDING","actorKind":"CUSTOMER","actorName":null,"note":null,)"
      R"("at":"2026-03-01T10:19:58.5Z"},{"id":"ev-2","status":"CONFIRMED","actorKind":"RESTAURANT",)"
      R"("actorName":"Dilnoza","note":"tez","at":"2026-03-01T10:20:05Z"}]})");
  // What was written reads back as the same order.
  auto again = read_one(written(*o));
  ASSERT_TRUE(again);
  // The writer puts null for empty fields, so this holds only while the reader accepts null in
  // those same fields. statusReason, for example, was absent at first and is null the second time,
  // and both must give equal orders.
  EXPECT_EQ(*again, *o);
}

TEST(OrderRecords, NonAsciiTextsSurviveTheRoundTrip) {
  auto o = read_one(R"({"id":"o1","status":"PENDING","customer":{"fullName":"Алишер \"Ali\" Ўзбек\n"}})");
  ASSERT_TRUE(o);
  // In the raw input the quote and the line break are JSON escapes, and here they are the real
  // characters, so this checks that unescaping has taken place. The Cyrillic letters must come
  // through as the same UTF-8 bytes.
  EXPECT_EQ(o->customer->full_name, "Алишер \"Ali\" Ўзбек\n");
  // Compares optional with optional. The left one is empty if the written text can't be read, and
  // that differs from the order already known to be present.
  EXPECT_EQ(read_one(written(*o)), o);
}

// Same shape as the list's case, but a type of its own, so its table can't be mixed up with bodies
// meant for the list reader.
struct EnvelopeCase {
  const char* name;
  std::string body;
  bool reads;
  friend void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.name; }
};

class OrderResponseReading : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(OrderResponseReading, ReadsOrFails) {
  const auto& c = GetParam();
  auto doc = strict_json::parse(c.body);
  // The reader runs only if the parse succeeded, because && stops at the empty document. A case
  // expecting failure is therefore met by a refusal at either step.
  EXPECT_EQ(doc && read_order_response(*doc).has_value(), c.reads) << c.body;
}

// Here the envelope key is required, unlike the list's "orders", so {} fails. An order without its
// envelope fails too, even though the order itself is complete. Other keys beside "order" are
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderResponseReading,
    ::testing::Values(
        EnvelopeCase{"order", R"({"order":{"id":"o1","status":"PENDING"}})", true},
        EnvelopeCase{"order_and_other_key", R"({"order":{"id":"o1","status":"PENDING"},"meta":{}})", true},
        EnvelopeCase{"order_null", R"({"order":null})", false}, EnvelopeCase{"order_missing", R"({})", false},
        EnvelopeCase{"order_list", R"({"order":[]})", false},
        EnvelopeCase{"bare_order", R"({"id":"o1","status":"PENDING"})", false},
        EnvelopeCase{"order_twice",
                     R"({"order":{"id":"o1","status":"PENDING"},"order":{"id":"o1","status":"PENDING"}})", false}),
    [](const ::testing::TestParamInfo<EnvelopeCase>& p) { return std::string(p.param.name); });

TEST(OrderRecords, DispatchResultDefaultsAndOrder) {
  auto doc = strict_json::parse(R"({"order":{"id":"o1","status":"COURIER_SEARCHING"}})");
  ASSERT_TRUE(doc);
  auto d = read_dispatch_result(*doc);
  ASSERT_TRUE(d);
  const std::string text = *strict_json::write(to_json(*d));
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // text begins with this prefix. The rest of the order is pinned by the order tests. The prefix
  // shows a missing outcome as "" and a missing reason as null.
  EXPECT_EQ(text.rfind(R"({"outcome":"","reason":null,"order":{"id":"o1",)", 0), 0u) << text;

  // In turn: no order, a null order, a null outcome and a reason that is a number. The outcome may
  // be absent, as above, but not null.
  for (const char* bad : {R"({"outcome":"OFFERED","reason":null})", R"({"outcome":"OFFERED","order":null})",
                          R"({"outcome":null,"order":{"id":"o1","status":"READY"}})",
                          R"({"outcome":"OFFERED","reason":1,"order":{"id":"o1","status":"READY"}})"}) {
    auto bad_doc = strict_json::parse(bad);
    // The text has to parse first, so that the failure expected below comes from the record reader
    // and not from broken JSON.
    ASSERT_TRUE(bad_doc) << bad;
    EXPECT_FALSE(read_dispatch_result(*bad_doc)) << bad;
  }
}

TEST(OrderRecords, OrdersPageWriter) {
  auto list =
      read_list(R"({"orders":[{"id":"o1","status":"PENDING"},{"id":"o2","status":"READY"}],"nextCursor":"17:o2"})");
  ASSERT_TRUE(list);
  // Filled by position, so the order of the members matters: the third value comes out as
  // fromCache and the fourth as newOrderIds. Reordering the members of the struct would change
  // what this line means.
  OrdersPage page{list->orders, list->next_cursor, true, {"o1"}};
  const auto j = to_json(page);
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  // Comparing the collected names checks both that no key is missing or extra and that they come
  // in this order.
  EXPECT_EQ(keys, (std::vector<std::string>{"orders", "nextCursor", "fromCache", "newOrderIds"}));
  EXPECT_EQ(j["orders"].size(), 2u);
  // An order inside a page must look the same as one written alone, so whoever reads the text
  // needs only one form.
  EXPECT_EQ(j["orders"][1].dump(), to_json(list->orders[1]).dump());
  EXPECT_EQ(j["nextCursor"], "17:o2");
  EXPECT_EQ(j["fromCache"], true);
  EXPECT_EQ(j["newOrderIds"].dump(), R"(["o1"])");

  // An empty page still has its four keys, with null for the cursor, so no further page is told by
  // the value and not by a missing key.
  const auto empty = to_json(OrdersPage{});
  EXPECT_EQ(empty.dump(), R"({"orders":[],"nextCursor":null,"fromCache":false,"newOrderIds":[]})");
}

// The platform's status text is compared as it comes: only "PENDING" itself waits for an answer.
TEST(OrderRules, AnOrderWaitsOnlyWhileItsStatusIsExactlyPending) {
  // Near misses are the point here: other case, a space on either side and no text at all.
  // Trimming or ignoring case in the rule would make one of them wait.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"PENDING", true},    {"pending", false}, {"PENDING ", false},  {" PENDING", false},
      {"CONFIRMED", false}, {"", false},        {"DELIVERED", false},
  };
  for (const auto& [status, waits] : cases) {
    Order o;
    o.status = status;
    // The status is quoted in the message so that a leading or trailing space can be seen.
    EXPECT_EQ(waits_for_answer(o), waits) << "\"" << status << "\"";
  }
}

TEST(OrderRules, CountsTheWaitingOrdersAndTellsTheFinalOnes) {
  std::vector<Order> orders;
  // Of the seven orders two wait and three are final. CONFIRMED and the lower-case "pending" are
  // neither, so the two rules don't cover all orders between them, and one can't be derived by
  // negating the other.
  for (const char* status : {"PENDING", "CONFIRMED", "PENDING", "DELIVERED", "CANCELLED", "REJECTED", "pending"}) {
    Order o;
    o.status = status;
    orders.push_back(o);
  }
  EXPECT_EQ(count_waiting(orders), 2u);
  EXPECT_EQ(count_waiting({}), 0u);
  std::vector<std::string> final_ones;
  for (const auto& o : orders)
    if (is_final(o)) final_ones.push_back(o.status);
  EXPECT_EQ(final_ones, (std::vector<std::string>{"DELIVERED", "CANCELLED", "REJECTED"}));
}

}  // namespace
}  // namespace tavrena
