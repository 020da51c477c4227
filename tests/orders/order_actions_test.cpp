// The order commands through the real dispatcher against the platform double.
#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "order_routes.hpp"
#include "order_test_support.hpp"
#include "orders/actions.hpp"

namespace tavrena::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
// The platform's own reading of a body, and the arguments a command is given.
using PlainJson = nlohmann::json;
using Out = nlohmann::ordered_json;

// The error expected when a command is refused before any request goes out and there is no text to
// show. The three empty fields are present as null, not left out, because the tests compare whole
// replies. Out keeps insertion order and compares its members in that order, so the keys have to
// be set in the order the reply writes them.
Out invalid_without_message() {
  Out e;
  e["kind"] = "invalid";
  e["message"] = nullptr;
  e["status"] = nullptr;
  e["retryAfterSeconds"] = nullptr;
  return e;
}

// Assigning to the existing key keeps its second place, so the result still compares equal to a
// real reply. Status stays null because no HTTP answer was involved.
Out invalid_with(const std::string& message) {
  Out e = invalid_without_message();
  e["message"] = message;
  return e;
}

// Puts the error under the "error" key, which a failed command's reply has in place of "answer".
Out error_reply(Out error) {
  Out out;
  out["error"] = std::move(error);
  return out;
}

// Gives the error's kind or, when the command did not fail, a text holding the whole reply, so
// that a failed comparison prints what came instead. The contains check is needed: operator[] on a
// const json object must not be used with a key it lacks.
std::string error_kind(const Out& reply) {
  if (!reply.contains("error")) return "(no error: " + reply.dump() + ")";
  return reply["error"]["kind"].get<std::string>();
}

// The same idea for a command that answers an order directly. It does not fit
// retry_courier_search, whose order sits one level deeper, under answer.order.
std::string answered_status(const Out& reply) {
  if (!reply.contains("answer")) return "(no answer: " + reply.dump() + ")";
  return reply["answer"]["status"].get<std::string>();
}

// Starts each test with o1 waiting (PENDING), the ring switched off and no recorded events. A test
// that needs another starting status adds o1 again, which replaces the waiting one.
class OrderActions : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    // Silent: waiting orders change the ring's state and events, but no sound is played.
    app_->part<Ring>().set_ring_enabled(false);
    // Cleared after the ring is switched off, so that no event from the start or from that switch
    // is counted by ring_events(), whose results are compared exactly.
    app_->shell().clear_events();
    platform_.orders().add(platform_order("o1", "PENDING"));
  }
  // Passes the order id alone. Commands that also need a reason go through call() with their own
  // arguments.
  Out call_on(const std::string& command, const std::string& id = "o1") { return call(command, {{"orderId", id}}); }
  // The payloads of "alert:ring" emitted so far, compact.
  std::vector<std::string> ring_events() const {
    // Other events are skipped, and each payload is dumped without white space, so tests can
    // compare against one literal string per change of the ring.
    std::vector<std::string> out;
    for (const auto& e : app_->shell().events())
      if (e.name == "alert:ring") out.push_back(e.payload.dump());
    return out;
  }
};

// --- accept ---------------------------------------------------------------------------------

TEST_F(OrderActions, AcceptConfirmsThenStartsPreparing) {
  // One command makes two moves, each its own PATCH, and the answer is the order after the second.
  const auto reply = call_on("accept_order");
  EXPECT_EQ(answered_status(reply), "PREPARING");
  EXPECT_THAT(platform_.journal_lines(), ElementsAre(R"(PATCH /api/orders/o1 {"status":"CONFIRMED"})",
                                                     R"(PATCH /api/orders/o1 {"status":"PREPARING"})"));
  for (const auto& r : platform_.journal()) EXPECT_EQ(r.header("Content-Type"), "application/json");
  // The whole order comes back in its written form, with the timeline the platform keeps.
  EXPECT_EQ(reply["answer"]["orderNumber"], "TV-1042");
  EXPECT_EQ(reply["answer"]["total"], 54000);
  // Pins the number of fields in the written order: adding or dropping one in the reply breaks
  // this line, and the dump then shows which fields came.
  EXPECT_EQ(reply["answer"].size(), 29u) << reply["answer"].dump();
  EXPECT_EQ(reply["answer"]["timeline"].size(), 2u);
}

// Once CONFIRMED has gone through, the order is accepted, so a refused second move is not reported
// as a failure. The command reads the order again and answers what the platform holds.
TEST_F(OrderActions, AcceptAnswersTheOrderReadBackWhenPreparingIsRefused) {
  // Both moves go to the same method and target, so the body condition is what aims the fault at
  // the second one. The CONFIRMED request is handled normally.
  platform_.script("PATCH", "/api/orders/o1",
                   Fault::raw(409, R"({"error":"Holatni o'zgartirib bo'lmaydi.","code":"INVALID_TRANSITION"})")
                       .if_body_has("PREPARING"));
  const auto reply = call_on("accept_order");
  EXPECT_EQ(answered_status(reply), "CONFIRMED");
  EXPECT_THAT(platform_.journal_lines(),
              ElementsAre(R"(PATCH /api/orders/o1 {"status":"CONFIRMED"})",
                          R"(PATCH /api/orders/o1 {"status":"PREPARING"})", "GET /api/orders/o1"));
}

