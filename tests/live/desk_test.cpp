// The live desk end to end inside the program: sign-in starts the stream and the watcher,
// stream frames wake the watcher, new orders ring and are announced, answers silence the
// ring, drops reconnect, and nothing of an ended session lingers. Real client, real threads,
// the platform double.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

#include "demo_data.hpp"
#include "desk_fixture.hpp"
#include "event_routes.hpp"
#include "live/feed.hpp"
#include "live_desk_fixture.hpp"
#include "log_capture.hpp"
#include "order_routes.hpp"
#include "ring/ring.hpp"

namespace tavrena {
namespace {

using testing::Fault;
using testing::PlatformDouble;
using namespace std::chrono_literals;
namespace demo = testing::demo;

using live_tests::LiveDesk;

TEST_F(LiveDesk, WaitingOrdersRingUntilAnsweredAndTheFirstListAnnouncesNothing) {
  const auto waiting = pending_ids();
  ASSERT_EQ(waiting.size(), 2u) << "the sample data has two waiting orders";
  sign_in();
  ASSERT_TRUE(wait_ring(true));
  EXPECT_TRUE(sound_->wait_playing(true, 5s));
  EXPECT_EQ(last("alert:ring")->payload["waiting"], 2);
  EXPECT_FALSE(last("orders:new")) << "orders already waiting at sign-in are not announced";

  auto answer = app_->call("accept_order", {{"orderId", waiting[0]}});
  ASSERT_TRUE(answer.contains("answer")) << answer.dump();
  EXPECT_EQ(last("alert:ring")->payload["waiting"], 1);
  answer = app_->call("reject_order", {{"orderId", waiting[1]}, {"reason", "Taom tugagan"}});
  ASSERT_TRUE(answer.contains("answer")) << answer.dump();
  EXPECT_TRUE(wait_ring(false));
  EXPECT_TRUE(sound_->wait_playing(false, 5s)) << "the ring goes silent when the last order is answered";
}

TEST_F(LiveDesk, AStreamFrameWakesTheWatcherLongBeforeItsPoll) {
  sign_in();
  // Wait for the watcher's first cycles to settle (the stream is connected: the next poll
  // would come only after 30 s).
  ASSERT_TRUE(app_->shell().wait_for("orders:page", 10s));
  std::this_thread::sleep_for(500ms);
  const std::size_t before = order_lists().size();
  const std::size_t events_before = app_->shell().events().size();

  demo::OrderFactory factory(2001);
  auto order = factory.pending_order(testing::Clock::now());
  const std::string id = order["id"];
  platform_.orders().add(order);  // the double sends its "refresh" frame

  ASSERT_TRUE(app_->shell().wait_for("orders:new", 10s, events_before)) << "the frame led to a refresh";
  EXPECT_GT(order_lists().size(), before);
  const auto news = last("orders:new", events_before);
  EXPECT_THAT(news->payload["orderIds"], ::testing::ElementsAre(id));
  EXPECT_TRUE(last("live:refresh", events_before));
  EXPECT_TRUE(wait_ring(true, events_before));
}

TEST_F(LiveDesk, AStreamDropReconnectsAndLosesNoOrder) {
  sign_in();
  ASSERT_TRUE(app_->shell().wait_for("orders:page", 10s));
  const std::size_t mark = app_->shell().events().size();
  platform_.events().end_streams(/*cleanly=*/false);
  // An order placed while the stream is down arrives through the watcher's faster polling or
  // the refresh after reconnecting.
  demo::OrderFactory factory(3001);
  auto order = factory.pending_order(testing::Clock::now());
  platform_.orders().add(order);
  ASSERT_TRUE(app_->shell().wait_for("orders:new", 20s, mark));
  ASSERT_TRUE(platform_.events().wait_for_streams(1, 20s));
  std::vector<std::string> states;
  for (int i = 0; i < 100 && (states.empty() || states.back() != "connected"); ++i) {
    states.clear();
    const auto events = app_->shell().events();
    for (std::size_t k = mark; k < events.size(); ++k)
      if (events[k].name == "live:status") states.push_back(events[k].payload.get<std::string>());
    app_->shell().wait_for("live:status", 200ms, app_->shell().events().size());
  }
  EXPECT_THAT(states, ::testing::ElementsAre("reconnecting", "connected"));
  auto status = app_->call("get_connection_status")["answer"];
  EXPECT_EQ(status["sse"], "connected");
}

TEST_F(LiveDesk, AListInFlightAtLogoutLeavesNoTrace) {
  sign_in();
  ASSERT_TRUE(app_->shell().wait_for("orders:page", 10s));
  app_->part<WatcherControl>().stop_order_watcher();
  app_->part<LiveTasks>().stop_sse_client();
  demo::OrderFactory factory(4001);
  platform_.orders().add(factory.pending_order(testing::Clock::now()));
  platform_.clear_journal();
  platform_.script("GET", "/api/orders", Fault::delayed(800ms));
  auto pending = std::async(std::launch::async, [&] { return app_->call("list_orders"); });
  ASSERT_TRUE(
      platform_.wait_for_request([](const testing::RecordedRequest& r) { return r.path == "/api/orders"; }, 5s));
  app_->call("logout");
  const std::size_t mark = app_->shell().events().size();
  const int starts = sound_->starts();
  pending.get();
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(last("orders:new", mark));
  EXPECT_FALSE(last("alert:ring", mark));
  EXPECT_EQ(sound_->starts(), starts);
  EXPECT_FALSE(app_->part<LiveFeed>().kept_page());
  EXPECT_FALSE(app_->part<Ring>().ringing());
}

// Two reads of the list cross: the first one asked is held by the platform while a later one is
// read and applied, an order arrives, and the held one is read last. Only the held read saw the
// order; its answer (the later one's page) does not list it, so it must not take the order's
// announcement: the next read lists the order waiting and names it new, once.
TEST_F(LiveDesk, AnOrderOnlyAnOvertakenReadSawIsAnnouncedWithThePageThatListsIt) {
  sign_in();
  ASSERT_TRUE(app_->shell().wait_for("orders:page", 10s));
  quiet_desk();
  platform_.script("GET", std::string(kLiveListPath), Fault::held());
  auto overtaken = std::async(std::launch::async, [&] { return app_->call("list_orders"); });
  ASSERT_TRUE(platform_.wait_for_request([](const auto& r) { return r.path == "/api/orders"; }, 5s));
  const auto later = app_->call("list_orders")["answer"];
  EXPECT_EQ(later["newOrderIds"], nlohmann::ordered_json::array());
  const std::size_t mark = app_->shell().events().size();
  demo::OrderFactory factory(7001);
  auto order = factory.pending_order(testing::Clock::now());
  const std::string id = order["id"];
  platform_.orders().add(order);
  platform_.release_held();

  const auto held = overtaken.get()["answer"];
  EXPECT_EQ(held["orders"], later["orders"]) << "the overtaken read answers the page applied after it";
  EXPECT_EQ(held["fromCache"], true);
  EXPECT_EQ(held["newOrderIds"], nlohmann::ordered_json::array()) << "it names new no order it does not list";
  EXPECT_FALSE(last("orders:new", mark)) << "nor announces one";

  const auto next = app_->call("list_orders")["answer"];
  EXPECT_THAT(waiting_in(next), ::testing::Contains(id));
  EXPECT_THAT(next["newOrderIds"], ::testing::ElementsAre(id));
  ASSERT_TRUE(last("orders:new", mark));
  EXPECT_THAT(last("orders:new", mark)->payload["orderIds"], ::testing::ElementsAre(id));
  EXPECT_EQ(app_->call("list_orders")["answer"]["newOrderIds"], nlohmann::ordered_json::array()) << "once";
}

TEST_F(LiveDesk, DaySummaryCountsTheDesk) {
  sign_in();
  auto answer = app_->call("get_restaurant_summary");
  ASSERT_TRUE(answer.contains("answer")) << answer.dump();
  EXPECT_EQ(answer["answer"]["newOrders"], pending_ids().size());
  std::vector<std::string> keys;
  for (auto it = answer["answer"].begin(); it != answer["answer"].end(); ++it) keys.push_back(it.key());
  EXPECT_THAT(keys, ::testing::ElementsAre("day", "todayOrders", "todayRevenue", "newOrders", "preparing", "ready",
                                           "awaitingCourier", "totalOrders", "totalRevenue"));
}

// A platform in trouble still answers: the desk is online and says the server failed, never
// that the connection is gone, and it is told so the moment the answers come again.
TEST_F(LiveDesk, AnOutageOfThePlatformAnswering503IsNotALostConnection) {
  sign_in();
  quiet_desk();
  // The client tries a dropped request once more on a fresh connection: both go unanswered.
  platform_.script("GET", "/api/orders", Fault::drop(), 2);
  EXPECT_EQ(app_->call("list_orders")["error"]["kind"], "network");
  ASSERT_EQ(app_->call("get_connection_status")["answer"]["online"], false);
  platform_.clear_script();

  const std::size_t mark = app_->shell().events().size();
  platform_.script("*", "/api/", Fault::respond(503, {{"error", "Vaqtincha mavjud emas."}}),
                   PlatformDouble::kUntilCleared);
  for (const auto* command : {"list_orders", "get_restaurant_state", "get_restaurant_summary"}) {
    const auto reply = app_->call(command);
    EXPECT_EQ(reply["error"]["kind"], "server") << command << ": " << reply.dump();
    EXPECT_EQ(reply["error"]["status"], 503) << command;
  }
  auto status = app_->call("get_connection_status")["answer"];
  EXPECT_EQ(status["online"], true);
  EXPECT_EQ(status["lastErrorKind"], "server");
  std::vector<bool> told;
  const auto events = app_->shell().events();
  for (std::size_t i = mark; i < events.size(); ++i) {
    if (events[i].name == "connection:status") told.push_back(events[i].payload["online"].get<bool>());
  }
  EXPECT_THAT(told, ::testing::ElementsAre(true));

  platform_.clear_script();
  EXPECT_TRUE(app_->call("list_orders").contains("answer"));
  EXPECT_EQ(app_->call("get_connection_status")["answer"]["lastErrorKind"], nullptr);
}

TEST_F(LiveDesk, StartAndStopOfTheLiveTasks) {
  sign_in();
  EXPECT_EQ(app_->call("start_live_events")["answer"], false) << "both already run after sign-in";
  app_->call("stop_live_events");
  EXPECT_EQ(app_->call("get_connection_status")["answer"]["sse"], "disconnected");
  EXPECT_EQ(app_->call("start_live_events")["answer"], true);
  ASSERT_TRUE(platform_.events().wait_for_streams(1, 10s));
}

}  // namespace
}  // namespace tavrena
