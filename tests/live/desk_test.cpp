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
#include "log_capture.hpp"
#include "order_routes.hpp"
#include "ring/ring.hpp"

namespace tavrena {
namespace {

using testing::Fault;
using testing::PlatformDouble;
using namespace std::chrono_literals;
namespace demo = testing::demo;

// Records what the ring plays; every sound "plays" until stopped.
class RecordingSound final : public platform::SoundOutput {
 public:
  bool start(std::span<const std::uint8_t>) override {
    std::lock_guard lock(mu_);
    ++starts_;
    playing_ = true;
    cv_.notify_all();
    return true;
  }
  void stop() override {
    std::lock_guard lock(mu_);
    playing_ = false;
    cv_.notify_all();
  }
  bool play(std::span<const std::uint8_t>) override { return true; }
  bool wait_playing(bool want, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return playing_ == want; });
  }
  int starts() {
    std::lock_guard lock(mu_);
    return starts_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool playing_ = false;
  int starts_ = 0;
};

// The shared desk against the sample restaurant, with a stream heartbeat of a second and a sound
// output that records what the ring plays.
class LiveDesk : public testing::DeskFixture {
 protected:
  static testing::PlatformDoubleOptions live_platform() {
    testing::PlatformDoubleOptions options;
    options.stream_heartbeat = 1000ms;
    return options;
  }
  LiveDesk() : DeskFixture(live_platform()) {}

  void SetUp() override {
    start_platform();
    sound_ = std::make_shared<RecordingSound>();
    HeadlessOptions options;
    options.services.sound = sound_;
    start_desk(std::move(options));
  }

  // Signs in as the manager and waits for the live-events stream the sign-in opens.
  void sign_in() {
    DeskFixture::sign_in();
    ASSERT_TRUE(platform_.events().wait_for_streams(1, 10s)) << "a sign-in opens the live-events stream";
  }
  std::vector<testing::RecordedRequest> order_lists() {
    return requests_where(
        [](const auto& r) { return r.path == "/api/orders" && r.target.find("before=") == std::string::npos; });
  }
  std::optional<platform::EmittedEvent> last(const std::string& name, std::size_t after = 0) {
    const auto events = app_->shell().events();
    std::optional<platform::EmittedEvent> found;
    for (std::size_t i = after; i < events.size(); ++i)
      if (events[i].name == name) found = events[i];
    return found;
  }
  bool wait_ring(bool ringing, std::size_t after = 0) {
    for (int i = 0; i < 200; ++i) {
      auto e = last("alert:ring", after);
      if (e && e->payload["ringing"] == ringing) return true;
      app_->shell().wait_for("alert:ring", 100ms, app_->shell().events().size());
    }
    return false;
  }
  // Requests for the older pages of the order list.
  std::size_t older_page_reads() {
    return requests_where(
               [](const auto& r) { return r.path == "/api/orders" && r.target.find("before=") != std::string::npos; })
        .size();
  }
  // `count` orders of `status`, placed one a minute, the newest `minutes_ago` minutes ago; their
  // ids, newest first.
  std::vector<std::string> place_orders(int count, const std::string& status, int minutes_ago) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
      auto order = factory_.pending_order(testing::Clock::now() - std::chrono::minutes(minutes_ago + count - 1 - i));
      order["status"] = status;
      ids.insert(ids.begin(), order["id"].get<std::string>());
      platform_.orders().add(std::move(order));
    }
    return ids;
  }
  // The order list as the desk shows it (the live list the "Yangi" tab, the badge and the search
  // read) after a refresh.
  nlohmann::ordered_json desk_list() {
    auto answer = app_->call("list_orders");
    EXPECT_TRUE(answer.contains("answer")) << answer.dump();
    return answer.contains("answer") ? answer["answer"] : nlohmann::ordered_json::object();
  }
  static std::vector<std::string> waiting_in(const nlohmann::ordered_json& page) {
    std::vector<std::string> out;
    for (const auto& o : page.value("orders", nlohmann::ordered_json::array()))
      if (o["status"] == "PENDING") out.push_back(o["id"].get<std::string>());
    return out;
  }
  std::vector<std::string> pending_ids() {
    std::vector<std::string> out;
    for (const auto& o : platform_.orders().all())
      if (o["status"] == "PENDING") out.push_back(o["id"].get<std::string>());
    return out;
  }

  std::shared_ptr<RecordingSound> sound_;
  demo::OrderFactory factory_{5001};
};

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