TEST_F(OrderActions, AcceptAnswersTheReadBackWhateverItsStatus) {
  // Between the two moves the order was cancelled on the platform; the desk shows that.
  platform_.script("PATCH", "/api/orders/o1", Fault::raw(500, "{}").if_body_has("PREPARING"));
  auto cancelled = platform_order("o1", "CANCELLED");
  // The double itself still holds the order as CONFIRMED, so CANCELLED can only come from this
  // scripted read-back. That shows the answer is neither the first move's order nor a status the
  // command assumes.
  platform_.script("GET", "/api/orders/o1", Fault::raw(200, Out{{"order", cancelled}}.dump()));
  EXPECT_EQ(answered_status(call_on("accept_order")), "CANCELLED");
}

// The last fallback of accepting: the second move and the read-back both fail, and the order from
// the first PATCH is answered. The three requests are the two moves and one GET, with no further
// try.
TEST_F(OrderActions, AcceptAnswersTheConfirmedOrderWhenTheReadBackFailsToo) {
  auto confirmed = platform_order("o1", "CONFIRMED");
  // A fixed time that exists only in this scripted body, so finding it in the reply proves which
  // answer was used.
  confirmed["confirmedAt"] = "2026-03-01T10:20:05Z";
  platform_.script("PATCH", "/api/orders/o1",
                   Fault::raw(200, Out{{"order", confirmed}}.dump()).applied().if_body_has("CONFIRMED"));
  platform_.script("PATCH", "/api/orders/o1", Fault::raw(409, "{}").if_body_has("PREPARING"));
  platform_.script("GET", "/api/orders/o1", Fault::raw(503, "{}"));
  const auto reply = call_on("accept_order");
  EXPECT_EQ(answered_status(reply), "CONFIRMED");
  EXPECT_EQ(reply["answer"]["confirmedAt"], "2026-03-01T10:20:05Z");
  EXPECT_EQ(platform_.journal().size(), 3u);
}

// The exception to the tolerance for a failed second move: a 401 is passed on as the command's
// error even though the order is already confirmed.
TEST_F(OrderActions, AcceptEndsWithUnauthorizedWhenPreparingIsAnswered401) {
  platform_.script("PATCH", "/api/orders/o1", Fault::raw(401, "{}").if_body_has("PREPARING"));
  const auto reply = call_on("accept_order");
  EXPECT_EQ(error_kind(reply), "unauthorized");
  EXPECT_EQ(reply["error"]["status"], 401);
  // No read-back after the session ended.
  EXPECT_EQ(platform_.journal().size(), 2u);
}

// The tolerance covers the second move only. When the first is refused nothing has been accepted,
// so the command ends there with the platform's own message and status, and PREPARING is not sent.
TEST_F(OrderActions, AcceptStopsWhenConfirmingFails) {
  platform_.script(
      "PATCH", "/api/orders/o1",
      Fault::raw(409, R"({"error":"Buyurtma allaqachon qabul qilingan.","code":"X"})").if_body_has("CONFIRMED"));
  const auto reply = call_on("accept_order");
  ASSERT_EQ(error_kind(reply), "invalid");
  EXPECT_EQ(reply["error"]["message"], "Buyurtma allaqachon qabul qilingan.");
  EXPECT_EQ(reply["error"]["status"], 409);
  EXPECT_THAT(platform_.journal_lines(), ElementsAre(R"(PATCH /api/orders/o1 {"status":"CONFIRMED"})"));
}

// --- reject and cancel: the reason ------------------------------------------------------------

struct ReasonCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* name;
  // The text as typed, before any normalising.
  std::string reason;
  std::string message;  // the refusal's message
  // GoogleTest finds this by argument-dependent lookup and prints the short name in place of the
  // strings, some of which are hundreds of characters long.
  friend void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }
};

// Builds on DeskTest directly, so it has no order until the test adds one.
class OrderReasonRefused : public DeskTest, public ::testing::WithParamInterface<ReasonCase> {};

// The order exists and is waiting, so the only thing that can keep a request from going out is the
// check of the reason. Both commands must give the same refusal, compared as a whole object.
TEST_P(OrderReasonRefused, NothingIsSent) {
  const auto& c = GetParam();
  platform_.orders().add(platform_order("o1", "PENDING"));
  for (const char* command : {"reject_order", "cancel_order"}) {
    const auto reply = call(command, {{"orderId", "o1"}, {"reason", c.reason}});
    EXPECT_EQ(reply, error_reply(invalid_with(c.message))) << command << " " << reply.dump();
  }
  EXPECT_THAT(platform_.journal(), IsEmpty());
}

