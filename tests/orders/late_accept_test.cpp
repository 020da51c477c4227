// An accept whose first step the platform carries out after the desk stopped waiting for it:
// the desk keeps it as unconfirmed, and sends its second step once a read finds the order
// confirmed, once, and never for a session that has ended.
#include <chrono>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "http/api_client.hpp"
#include "order_routes.hpp"
#include "order_test_support.hpp"
#include "orders/unconfirmed_accepts.hpp"
#include "ring/ring.hpp"

namespace tavrena::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using Out = nlohmann::ordered_json;

constexpr auto kConfirm = R"(PATCH /api/orders/o1 {"status":"CONFIRMED"})";
constexpr auto kPrepare = R"(PATCH /api/orders/o1 {"status":"PREPARING"})";
constexpr auto kRead = "GET /api/orders/o1";

class LateAccept : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    app_->part<Ring>().set_ring_enabled(false);
    platform_.orders().add(platform_order("o1", "PENDING"));
  }

  Out call_on(const std::string& command) { return call(command, {{"orderId", "o1"}}); }

  // The accept's first step gets no answer; the platform carries it out at release_held().
  Out accept_that_lands_late() {
    platform_.script("PATCH", "/api/orders/o1", Fault::lost_then_made_at_release().if_body_has("CONFIRMED"));
    return call_on("accept_order");
  }

  // Lets the held first step go on, and waits until the platform has made it.
  void first_step_lands() {
    ASSERT_EQ(platform_.release_held(), 1u);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (platform_.orders().get("o1").value()["status"] != "CONFIRMED") {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "the held move was never made";
      std::this_thread::sleep_for(10ms);
    }
  }

  UnconfirmedAccepts& unconfirmed() { return app_->part<UnconfirmedAccepts>(); }

  static std::string status_of(const Out& reply) {
    if (!reply.contains("answer")) return "(no answer: " + reply.dump() + ")";
    return reply["answer"]["status"].get<std::string>();
  }
};

TEST_F(LateAccept, TheSecondStepIsSentOnceWhenTheOrderIsFoundConfirmed) {
  LogCapture log("orders");
  const auto reply = accept_that_lands_late();
  ASSERT_TRUE(reply.contains("error")) << reply.dump();
  EXPECT_EQ(reply["error"]["kind"], "network");
  EXPECT_TRUE(unconfirmed().holds("o1"));

  // While it still waits, reading it sends nothing more: the accept may land yet.
  EXPECT_EQ(status_of(call_on("get_order")), "PENDING");
  EXPECT_TRUE(unconfirmed().holds("o1"));

  first_step_lands();
  EXPECT_EQ(status_of(call_on("get_order")), "PREPARING");
  EXPECT_EQ(status_of(call_on("get_order")), "PREPARING");
  EXPECT_THAT(platform_.journal_lines(), ElementsAre(kConfirm, kRead, kRead, kRead, kPrepare, kRead));
  EXPECT_FALSE(unconfirmed().holds("o1"));
  EXPECT_EQ(log.count("info: accept found made late; sending its second step"), 1u);
}

TEST_F(LateAccept, ReadsAtTheSameMomentSendTheSecondStepOnce) {
  accept_that_lands_late();
  first_step_lands();
  platform_.clear_journal();
  std::vector<std::future<Out>> reads;
  for (int i = 0; i < 4; ++i) reads.push_back(std::async(std::launch::async, [this] { return call_on("get_order"); }));
  for (auto& read : reads) EXPECT_TRUE(read.get().contains("answer"));
  EXPECT_EQ(requests_where([](const RecordedRequest& r) { return r.method == "PATCH"; }).size(), 1u);
  EXPECT_EQ(platform_.orders().get("o1").value()["status"], "PREPARING");
}

TEST_F(LateAccept, AnOrderThatEndsUpElsewhereIsLeftAsItStands) {
  // A move lost for good, and the customer cancels meanwhile.
  platform_.script("PATCH", "/api/orders/o1", Fault::drop());
  EXPECT_EQ(call_on("accept_order")["error"]["kind"], "network");
  ASSERT_TRUE(unconfirmed().holds("o1"));
  ASSERT_TRUE(platform_.orders().cancel_by_customer("o1"));
  platform_.clear_journal();

  EXPECT_EQ(status_of(call_on("get_order")), "CANCELLED");
  EXPECT_FALSE(unconfirmed().holds("o1"));
  // Confirmed later by another hand: no longer this desk's accept to finish.
  platform_.orders().add(platform_order("o1", "CONFIRMED"));
  EXPECT_EQ(status_of(call_on("get_order")), "CONFIRMED");
  EXPECT_THAT(platform_.journal_lines(), ElementsAre(kRead, kRead));
}

TEST_F(LateAccept, ASecondAcceptThatGoesThroughEndsTheWait) {
  platform_.script("PATCH", "/api/orders/o1", Fault::drop().if_body_has("CONFIRMED"));
  EXPECT_EQ(call_on("accept_order")["error"]["kind"], "network");
  ASSERT_TRUE(unconfirmed().holds("o1"));
  EXPECT_EQ(status_of(call_on("accept_order")), "PREPARING");
  EXPECT_FALSE(unconfirmed().holds("o1"));
}

TEST_F(LateAccept, AnAcceptOfAnEndedSessionIsNotFinished) {
  accept_that_lands_late();
  // Signed out and in again meanwhile.
  app_->part<ApiClient>().bump_epoch();
  first_step_lands();
  platform_.clear_journal();
  EXPECT_EQ(status_of(call_on("get_order")), "CONFIRMED");
  EXPECT_THAT(platform_.journal_lines(), ElementsAre(kRead));
  EXPECT_FALSE(unconfirmed().holds("o1"));
}

TEST_F(LateAccept, ARefusedSecondStepAnswersTheOrderAsItStands) {
  accept_that_lands_late();
  first_step_lands();
  platform_.script("PATCH", "/api/orders/o1", Fault::raw(409, "{}").if_body_has("PREPARING"));
  platform_.clear_journal();
  EXPECT_EQ(status_of(call_on("get_order")), "CONFIRMED");
  EXPECT_THAT(platform_.journal_lines(), ElementsAre(kRead, kPrepare, kRead));
}

TEST(UnconfirmedAccepts, KeepsTheNewestAndOnlyForTheirSession) {
  UnconfirmedAccepts accepts;
  for (std::size_t i = 0; i <= UnconfirmedAccepts::kHeld; ++i) accepts.add("o" + std::to_string(i), 1);
  EXPECT_EQ(accepts.size(), UnconfirmedAccepts::kHeld);
  EXPECT_FALSE(accepts.holds("o0"));
  EXPECT_TRUE(accepts.take("o1", 1));
  EXPECT_FALSE(accepts.take("o1", 1));
  // Of another session: taken out, not answered as this desk's.
  EXPECT_FALSE(accepts.take("o2", 2));
  EXPECT_FALSE(accepts.holds("o2"));
  // Added again: one entry, of the later session.
  accepts.add("o3", 2);
  EXPECT_EQ(accepts.size(), UnconfirmedAccepts::kHeld - 2);
  EXPECT_TRUE(accepts.take("o3", 2));
}

}  // namespace
}  // namespace tavrena::testing