TEST_F(LiveDesk, StartAndStopOfTheLiveTasks) {
  sign_in();
  EXPECT_EQ(app_->call("start_live_events")["answer"], false) << "both already run after sign-in";
  app_->call("stop_live_events");
  EXPECT_EQ(app_->call("get_connection_status")["answer"]["sse"], "disconnected");
  EXPECT_EQ(app_->call("start_live_events")["answer"], true);
  ASSERT_TRUE(platform_.events().wait_for_streams(1, 10s));
}

// --- orders that wait behind newer ones ------------------------------------------------------
// The platform's list comes a page of 20 orders at a time, newest first.

struct BehindCase {
  const char* name;
  const char* newer_status;  // of the 25 orders placed after the waiting one
  bool signed_in_before;     // the desk saw the order wait before the newer ones came
  int waiting;               // orders waiting in all
  friend void PrintTo(const BehindCase& c, std::ostream* os) { *os << c.name; }
};

class OrderBehindAPage : public LiveDesk, public ::testing::WithParamInterface<BehindCase> {};

TEST_P(OrderBehindAPage, KeepsRingingAndStaysInTheListUntilAccepted) {
  const auto& c = GetParam();
  platform_.orders().clear();
  const std::string old = place_orders(1, "PENDING", 120)[0];
  std::size_t mark = 0;
  if (c.signed_in_before) {
    sign_in();
    ASSERT_TRUE(wait_ring(true));
    mark = app_->shell().events().size();
  }
  place_orders(25, c.newer_status, 1);
  if (!c.signed_in_before) sign_in();

  // The watcher's own list, which the interface takes as it comes, holds it.
  bool pushed = false;
  for (int i = 0; i < 100 && !pushed; ++i) {
    const auto events = app_->shell().events();
    for (std::size_t k = mark; k < events.size() && !pushed; ++k) {
      if (events[k].name != "orders:page") continue;
      const auto ids = waiting_in(events[k].payload);
      pushed = std::find(ids.begin(), ids.end(), old) != ids.end() && events[k].payload["orders"].size() == 26;
    }
    if (!pushed) app_->shell().wait_for("orders:page", 100ms, events.size());
  }
  EXPECT_TRUE(pushed) << "an \"orders:page\" with all 26 orders, the old one waiting";

  // What the "Yangi" tab, the sidebar's badge and the search read: the live list.
  const auto list = desk_list();
  EXPECT_EQ(list["orders"].size(), 26u);
  const auto waiting = waiting_in(list);
  EXPECT_EQ(waiting.size(), static_cast<std::size_t>(c.waiting));
  EXPECT_THAT(waiting, ::testing::Contains(old));
  EXPECT_GE(older_page_reads(), 1u);
  EXPECT_EQ(app_->part<Ring>().state().waiting, static_cast<std::uint32_t>(c.waiting));
  EXPECT_TRUE(app_->part<Ring>().ringing());
  EXPECT_TRUE(sound_->wait_playing(true, 5s));
  for (std::size_t k = mark; k < app_->shell().events().size(); ++k) {
    const auto e = app_->shell().events()[k];
    if (e.name == "orders:new") {
      EXPECT_THAT(e.payload["orderIds"], ::testing::Not(::testing::Contains(old)));
    }
  }

  const std::size_t before_accept = app_->shell().events().size();
  auto answer = app_->call("accept_order", {{"orderId", old}});
  ASSERT_TRUE(answer.contains("answer")) << answer.dump();
  EXPECT_EQ(app_->part<Ring>().state().waiting, static_cast<std::uint32_t>(c.waiting - 1));
  if (c.waiting == 1) {
    EXPECT_TRUE(wait_ring(false, before_accept));
    EXPECT_TRUE(sound_->wait_playing(false, 5s)) << "accepting the one waiting order silences the ring";
  }
  // The next list still holds it, in the kitchen's hands now. A list read that was already on
  // its way when the accept went out may still answer it waiting; the one after holds the accept.
  auto still_waiting = [&](const nlohmann::ordered_json& page) {
    const auto ids = waiting_in(page);
    return std::find(ids.begin(), ids.end(), old) != ids.end();
  };
  auto after = desk_list();
  for (int i = 0; i < 50 && still_waiting(after); ++i) {
    app_->shell().wait_for("orders:page", 100ms, app_->shell().events().size());
    after = desk_list();
  }
  EXPECT_THAT(waiting_in(after), ::testing::Not(::testing::Contains(old)));
  EXPECT_EQ(after["orders"].size(), 26u);
  EXPECT_EQ(app_->part<Ring>().state().waiting, static_cast<std::uint32_t>(c.waiting - 1));
}