// The count is in units, not bytes: a Cyrillic letter repeated 300 times makes 600 bytes.
std::string repeated(const std::string& unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// The first four reasons are nothing but white space, the fourth using non-ASCII spaces, and count
// as no reason. The limit is in characters: 301 Cyrillic letters are one too many, whatever their
// 602 bytes. In the last case the two leading spaces and the final tab fall away, leaving 100
// times "ab " (300 characters) plus "x", so 301.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderReasonRefused,
    ::testing::Values(ReasonCase{"empty", "", "Sababni tanlang."}, ReasonCase{"spaces", "     ", "Sababni tanlang."},
                      ReasonCase{"tabs_and_breaks", "\t\r\n \t", "Sababni tanlang."},
                      ReasonCase{"wide_spaces", "\u3000\u00a0\u2003\u2028", "Sababni tanlang."},
                      ReasonCase{"over_limit_ascii", repeated("a", 301), "Sabab 300 belgidan oshmasligi kerak."},
                      ReasonCase{"over_limit_cyrillic", repeated("\u0436", 301),
                                 "Sabab 300 belgidan oshmasligi kerak."},
                      ReasonCase{"over_limit_with_single_spaces",
                                 "  " + repeated("ab ", 100) + "x\t",  // 301 characters once normalised
                                 "Sabab 300 belgidan oshmasligi kerak."}),
    [](const ::testing::TestParamInfo<ReasonCase>& p) { return std::string(p.param.name); });

// Both arguments are bad in the first call, and only the message tells which check answered. The
// second call has a good reason, so the id check is reached and refuses without a message.
TEST_F(OrderActions, ReasonIsCheckedBeforeTheOrderId) {
  const auto reply = call("reject_order", {{"orderId", "not/an id"}, {"reason", " "}});
  EXPECT_EQ(reply, error_reply(invalid_with("Sababni tanlang.")));
  const auto bad_id = call("reject_order", {{"orderId", "not/an id"}, {"reason", "Taom tugagan"}});
  EXPECT_EQ(bad_id, error_reply(invalid_without_message()));
  EXPECT_THAT(platform_.journal(), IsEmpty());
}

// Each run of mixed white space between the words becomes one space and the ends are trimmed,
// including the wide space. The PATCH carries that text, not the one typed.
TEST_F(OrderActions, RejectSendsTheNormalisedReason) {
  const auto reply = call("reject_order", {{"orderId", "o1"}, {"reason", " \t Taom   \t tugagan\n\u3000 "}});
  EXPECT_EQ(answered_status(reply), "REJECTED");
  EXPECT_EQ(reply["answer"]["statusReason"], "Taom tugagan");
  EXPECT_THAT(platform_.journal_lines(),
              ElementsAre(R"(PATCH /api/orders/o1 {"status":"REJECTED","reason":"Taom tugagan"})"));
}

// The accepted side of the boundary whose refused side is 301. The letters take two bytes each, so
// a limit counted in bytes would wrongly refuse this reason.
TEST_F(OrderActions, ReasonOfExactlyTheLimitIsSent) {
  const std::string reason = repeated("\u0436", 300);  // 600 bytes
  const auto reply = call("cancel_order", {{"orderId", "o1"}, {"reason", reason}});
  EXPECT_EQ(answered_status(reply), "CANCELLED");
  ASSERT_EQ(platform_.journal().size(), 1u);
  // The body is parsed before comparing, so it does not matter whether the letters were written as
  // they are or as JSON escapes.
  EXPECT_EQ(PlainJson::parse(platform_.journal()[0].body)["reason"], reason);
}

// The length check has to run after normalising. If it ran on the raw text, this reason would be
// refused.
TEST_F(OrderActions, LimitCountsTheNormalisedReason) {
  // 300 characters once the white space is folded, far more before.
  const std::string words = repeated("ab ", 99) + "abc";
  // This is 5 + 99 * 7 + 9 = 707 characters. Folded, it equals words: 99 * 3 + 3 = 300, exactly
  // the limit.
  const std::string padded = "\t\t   " + repeated("ab \t\n  ", 99) + "abc      ";
  const auto reply = call("reject_order", {{"orderId", "o1"}, {"reason", padded}});
  EXPECT_EQ(answered_status(reply), "REJECTED");
  ASSERT_EQ(platform_.journal().size(), 1u);
  EXPECT_EQ(PlainJson::parse(platform_.journal()[0].body)["reason"], words);
}

// The journal line holds the body as text, so this also fixes the key order, status before reason.
TEST_F(OrderActions, CancelSendsStatusThenReason) {
  const auto reply = call("cancel_order", {{"orderId", "o1"}, {"reason", "Mijoz so'radi"}});
  EXPECT_EQ(answered_status(reply), "CANCELLED");
  EXPECT_THAT(platform_.journal_lines(),
              ElementsAre(R"(PATCH /api/orders/o1 {"status":"CANCELLED","reason":"Mijoz so'radi"})"));
}

// Calls the function directly. It has two distinct empty results: an empty string when nothing but
// white space was given, and nullopt when the text cannot be read at all.
TEST(OrderReason, Normalising) {
  EXPECT_EQ(normalize_reason("  a \t\t b\n\nc  "), "a b c");
  EXPECT_EQ(normalize_reason("\u00a0Ovqat\u2009sovuq\u3000"), "Ovqat sovuq");
  EXPECT_EQ(normalize_reason("a\u200bb"), "a\u200bb");  // a zero-width space is not white space
  EXPECT_EQ(normalize_reason(" \t "), "");
  EXPECT_EQ(normalize_reason(""), "");
  // The byte 0xFF cannot occur in UTF-8, so there are no characters to normalise.
  EXPECT_EQ(normalize_reason("\xff"), std::nullopt);
}

// --- ready, hand over ---------------------------------------------------------------------

TEST_F(OrderActions, ReadyFromConfirmedGoesThroughPreparing) {
  platform_.orders().add(platform_order("o1", "CONFIRMED"));
  const auto reply = call_on("mark_order_ready");
  EXPECT_EQ(answered_status(reply), "READY_FOR_PICKUP");
  EXPECT_THAT(platform_.journal_lines(),
              ElementsAre("GET /api/orders/o1", R"(PATCH /api/orders/o1 {"status":"PREPARING"})",
                          R"(PATCH /api/orders/o1 {"status":"READY_FOR_PICKUP"})"));
}

// Already in PREPARING, the order skips the middle step. The GET is still made, since the command
// cannot know the status without it.
TEST_F(OrderActions, ReadyFromPreparingIsOneMove) {
  platform_.orders().add(platform_order("o1", "PREPARING"));
  EXPECT_EQ(answered_status(call_on("mark_order_ready")), "READY_FOR_PICKUP");
  EXPECT_THAT(platform_.journal_lines(),
              ElementsAre("GET /api/orders/o1", R"(PATCH /api/orders/o1 {"status":"READY_FOR_PICKUP"})"));
}

// The order here is the fixture's PENDING one. The command does not judge the status itself, and
// the platform's refusal text reaches the caller unchanged.
TEST_F(OrderActions, ReadyLeavesTheDecisionToThePlatformForOtherStatuses) {
  // A waiting order goes straight to the last move; the platform refuses it.
  platform_.script("PATCH", "/api/orders/o1", Fault::raw(409, R"({"error":"Avval qabul qiling."})"));
  const auto reply = call_on("mark_order_ready");
  EXPECT_EQ(error_kind(reply), "invalid");
  EXPECT_EQ(reply["error"]["message"], "Avval qabul qiling.");
  EXPECT_THAT(platform_.journal_lines(),
              ElementsAre("GET /api/orders/o1", R"(PATCH /api/orders/o1 {"status":"READY_FOR_PICKUP"})"));
}

// Unlike accepting, a failure in the middle is the command's failure: the last move is not tried,
// and the order is not read again.
TEST_F(OrderActions, ReadyStopsWhenPreparingFails) {
  platform_.orders().add(platform_order("o1", "CONFIRMED"));
  platform_.script("PATCH", "/api/orders/o1", Fault::raw(409, "{}").if_body_has("PREPARING"));
  EXPECT_EQ(error_kind(call_on("mark_order_ready")), "invalid");
  EXPECT_THAT(platform_.journal_lines(),
              ElementsAre("GET /api/orders/o1", R"(PATCH /api/orders/o1 {"status":"PREPARING"})"));
}

// No status means no path to choose, so the read's own error is the reply and no PATCH is sent.
TEST_F(OrderActions, ReadyStopsWhenTheOrderCannotBeRead) {
  EXPECT_EQ(error_kind(call_on("mark_order_ready", "missing")), "notFound");
  EXPECT_THAT(platform_.journal_lines(), ElementsAre("GET /api/orders/missing"));
}

// A single move with no read before it; the platform decides whether it is allowed.
TEST_F(OrderActions, HandOverMovesToDelivered) {
  platform_.orders().add(platform_order("o1", "READY_FOR_PICKUP"));
  EXPECT_EQ(answered_status(call_on("hand_over_order")), "DELIVERED");
  EXPECT_THAT(platform_.journal_lines(), ElementsAre(R"(PATCH /api/orders/o1 {"status":"DELIVERED"})"));
}

// --- a lost answer ------------------------------------------------------------------------

TEST_F(OrderActions, LostAnswerOfAnAppliedMoveIsReadBackAsSuccess) {
  // Set up before the command runs, so that its log lines are caught.
  LogCapture log("orders");
  platform_.orders().add(platform_order("o1", "READY_FOR_PICKUP"));
  // The double carries out the move and then closes the connection. The client cannot tell this
  // from a move never made, so it reads the order again and, finding the wanted DELIVERED, reports
  // success.
  platform_.script("PATCH", "/api/orders/o1", Fault::apply_then_drop());
  const auto reply = call_on("hand_over_order");
  EXPECT_EQ(answered_status(reply), "DELIVERED");
  EXPECT_THAT(platform_.journal_lines(),
              ElementsAre(R"(PATCH /api/orders/o1 {"status":"DELIVERED"})", "GET /api/orders/o1"));
  EXPECT_THAT(log.texts(), ElementsAre("PATCH order DELIVERED: answer lost (Network); re-reading before deciding",
                                       "PATCH order DELIVERED: the move had gone through"));
  // A lost answer that was resolved is logged as information. The exact texts above name the move
  // and the kind of loss, but not the order's id.
  for (const auto& line : log.records()) {
    EXPECT_EQ(line.level, spdlog::level::info);
    EXPECT_EQ(line.logger, "tavrena_restaurant_lib::orders");
  }
}

// The counterpart: the read-back still shows READY_FOR_PICKUP, so the network error of the PATCH
// becomes the reply. Its status is null because no HTTP answer arrived. The PATCH is not sent a
// second time.
TEST_F(OrderActions, LostAnswerOfAMoveNotMadeIsTheError) {
  LogCapture log("orders");
  platform_.orders().add(platform_order("o1", "READY_FOR_PICKUP"));
  platform_.script("PATCH", "/api/orders/o1", Fault::drop());
  const auto reply = call_on("hand_over_order");
  EXPECT_EQ(reply,
            Out({{"error",
                  {{"kind", "network"}, {"message", nullptr}, {"status", nullptr}, {"retryAfterSeconds", nullptr}}}}));
  EXPECT_THAT(platform_.journal_lines(),
              ElementsAre(R"(PATCH /api/orders/o1 {"status":"DELIVERED"})", "GET /api/orders/o1"));
  EXPECT_THAT(log.texts(), ElementsAre("PATCH order DELIVERED: answer lost (Network); re-reading before deciding"));
  // Confirms that the double did not move the order, so the error reported above matches its real
  // state.
  EXPECT_EQ(platform_.orders().get("o1").value()["status"], "READY_FOR_PICKUP");
}

// Two failures are at hand, network from the move and a 500 from the read-back. The reply keeps
// the first; a kind of "server" here would mean the read-back's error had replaced it.
TEST_F(OrderActions, LostAnswerWithAFailedReadBackIsTheMoveError) {
  platform_.script("PATCH", "/api/orders/o1", Fault::apply_then_drop());
  platform_.script("GET", "/api/orders/o1", Fault::raw(500, "{}"));
  EXPECT_EQ(error_kind(call_on("hand_over_order")), "network");
}

// A 408 is an HTTP answer, yet it says nothing about whether the move was made, so it takes the
// same read-back path as a dropped connection. It is logged as Timeout, not Network.
TEST_F(OrderActions, TimedOutAnswerOfAnAppliedMoveIsReadBack) {
  LogCapture log("orders");
  platform_.script("PATCH", "/api/orders/o1", Fault::raw(408, "{}").applied());
  const auto reply = call("reject_order", {{"orderId", "o1"}, {"reason", "Yopildik"}});
  EXPECT_EQ(answered_status(reply), "REJECTED");
  EXPECT_THAT(log.texts(), ElementsAre("PATCH order REJECTED: answer lost (Timeout); re-reading before deciding",
                                       "PATCH order REJECTED: the move had gone through"));
}

// A gateway that gave up waiting (504) forwarded the move: whether it was made is read back.
TEST_F(OrderActions, GatewayTimeOutIsReadBackLikeALostAnswer) {
  // First half: the 504 is given after the move was carried out, so the read-back finds REJECTED
  // and the command succeeds.
  LogCapture log("orders");
  platform_.script("PATCH", "/api/orders/o1", Fault::raw(504, "{}").applied());
  EXPECT_EQ(answered_status(call("reject_order", {{"orderId", "o1"}, {"reason", "Yopildik"}})), "REJECTED");
  EXPECT_THAT(log.texts(), ElementsAre("PATCH order REJECTED: answer lost (Server); re-reading before deciding",
                                       "PATCH order REJECTED: the move had gone through"));

  // Second half, on a fresh order because o1 is already rejected. This 504 changes nothing, the
  // read-back finds the order still waiting, and the 504 is reported. The two requests are the
  // PATCH and the GET.
  platform_.orders().add(platform_order("o2", "PENDING"));
  platform_.script("PATCH", "/api/orders/o2", Fault::raw(504, "{}"));
  const auto reply = call("reject_order", {{"orderId", "o2"}, {"reason", "Yopildik"}});
  EXPECT_EQ(error_kind(reply), "server");
  EXPECT_EQ(reply["error"]["status"], 504);
  EXPECT_EQ(requests_to("/api/orders/o2").size(), 2u);
}

// A 500 is taken as a definite answer, unlike a 504, so there is no read-back and the platform's
// message is passed on.
TEST_F(OrderActions, ServerErrorIsAnsweredAtOnce) {
  platform_.script("PATCH", "/api/orders/o1", Fault::raw(500, R"({"error":"Ichki xato"})"));
  const auto reply = call_on("hand_over_order");
  EXPECT_EQ(error_kind(reply), "server");
  EXPECT_EQ(reply["error"]["status"], 500);
  EXPECT_EQ(reply["error"]["message"], "Ichki xato");
  EXPECT_THAT(platform_.journal_lines(), ElementsAre(R"(PATCH /api/orders/o1 {"status":"DELIVERED"})"));
}

// The body is valid JSON and names the wanted status, but the order in it cannot be read. The
// platform did answer, so this is not treated as a lost answer, and the single journal entry shows
// that no GET followed.
TEST_F(OrderActions, UnreadableMoveAnswerIsMalformedWithoutReadBack) {
  platform_.script("PATCH", "/api/orders/o1",
                   Fault::raw(200, R"({"order":{"id":"o1","status":"DELIVERED","total":1.0}})"));
  const auto reply = call_on("hand_over_order");
  EXPECT_EQ(
      reply,
      Out({{"error",
            {{"kind", "malformed"}, {"message", nullptr}, {"status", nullptr}, {"retryAfterSeconds", nullptr}}}}));
  EXPECT_EQ(platform_.journal().size(), 1u);
}

// A move answers the order it made; a success without one (no content at all included) is no
// answer to go on, for accepting too, and the order is not read back.
TEST_F(OrderActions, AMoveAnsweredWithoutAnOrderIsMalformed) {
  struct Case {
    const char* command;
    int status;
    const char* body;
  };
  // Accepting is tried with both 204 and an empty 200, since its tolerance must not hide a first
  // move that answered no order. Its single request shows that PREPARING was not sent.
  for (const auto& c : {Case{"accept_order", 204, ""}, Case{"accept_order", 200, ""}, Case{"hand_over_order", 204, ""},
                        Case{"reject_order", 200, "{}"}}) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.status) + " " + c.body);
    // The size check at the end of the loop is per case, so entries of the case before must go.
    platform_.clear_journal();
    platform_.script("PATCH", "/api/orders/o1", Fault::raw(c.status, c.body));
    Out args = {{"orderId", "o1"}};
    // Without a reason the command would be refused as invalid before any request, and the
    // scripted answer would stay unused.
    if (std::string(c.command) == "reject_order") args["reason"] = "Yopiq";
    EXPECT_EQ(error_kind(call(c.command, args)), "malformed");
    EXPECT_EQ(platform_.journal().size(), 1u);
  }
}