INSTANTIATE_TEST_SUITE_P(
    LiveDesk, OrderBehindAPage,
    ::testing::Values(BehindCase{"SeenWaitingThenPushedOffByDeliveredOrders", "DELIVERED", true, 1},
                      BehindCase{"SeenWaitingThenPushedOffByOrdersInProgress", "PREPARING", true, 1},
                      BehindCase{"FoundAtSignInUnderOrdersInProgress", "COURIER_ASSIGNED", false, 1},
                      BehindCase{"FoundAtSignInUnderNewerWaitingOrders", "PENDING", false, 26}),
    [](const auto& param) { return std::string(param.param.name); });

// How many requests one refresh of the list costs, the watcher and the stream stopped so that
// only the test's refreshes read the list (a stopped watcher ends after the first page of a
// refresh it was in, so every older-page request counted is the test's own).
struct CostCase {
  const char* name;
  std::vector<std::pair<int, const char*>> orders;  // newest first: how many of which status
  bool first_list;                                  // the desk knew nothing of the list before
  std::size_t requests;
  friend void PrintTo(const CostCase& c, std::ostream* os) { *os << c.name; }
};

class ListRefreshCost : public LiveDesk, public ::testing::WithParamInterface<CostCase> {};

TEST_P(ListRefreshCost, RequestsPerRefresh) {
  const auto& c = GetParam();
  platform_.orders().clear();
  sign_in();
  ASSERT_TRUE(app_->shell().wait_for("orders:page", 10s));
  quiet_desk();
  int minutes = 1;
  for (const auto& [count, status] : c.orders) {
    place_orders(count, status, minutes);
    minutes += count;
  }
  desk_list();
  if (c.first_list) app_->part<LiveFeed>().forget_kept_page();
  platform_.clear_journal();
  const auto list = desk_list();
  const std::size_t requests = 1 + older_page_reads();
  std::cout << "[ figures  ] " << c.name << ": " << requests << " request(s) for " << list["orders"].size()
            << " orders\n";
  EXPECT_EQ(requests, c.requests);
  std::size_t waiting = 0;
  for (const auto& [count, status] : c.orders) waiting += std::string_view(status) == "PENDING" ? count : 0;
  EXPECT_EQ(waiting_in(list).size(), waiting) << "every waiting order is on the desk";
}