// --- reading one order --------------------------------------------------------------------

TEST_F(OrderActions, GetOrderAnswersTheOrder) {
  const auto reply = call_on("get_order");
  ASSERT_TRUE(reply.contains("answer")) << reply.dump();
  EXPECT_EQ(reply["answer"]["id"], "o1");
  EXPECT_EQ(reply["answer"]["status"], "PENDING");
  EXPECT_THAT(platform_.journal_lines(), ElementsAre("GET /api/orders/o1"));
}

// The first read has no stored ETag to send. The second sends one in If-None-Match, and its reply
// must equal the first even though a 304 carries no body.
TEST_F(OrderActions, GetOrderReusesTheKeptBodyOn304) {
  const auto first = call_on("get_order");
  const auto second = call_on("get_order");
  EXPECT_EQ(first, second);
  const auto journal = platform_.journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_FALSE(journal[0].header("If-None-Match"));
  EXPECT_TRUE(journal[1].header("If-None-Match"));
}

TEST_F(OrderActions, GetOrderNotFound) {
  const auto reply = call_on("get_order", "o404");
  EXPECT_EQ(error_kind(reply), "notFound");
  EXPECT_EQ(reply["error"]["status"], 404);
  EXPECT_EQ(reply["error"]["message"], "Buyurtma topilmadi.");
}

// Four ways a 200 can be unusable: null where items belong, a null order, a repeated status key,
// and text after the end of the JSON. The repeated key matters because many parsers silently keep
// one of the two values.
TEST_F(OrderActions, GetOrderWithAnUnreadableOrderIsMalformed) {
  for (const char* body : {R"({"order":{"id":"o1","status":"PENDING","items":null}})", R"({"order":null})",
                           R"({"order":{"id":"o1","status":"PENDING","status":"READY"}})",
                           R"({"order":{"id":"o1","status":"PENDING"}} x)"}) {
    platform_.script("GET", "/api/orders/o1", Fault::raw(200, body));
    EXPECT_EQ(error_kind(call_on("get_order")), "malformed") << body;
  }
}

// --- courier search ------------------------------------------------------------------------

TEST_F(OrderActions, RetryCourierSearchPostsWithoutABody) {
  platform_.orders().add(platform_order("o1", "COURIER_SEARCHING"));
  const auto reply = call_on("retry_courier_search");
  ASSERT_TRUE(reply.contains("answer")) << reply.dump();
  // Collected in the order they are written, so the check covers key order as well as presence. A
  // null reason is still written.
  std::vector<std::string> keys;
  for (const auto& item : reply["answer"].items()) keys.push_back(item.key());
  EXPECT_THAT(keys, ElementsAre("outcome", "reason", "order"));
  EXPECT_EQ(reply["answer"]["outcome"], "OFFERED");
  EXPECT_TRUE(reply["answer"]["reason"].is_null());
  EXPECT_EQ(reply["answer"]["order"]["status"], "COURIER_SEARCHING");
  const auto journal = platform_.journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].method, "POST");
  EXPECT_EQ(journal[0].target, "/api/orders/o1/dispatch");
  EXPECT_EQ(journal[0].body, "");
}