INSTANTIATE_TEST_SUITE_P(
    LiveDesk, ListRefreshCost,
    ::testing::Values(
        CostCase{"QuietDay", {{2, "PENDING"}, {3, "PREPARING"}, {35, "DELIVERED"}}, false, 1},
        CostCase{"QuietDayTwentyOpen", {{4, "PENDING"}, {16, "PREPARING"}, {30, "DELIVERED"}}, false, 1},
        CostCase{"RushHourTwelveWaitingThirtyOpen",
                 {{12, "PENDING"}, {10, "PREPARING"}, {8, "COURIER_GOING_TO_CUSTOMER"}, {20, "DELIVERED"}},
                 false,
                 2},
        CostCase{"RushHourTwentyThreeWaiting", {{23, "PENDING"}, {7, "PREPARING"}, {20, "DELIVERED"}}, false, 2},
        CostCase{"RushHourOneForgottenOnTheThirdPage",
                 {{12, "PENDING"}, {10, "PREPARING"}, {18, "DELIVERED"}, {1, "PENDING"}, {9, "DELIVERED"}},
                 false,
                 3},
        CostCase{"RushHourFirstListAfterSignIn",
                 {{12, "PENDING"}, {10, "PREPARING"}, {8, "COURIER_GOING_TO_CUSTOMER"}, {20, "DELIVERED"}},
                 true,
                 3},
        CostCase{"QuietDayFirstListAfterSignIn", {{2, "PENDING"}, {3, "PREPARING"}, {35, "DELIVERED"}}, true, 2}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LiveDesk, TheListStopsAtTenPagesAndSaysSoOnce) {
  platform_.orders().clear();
  sign_in();
  ASSERT_TRUE(app_->shell().wait_for("orders:page", 10s));
  quiet_desk();
  testing::LogCapture log("live");
  place_orders(230, "PENDING", 30);
  platform_.clear_journal();
  desk_list();
  EXPECT_EQ(1 + older_page_reads(), kLiveListPages);
  place_orders(25, "PENDING", 1);
  platform_.clear_journal();
  const auto list = desk_list();
  EXPECT_EQ(1 + older_page_reads(), kLiveListPages);
  EXPECT_EQ(list["orders"].size(), 200u);
  EXPECT_EQ(app_->part<Ring>().state().waiting, 200u);
  EXPECT_EQ(log.count_starting("the live order list stops at 10 pages"), 1u);
}

TEST_F(LiveDesk, ALaterPageThatFailsOrOutlivesItsSessionChangesNothing) {
  platform_.orders().clear();
  const std::string old = place_orders(1, "PENDING", 120)[0];
  sign_in();
  ASSERT_TRUE(app_->shell().wait_for("orders:page", 10s));
  quiet_desk();
  ASSERT_THAT(waiting_in(desk_list()), ::testing::ElementsAre(old));
  place_orders(25, "PENDING", 1);
  const std::size_t mark = app_->shell().events().size();
  auto unchanged = [&](const char* what) {
    EXPECT_FALSE(last("orders:new", mark)) << what;
    EXPECT_EQ(app_->part<Ring>().state().waiting, 1u) << what;
    EXPECT_TRUE(app_->part<Ring>().ringing()) << what;
    const auto kept = app_->part<LiveFeed>().kept_page();
    ASSERT_TRUE(kept) << what;
    ASSERT_EQ(kept->orders.size(), 1u) << what;
    EXPECT_EQ(kept->orders[0].id, old) << what;
  };

  platform_.script("GET", "/api/orders?timeline=0&before=",
                   Fault::respond(503, nlohmann::json{{"error", "Vaqtincha mavjud emas."}}));
  auto failed = app_->call("list_orders");
  ASSERT_TRUE(failed.contains("error")) << failed.dump();
  unchanged("a second page that failed");

  // The session ends while the second page is on its way.
  platform_.on_request([this](const testing::RecordedRequest& r) {
    if (r.target.find("before=") != std::string::npos) app_->part<ApiClient>().bump_epoch();
  });
  app_->call("list_orders");
  unchanged("a second page read for an ended session");
  platform_.on_request(nullptr);

  EXPECT_EQ(waiting_in(desk_list()).size(), 26u);
}

}  // namespace
}  // namespace tavrena