// A dropped connection here is reported at once, while a move would be read back first. An outcome
// without its order is malformed. Three commands make exactly three requests, so nothing was
// retried or read again.
TEST_F(OrderActions, RetryCourierSearchHasNoReadBack) {
  platform_.script("POST", "/api/orders/o1/dispatch", Fault::drop());
  EXPECT_EQ(error_kind(call_on("retry_courier_search")), "network");
  platform_.script("POST", "/api/orders/o1/dispatch", Fault::raw(409, R"({"error":"Kuryer kerak emas."})"));
  const auto refused = call_on("retry_courier_search");
  EXPECT_EQ(error_kind(refused), "invalid");
  EXPECT_EQ(refused["error"]["message"], "Kuryer kerak emas.");
  platform_.script("POST", "/api/orders/o1/dispatch", Fault::raw(200, R"({"outcome":"OFFERED"})"));
  EXPECT_EQ(error_kind(call_on("retry_courier_search")), "malformed");
  EXPECT_EQ(platform_.journal().size(), 3u);
}

// --- the ring's waiting set -------------------------------------------------------------------

TEST_F(OrderActions, ReadingAWaitingOrderAddsItToTheRing) {
  EXPECT_EQ(answered_status(call_on("get_order")), "PENDING");
  EXPECT_THAT(ring_events(), ElementsAre(R"({"ringing":false,"waiting":1,"enabled":false})"));
  // Read again: already waiting, nothing changes.
  EXPECT_EQ(answered_status(call_on("get_order")), "PENDING");
  EXPECT_EQ(ring_events().size(), 1u);
}

// Accepting takes the order out of the waiting set, and it is remembered as answered. Without that
// memory, a later read showing PENDING would put it back and emit a third event.
TEST_F(OrderActions, AnAnsweredOrderLeavesTheRingAndStaysAnswered) {
  (void)call_on("get_order");
  EXPECT_EQ(answered_status(call_on("accept_order")), "PREPARING");
  EXPECT_THAT(ring_events(), ElementsAre(R"({"ringing":false,"waiting":1,"enabled":false})",
                                         R"({"ringing":false,"waiting":0,"enabled":false})"));
  // The platform still shows it waiting: answered from this desk, it does not wait again.
  platform_.orders().add(platform_order("o1", "PENDING"));
  EXPECT_EQ(answered_status(call_on("get_order")), "PENDING");
  EXPECT_EQ(ring_events().size(), 2u);
}

// Only a waiting order enters the set: a confirmed one that was never in it causes no event.
TEST_F(OrderActions, AnOrderNotWaitingChangesNoRingState) {
  platform_.orders().add(platform_order("o2", "CONFIRMED"));
  EXPECT_EQ(answered_status(call_on("get_order", "o2")), "CONFIRMED");
  EXPECT_THAT(ring_events(), IsEmpty());
}

// Goes through a move the platform refused, a reason refused locally and a failed read, then the
// courier search. The search does answer a PENDING order, yet that order is not passed to the
// ring.
TEST_F(OrderActions, FailuresAndTheCourierSearchLeaveTheRingAlone) {
  platform_.script("PATCH", "/api/orders/o1", Fault::raw(409, "{}"));
  EXPECT_EQ(error_kind(call_on("accept_order")), "invalid");
  EXPECT_EQ(error_kind(call("reject_order", {{"orderId", "o1"}, {"reason", " "}})), "invalid");
  EXPECT_EQ(error_kind(call_on("get_order", "missing")), "notFound");
  const auto searched = call_on("retry_courier_search");
  EXPECT_EQ(searched["answer"]["order"]["status"], "PENDING");
  EXPECT_THAT(ring_events(), IsEmpty());
}

// The hook runs when the request arrives and before it is answered, so the epoch changes while the
// read is under way. The caller still gets the order, but the ring ignores it, as it belongs to
// the session before.
TEST_F(OrderActions, AnAnswerFromAnEndedSessionLeavesTheRingAlone) {
  // The session ends (logout, expiry or a new sign-in) while the order is being read.
  platform_.on_request([this](const RecordedRequest&) { app_->part<ApiClient>().bump_epoch(); });
  EXPECT_EQ(answered_status(call_on("get_order")), "PENDING");
  EXPECT_THAT(ring_events(), IsEmpty());
}

// --- bad order ids --------------------------------------------------------------------------

struct IdCase {
  const char* name;
  std::string id;
  friend void PrintTo(const IdCase& c, std::ostream* os) { *os << c.name; }
};

// No order is added here: the ids must be refused before it matters whether such an order exists.
class OrderIdRefused : public DeskTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(OrderIdRefused, EveryCommandSendsNothing) {
  const std::string& id = GetParam().id;
  // The two commands that take a reason get a good one, because the reason is checked first and a
  // bad one would hide the refusal of the id.
  const std::vector<std::pair<std::string, PlainJson>> calls = {
      {"get_order", {{"orderId", id}}},
      {"accept_order", {{"orderId", id}}},
      {"reject_order", {{"orderId", id}, {"reason", "Taom tugagan"}}},
      {"mark_order_ready", {{"orderId", id}}},
      {"cancel_order", {{"orderId", id}, {"reason", "Mijoz so'radi"}}},
      {"hand_over_order", {{"orderId", id}}},
      {"retry_courier_search", {{"orderId", id}}},
  };
  for (const auto& [command, args] : calls) {
    EXPECT_EQ(call(command, args), error_reply(invalid_without_message())) << command;
  }
  EXPECT_THAT(platform_.journal(), IsEmpty());
}

// The id becomes part of the request path, so characters with a meaning there are covered:
// "o1/dispatch" would address the courier search's endpoint and "o1?x=1" would add a query. The 65
// letters are one over the longest id accepted.
INSTANTIATE_TEST_SUITE_P(Cases, OrderIdRefused,
                         ::testing::Values(IdCase{"empty", ""}, IdCase{"too_long", std::string(65, 'a')},
                                           IdCase{"slash", "o1/dispatch"}, IdCase{"dot_dot", ".."},
                                           IdCase{"dot", "o.1"}, IdCase{"space", "o 1"}, IdCase{"query", "o1?x=1"},
                                           IdCase{"percent", "%2e%2e"}, IdCase{"non_ascii_letter", "o\u02bb1"},
                                           IdCase{"cyrillic", "\u0437"}, IdCase{"line_break", "o1\n"}),
                         [](const ::testing::TestParamInfo<IdCase>& p) { return std::string(p.param.name); });

// The accepted side of the length limit: 64 characters go out unchanged.
TEST_F(OrderActions, LongestIdIsSent) {
  const std::string id(64, 'Z');
  platform_.orders().add(platform_order(id, "PENDING"));
  EXPECT_EQ(answered_status(call_on("get_order", id)), "PENDING");
  EXPECT_THAT(platform_.journal_lines(), ElementsAre("GET /api/orders/" + id));
}

// The order id is checked before the action runs: a missing or mistyped one sends nothing.
TEST_F(OrderActions, AMissingOrMistypedOrderIdIsRefusedBeforeTheAction) {
  const auto before = platform_.journal().size();
  // Missing, null, a number, an array, and a key that differs only in case. These come back under
  // "refusal", not "error", since the arguments could not be taken at all; a string that is merely
  // a bad id gives an "invalid" error.
  for (const auto& args : {PlainJson::object(), PlainJson{{"orderId", nullptr}}, PlainJson{{"orderId", 5}},
                           PlainJson{{"orderId", PlainJson::array()}}, PlainJson{{"orderid", "o1"}}}) {
    const auto reply = call("get_order", args);
    ASSERT_TRUE(reply.contains("refusal")) << args.dump() << ' ' << reply.dump();
    EXPECT_THAT(reply["refusal"].get<std::string>(), ::testing::HasSubstr("orderId")) << args.dump();
  }
  // Both arguments are wrong here, orderId absent and reason a number. The message names orderId
  // because it is taken first.
  EXPECT_EQ(app_->check("reject_order", PlainJson{{"reason", 1}}).value_or(""),
            "command reject_order: missing argument \"orderId\"")
      << "arguments are taken in the row's order";
  EXPECT_EQ(platform_.journal().size(), before);
}

}  // namespace
}  // namespace tavrena::testing
