// The live list past its first page: orders that wait behind newer ones, what a refresh costs,
// the cap, and a platform whose later pages fail or misbehave. Real client, real threads, the
// platform double with pages of 20 orders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <sstream>

#include "live/feed.hpp"
#include "live_desk_fixture.hpp"
#include "log_capture.hpp"
#include "ring/ring.hpp"
#include "summary_routes.hpp"

namespace tavrena {
namespace {

using testing::Fault;
using testing::Json;
using testing::PlatformDouble;
using namespace std::chrono_literals;
namespace demo = testing::demo;
using live_tests::LiveDesk;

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
  // Every request the refresh made: pages, the day's summary, orders read on their own.
  const std::size_t requests = platform_.journal().size();
  std::cout << "[ figures  ] " << c.name << ": " << requests << " request(s) (" << 1 + older_page_reads()
            << " page(s)) for " << list["orders"].size() << " orders\n";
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
        CostCase{"QuietDayFirstListAfterSignIn", {{2, "PENDING"}, {3, "PREPARING"}, {35, "DELIVERED"}}, true, 2},
        // The first page says nothing of what waits behind it: the summary's count does.
        CostCase{"RushHourFirstListUnderAPageOfFinishedOrders",
                 {{20, "DELIVERED"}, {1, "PENDING"}, {10, "PREPARING"}, {19, "DELIVERED"}},
                 true,
                 4}),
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

TEST_F(LiveDesk, ALaterPageReadForAnEndedSessionChangesNothing) {
  platform_.orders().clear();
  const std::string old = place_orders(1, "PENDING", 120)[0];
  sign_in();
  ASSERT_TRUE(app_->shell().wait_for("orders:page", 10s));
  quiet_desk();
  ASSERT_THAT(waiting_in(desk_list()), ::testing::ElementsAre(old));
  place_orders(25, "PENDING", 1);
  const std::size_t mark = app_->shell().events().size();

  platform_.on_request([this](const testing::RecordedRequest& r) {
    if (r.target.find("before=") != std::string::npos) app_->part<ApiClient>().bump_epoch();
  });
  app_->call("list_orders");
  platform_.on_request(nullptr);
  EXPECT_FALSE(last("orders:new", mark));
  EXPECT_EQ(app_->part<Ring>().state().waiting, 1u);
  EXPECT_TRUE(app_->part<Ring>().ringing());
  const auto kept = app_->part<LiveFeed>().kept_page();
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->orders.size(), 1u);
  EXPECT_EQ(kept->orders[0].id, old);
}

// --- a platform whose later pages fail or misbehave ------------------------------------------
// Each row: the desk has read the list once and knows what waits; then the platform changes, its
// pages misbehave, and the desk refreshes twice. What waits must ring, stay in the list (once),
// and be announced when new; what the pages could not show is read on its own.

// Where the orders stand. The desk's first read sees those placed before; the rest come after.
enum class Layout {
  // "old" waits (known); 24 orders in the kitchen and one new waiting order ("new") come after,
  // so "new" is on page 1 and "old" on page 2.
  KnownBehindANewOne,
  // "old" waits (known); 25 delivered orders come after and push it to page 2.
  KnownBehindAPage,
  // Nothing known (a first list): "new" waits under a full page of 20 delivered orders.
  UnseenUnderFinishedAtSignIn,
  // One delivered order known; then "new" waits and a burst of 20 delivered orders follows.
  UnseenUnderABurst,
  // "a" (page 1) and "b" (page 2) wait, 25 delivered orders between them; both known.
  TwoKnownAPageApart,
};

// How the pages misbehave after the desk's first read.
enum class Quirk {
  NoQuirk,
  LaterPages500,  // every older page fails so, until the platform is well again
  LaterPages400,
  LaterPagesTimeOut,     // 408
  LaterPagesDropped,     // the connection closes without an answer
  LaterPagesMalformed,   // a body that breaks off
  LaterPageUnreadable,   // one order the strict reader refuses (a quantity of 1.5)
  CursorLoopsToPageOne,  // an older page answers the first page again
  UnreadableCursor,      // the first page's cursor does not read
  StaleCopyOnPageOne,    // page 1 also lists "old", delivered
  DuplicateOnPageOne,    // page 1 lists "a" twice
};

// What else happens at the platform.
enum class Change {
  NoChange,
  OldAnsweredElsewhere,  // "old" accepted on another desk
  OldGone,               // the platform no longer has "old"
  SummaryCountsNone,     // the summary's newOrders is 0
};

// What must hold besides: "new" is announced; "old" is read on its own; a warning tells of the
// read cut short, once for both refreshes.
enum Expect : unsigned { kAnnounced = 1, kReadOldAlone = 2, kWarned = 4 };

using enum Layout;
using enum Quirk;
using enum Change;

struct PagesCase {
  const char* name;
  Layout layout;
  Quirk quirk;
  Change change;
  const char* waiting;  // the orders that wait after each refresh, by their names above
  unsigned expect;      // Expect flags
  int older_reads;      // older pages read by the two refreshes; -1: any number
  friend void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.name; }
};

// The answer of every older page while the platform fails.
Fault later_page_fault(Quirk quirk) {
  switch (quirk) {
    case LaterPages400: return Fault::respond(400, Json{{"error", "So'rov noto'g'ri."}});
    case LaterPagesTimeOut: return Fault::respond(408, Json{{"error", "Vaqt tugadi."}});
    case LaterPagesDropped: return Fault::drop();
    case LaterPagesMalformed: return Fault::malformed();
    case LaterPageUnreadable: {
      auto order = demo::OrderFactory(9001).pending_order(testing::Clock::now() - 200min);
      order["items"][0]["quantity"] = 1.5;
      return Fault::respond(200, Json{{"orders", Json::array({order})}, {"nextCursor", nullptr}});
    }
    default: return Fault::respond(500, Json{{"error", "Ichki xato."}});
  }
}

class PagesMisbehave : public LiveDesk, public ::testing::WithParamInterface<PagesCase> {
 protected:
  void place_before(Layout layout) {
    switch (layout) {
      case Layout::KnownBehindANewOne:
      case Layout::KnownBehindAPage: ids_["old"] = place_orders(1, "PENDING", 120)[0]; break;
      case Layout::UnseenUnderFinishedAtSignIn: break;
      case Layout::UnseenUnderABurst: place_orders(1, "DELIVERED", 300); break;
      case Layout::TwoKnownAPageApart:
        ids_["b"] = place_orders(1, "PENDING", 120)[0];
        place_orders(25, "DELIVERED", 11);
        ids_["a"] = place_orders(1, "PENDING", 10)[0];
        break;
    }
  }
  void place_after(Layout layout) {
    switch (layout) {
      case Layout::KnownBehindANewOne:
        place_orders(24, "PREPARING", 2);
        ids_["new"] = place_orders(1, "PENDING", 1)[0];
        break;
      case Layout::KnownBehindAPage: place_orders(25, "DELIVERED", 1); break;
      case Layout::UnseenUnderFinishedAtSignIn:
      case Layout::UnseenUnderABurst:
        ids_["new"] = place_orders(1, "PENDING", 60)[0];
        place_orders(20, "DELIVERED", 1);
        break;
      case Layout::TwoKnownAPageApart: break;
    }
  }
  void misbehave(const PagesCase& c) {
    const auto old = ids_.count("old") ? ids_["old"] : std::string();
    switch (c.quirk) {
      case NoQuirk: break;
      case LaterPages500:
      case LaterPages400:
      case LaterPagesTimeOut:
      case LaterPagesDropped:
      case LaterPagesMalformed:
      case LaterPageUnreadable:
        platform_.script("GET", "/api/orders?timeline=0&before=", later_page_fault(c.quirk),
                         PlatformDouble::kUntilCleared);
        break;
      case CursorLoopsToPageOne: {
        auto first = std::make_shared<Json>();
        platform_.orders().rewrite_lists([first](const std::optional<std::string>& before, Json& answer) {
          if (!before)
            *first = answer;
          else
            answer = *first;
        });
        break;
      }
      case UnreadableCursor:
        platform_.orders().rewrite_lists([](const std::optional<std::string>& before, Json& answer) {
          if (!before) answer["nextCursor"] = "page-two";
        });
        break;
      case StaleCopyOnPageOne: {
        auto stale = *platform_.orders().get(old);
        stale["status"] = "DELIVERED";
        platform_.orders().rewrite_lists([stale](const std::optional<std::string>& before, Json& answer) {
          if (!before) answer["orders"].push_back(stale);
        });
        break;
      }
      case DuplicateOnPageOne: {
        const auto a = ids_["a"];
        platform_.orders().rewrite_lists([a](const std::optional<std::string>& before, Json& answer) {
          if (before) return;
          for (const auto& o : answer["orders"])
            if (o["id"] == a) {
              answer["orders"].push_back(o);
              return;
            }
        });
        break;
      }
    }
    switch (c.change) {
      case NoChange: break;
      case OldAnsweredElsewhere: platform_.orders().update(old, [](Json& o) { o["status"] = "CONFIRMED"; }); break;
      case OldGone: {
        auto others = platform_.orders().all();
        platform_.orders().clear();
        for (auto& o : others)
          if (o["id"] != old) platform_.orders().add(std::move(o));
        break;
      }
      case SummaryCountsNone: {
        auto body = Json::parse(platform_.summary().body());
        body["summary"]["newOrders"] = 0;
        platform_.summary().set_body(body.dump());
        break;
      }
    }
  }
  void well_again() {
    platform_.clear_script();
    platform_.orders().rewrite_lists(nullptr);
  }
  std::vector<std::string> expected_waiting(const PagesCase& c) {
    std::vector<std::string> out;
    std::istringstream names(c.waiting);
    for (std::string name; names >> name;) out.push_back(ids_.at(name));
    std::sort(out.begin(), out.end());
    return out;
  }
  // The list's waiting orders, sorted, and whether any order is in it twice.
  static std::pair<std::vector<std::string>, bool> waiting_and_twice(const nlohmann::ordered_json& list) {
    auto waiting = waiting_in(list);
    std::sort(waiting.begin(), waiting.end());
    std::set<std::string> ids;
    bool twice = false;
    for (const auto& o : list.value("orders", nlohmann::ordered_json::array()))
      twice = !ids.insert(o["id"].get<std::string>()).second || twice;
    return {waiting, twice};
  }

  std::map<std::string, std::string> ids_;
};

TEST_P(PagesMisbehave, WhatWaitsRingsAndStaysInTheListOnce) {
  const auto& c = GetParam();
  platform_.orders().clear();
  place_before(c.layout);
  sign_in();
  ASSERT_TRUE(app_->shell().wait_for("orders:page", 10s));
  quiet_desk();
  desk_list();
  place_after(c.layout);
  misbehave(c);
  if (c.layout == UnseenUnderFinishedAtSignIn) app_->part<LiveFeed>().forget_kept_page();
  testing::LogCapture log("live");
  platform_.clear_journal();
  const std::size_t mark = app_->shell().events().size();
  const auto want = expected_waiting(c);

  for (int refresh = 1; refresh <= 2; ++refresh) {
    const auto [waiting, twice] = waiting_and_twice(desk_list());
    EXPECT_EQ(waiting, want) << "refresh " << refresh;
    EXPECT_FALSE(twice) << "refresh " << refresh << ": an order is in the list twice";
    EXPECT_EQ(app_->part<Ring>().waiting_orders(), std::set<std::string>(want.begin(), want.end()))
        << "refresh " << refresh;
    EXPECT_EQ(app_->part<Ring>().ringing(), !want.empty()) << "refresh " << refresh;
  }
  const auto news = last("orders:new", mark);
  if (c.expect & kAnnounced) {
    ASSERT_TRUE(news);
    EXPECT_THAT(news->payload["orderIds"], ::testing::ElementsAre(ids_.at("new")));
  } else {
    EXPECT_FALSE(news) << news->payload.dump();
  }
  if (ids_.count("old")) {
    EXPECT_EQ(!requests_to("/api/orders/" + ids_["old"]).empty(), (c.expect & kReadOldAlone) != 0);
  }
  EXPECT_EQ(log.count_starting("the live order list is read only in part"), (c.expect & kWarned) ? 1u : 0u);
  if (c.older_reads >= 0) {
    EXPECT_EQ(older_page_reads(), static_cast<std::size_t>(c.older_reads));
  }

  // Once the platform is well again, what waits is still found.
  well_again();
  const auto [waiting, twice] = waiting_and_twice(desk_list());
  EXPECT_EQ(waiting, want) << "once the platform is well";
  EXPECT_FALSE(twice);
  EXPECT_EQ(app_->part<Ring>().state().waiting, want.size());
}

constexpr unsigned kAll = kAnnounced | kReadOldAlone | kWarned;

INSTANTIATE_TEST_SUITE_P(
    LiveDesk, PagesMisbehave,
    ::testing::Values(
        PagesCase{"LaterPage500", KnownBehindANewOne, LaterPages500, NoChange, "old new", kAll, -1},
        PagesCase{"LaterPage400", KnownBehindANewOne, LaterPages400, NoChange, "old new", kAll, -1},
        PagesCase{"LaterPageTimesOut", KnownBehindANewOne, LaterPagesTimeOut, NoChange, "old new", kAll, -1},
        // The platform cannot be reached: its orders are not read one by one either.
        PagesCase{"LaterPageDropped", KnownBehindANewOne, LaterPagesDropped, NoChange, "old new", kAnnounced | kWarned,
                  -1},
        PagesCase{"LaterPageMalformed", KnownBehindANewOne, LaterPagesMalformed, NoChange, "old new", kAll, -1},
        PagesCase{"LaterPageWithAnUnreadableOrder", KnownBehindANewOne, LaterPageUnreadable, NoChange, "old new", kAll,
                  -1},
        PagesCase{"UnseenUnderFinishedOrdersAtSignIn", UnseenUnderFinishedAtSignIn, NoQuirk, NoChange, "new",
                  kAnnounced, 2},
        // The counterpart: with nothing waiting by the summary, the first page is all it reads.
        PagesCase{"UnseenAtSignInSummaryCountsNone", UnseenUnderFinishedAtSignIn, NoQuirk, SummaryCountsNone, "", 0, 0},
        PagesCase{"UnseenUnderABurstOfFinishedOrders", UnseenUnderABurst, NoQuirk, NoChange, "new", kAnnounced, -1},
        PagesCase{"CursorLoopsToPageOne", KnownBehindAPage, CursorLoopsToPageOne, NoChange, "old",
                  kReadOldAlone | kWarned, -1},
        PagesCase{"UnreadableCursor", KnownBehindAPage, UnreadableCursor, NoChange, "old", kReadOldAlone | kWarned, 0},
        PagesCase{"StaleDeliveredCopyOnAnEarlierPage", KnownBehindAPage, StaleCopyOnPageOne, NoChange, "old",
                  kReadOldAlone, -1},
        PagesCase{"UnreadableCursorOrderAnsweredElsewhere", KnownBehindAPage, UnreadableCursor, OldAnsweredElsewhere,
                  "", kReadOldAlone | kWarned, 0},
        PagesCase{"KnownWaitingOrderGoneFromThePlatform", KnownBehindAPage, NoQuirk, OldGone, "", kReadOldAlone, -1},
        PagesCase{"DuplicateOnPageOne", TwoKnownAPageApart, DuplicateOnPageOne, NoChange, "a b", 0, -1}),
    [](const auto& param) { return std::string(param.param.name); });

// --- random rush hours ------------------------------------------------------------------------
// A platform making and moving orders at random, in pages of 5 to 25 orders that change size on
// the way, and the desk answering some of what waits through its commands: at once, with an
// accept the platform holds and answers late, or with one whose answer it drops and carries out
// only later; and now and then a list read the platform holds while a later one goes through
// (the interface's refresh and the watcher's cross), orders arriving all the while. After the
// first list and after every refresh, what waits at the platform is what the desk rings for and
// lists, once each. The pages the interface is given offer every order that started waiting
// after the first list, once, in a page that lists it waiting, in the order the orders came. The
// list never grows past what ten of the smallest pages hold, so nothing lies beyond the cap.

class RandomRushHour : public LiveDesk, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  static constexpr std::size_t kMostOrders = 50;

  std::vector<std::string> platform_waiting() {
    auto ids = pending_ids();
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // A page the interface is given, as it reads it: the orders it offers are those the page names
  // new and lists waiting, oldest first.
  void take_page(const nlohmann::ordered_json& page, const std::string& when) {
    const auto listed = waiting_in(page);
    const auto news = page.value("newOrderIds", nlohmann::ordered_json::array());
    for (auto it = news.rbegin(); it != news.rend(); ++it) {
      const std::string id = *it;
      if (std::find(listed.begin(), listed.end(), id) == listed.end()) {
        ADD_FAILURE() << when << ": " << id << " is named new by a page that does not list it waiting";
        continue;
      }
      EXPECT_TRUE(offered_.insert(id).second) << when << ": " << id << " offered twice";
      const auto came = placed_after_sign_in_.find(id);
      if (came == placed_after_sign_in_.end()) {
        ADD_FAILURE() << when << ": " << id << " offered, but it was not placed waiting after the first list";
        continue;
      }
      EXPECT_GT(came->second, last_offered_) << when << ": " << id << " offered before an order that came after it";
      last_offered_ = std::max(last_offered_, came->second);
    }
  }
  // Compares the desk with the platform's truth; `list` is the desk's list after the refresh.
  void check(const nlohmann::ordered_json& list, const std::string& when) {
    const auto truth = platform_waiting();
    auto listed = waiting_in(list);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, truth) << when;
    const auto ringing = app_->part<Ring>().waiting_orders();
    EXPECT_EQ(std::vector<std::string>(ringing.begin(), ringing.end()), truth) << when;
    EXPECT_EQ(app_->part<Ring>().ringing(), !truth.empty()) << when;
    std::set<std::string> ids;
    for (const auto& o : list.value("orders", nlohmann::ordered_json::array()))
      EXPECT_TRUE(ids.insert(o["id"].get<std::string>()).second) << when;
    for (const auto& e : app_->shell().events())
      if (e.name == "orders:new")
        for (const auto& id : e.payload["orderIds"]) announced_.insert(id.get<std::string>());
    for (const auto& id : truth) {
      if (placed_after_sign_in_.count(id)) {
        EXPECT_TRUE(announced_.count(id)) << when << ": " << id << " not announced";
        EXPECT_TRUE(offered_.count(id)) << when << ": " << id << " waits, but no page offered it";
      }
    }
  }
  std::string place(const std::string& status, testing::Clock::time_point at) {
    auto order = factory_.pending_order(at);
    order["status"] = status;
    const std::string id = order["id"];
    platform_.orders().add(std::move(order));
    return id;
  }
  // The platform moves an order one step on: another desk answers it, the customer cancels, the
  // kitchen and the courier move it along.
  void move_one(std::mt19937& random) {
    const auto all = platform_.orders().all();
    if (all.empty()) return;
    const auto& order = all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random)];
    const std::string status = order["status"];
    static const std::map<std::string, std::vector<std::string>> kNext = {
        {"PENDING", {"CONFIRMED", "CANCELLED"}},      {"CONFIRMED", {"PREPARING"}},
        {"PREPARING", {"READY_FOR_PICKUP"}},          {"READY_FOR_PICKUP", {"COURIER_GOING_TO_CUSTOMER"}},
        {"COURIER_GOING_TO_CUSTOMER", {"DELIVERED"}},
    };
    const auto next = kNext.find(status);
    if (next == kNext.end()) return;
    const auto to = next->second[std::uniform_int_distribution<std::size_t>(0, next->second.size() - 1)(random)];
    platform_.orders().update(order["id"], [&](Json& o) { o["status"] = to; });
  }
  // An answer of the desk to an order: made, or refused because the platform moved the order on
  // meanwhile; `lost` also takes an answer that never came.
  static void expect_answered(const nlohmann::ordered_json& answer, bool lost = false) {
    if (answer.contains("answer")) return;
    const auto kind = answer["error"].value("kind", "");
    if (lost && (kind == "network" || kind == "timeout")) return;
    EXPECT_EQ(answer["error"]["status"], 409) << answer.dump();
  }
  // Waits until the double holds the request the predicate names.
  void wait_held(const std::function<bool(const testing::RecordedRequest&)>& request) {
    ASSERT_TRUE(platform_.wait_for_request([&](const auto& r) { return !r.fault.empty() && request(r); }, 10s));
  }

  std::set<std::string> announced_;
  std::set<std::string> offered_;
  std::map<std::string, int> placed_after_sign_in_;  // each order and when it came
  int arrivals_ = 0;
  int last_offered_ = 0;
};

TEST_P(RandomRushHour, WhatWaitsIsWhatTheDeskRingsForListsAndOffers) {
  std::mt19937 random(GetParam());
  auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  platform_.orders().clear();
  platform_.orders().set_page_size(static_cast<std::size_t>(between(5, 25)));
  // The day so far: most orders finished, some in the kitchen's or the courier's hands, and now and
  // then one still waiting.
  auto day_status = [&] {
    static const std::vector<std::string> kInProgress = {"CONFIRMED", "PREPARING", "READY_FOR_PICKUP",
                                                         "COURIER_GOING_TO_CUSTOMER"};
    const int roll = between(0, 99);
    if (roll < 12) return std::string("PENDING");
    if (roll < 30) return kInProgress[static_cast<std::size_t>(between(0, 3))];
    return std::string(roll < 90 ? "DELIVERED" : "CANCELLED");
  };
  const auto start = testing::Clock::now() - 3h;
  const int before = between(10, 40);
  // The newest of them may all be done already: a quiet stretch before sign-in.
  const int quiet = between(0, 25);
  for (int i = 0; i < before; ++i) {
    place(before - i <= quiet ? std::string("DELIVERED") : day_status(), start + std::chrono::minutes(i * 4));
  }
  sign_in();
  ASSERT_TRUE(app_->shell().wait_for("orders:page", 10s));
  quiet_desk();
  {
    const auto kept = app_->part<LiveFeed>().kept_page();
    ASSERT_TRUE(kept);
    nlohmann::ordered_json list;
    list["orders"] = nlohmann::ordered_json::array();
    for (const auto& o : kept->orders) list["orders"].push_back({{"id", o.id}, {"status", o.status}});
    check(list, "the first list after sign-in");
  }

  // What is in the air: an accept the platform holds, accepts whose answer it dropped (the
  // interface's watch reads them again once they may have landed), a list read it holds.
  std::optional<std::pair<std::string, std::future<nlohmann::ordered_json>>> held_accept;
  std::vector<std::string> dropped_accepts;
  std::optional<std::future<nlohmann::ordered_json>> held_list;
  auto in_the_air = [&](const std::string& id) {
    return (held_accept && held_accept->first == id) ||
           std::find(dropped_accepts.begin(), dropped_accepts.end(), id) != dropped_accepts.end();
  };
  // One of the orders the desk shows waiting with no move of it in the air, or empty.
  auto a_waiting_order = [&] {
    std::vector<std::string> free;
    for (const auto& id : app_->part<Ring>().waiting_orders())
      if (!in_the_air(id)) free.push_back(id);
    return free.empty() ? std::string() : free[static_cast<std::size_t>(between(0, static_cast<int>(free.size()) - 1))];
  };
  auto release = [&](const std::string& when) {
    platform_.release_held();
    if (held_accept) {
      // Held past the desk's time limit, its answer is lost like a dropped one's.
      const auto answer = held_accept->second.get();
      expect_answered(answer, /*lost=*/true);
      if (!answer.contains("answer")) dropped_accepts.push_back(held_accept->first);
    }
    held_accept.reset();
    if (held_list) take_page(held_list->get()["answer"], when + ", the list read held");
    held_list.reset();
    // The interface's watch reads each order whose accept went unanswered; an accept found made
    // late is finished then.
    for (const auto& id : dropped_accepts) EXPECT_TRUE(app_->call("get_order", {{"orderId", id}}).contains("answer"));
    dropped_accepts.clear();
  };

  std::vector<std::size_t> costs;
  std::size_t summaries = 0, own_reads = 0;
  int accepts_held = 0, accepts_dropped = 0, reads_held = 0;
  for (int step = 1; step <= 30; ++step) {
    const std::string when = "refresh " + std::to_string(step);
    const int changes = between(1, 4);
    for (int k = 0; k < changes; ++k) {
      const int what = between(0, 13);
      const std::size_t room = kMostOrders - std::min(kMostOrders, platform_.orders().all().size());
      if (what < 3 && room > 0) {
        placed_after_sign_in_.emplace(place("PENDING", testing::Clock::now()), ++arrivals_);
      } else if (what < 4 && room > 0) {
        // A burst of orders made and finished elsewhere since the last refresh.
        const int burst = std::min(between(3, 12), static_cast<int>(room));
        for (int b = 0; b < burst; ++b) place(between(0, 3) == 0 ? "CANCELLED" : "DELIVERED", testing::Clock::now());
      } else if (what < 7) {
        move_one(random);
      } else if (what < 9) {
        // The desk answers one of the orders it shows waiting.
        const auto id = a_waiting_order();
        if (id.empty()) continue;
        // The platform may have moved it on in this same step: then it refuses the answer.
        expect_answered(what == 7 ? app_->call("accept_order", {{"orderId", id}})
                                  : app_->call("reject_order", {{"orderId", id}, {"reason", "Taom tugagan"}}));
      } else if (what < 10) {
        platform_.orders().set_page_size(static_cast<std::size_t>(between(5, 25)));
      } else if (what < 11 && !held_accept) {
        // An accept the platform takes and holds; it answers at the release.
        const auto id = a_waiting_order();
        if (id.empty()) continue;
        platform_.script("PATCH", "/api/orders/" + id, std::move(Fault::held().if_body_has(R"("CONFIRMED")")));
        held_accept.emplace(id, std::async(std::launch::async, [this, id] {
                              return app_->call("accept_order", {{"orderId", id}});
                            }));
        wait_held([&](const auto& r) { return r.method == "PATCH" && r.path == "/api/orders/" + id; });
        ++accepts_held;
      } else if (what < 12) {
        // An accept whose answer is lost at once; the platform carries it out at the release.
        const auto id = a_waiting_order();
        if (id.empty()) continue;
        platform_.script("PATCH", "/api/orders/" + id,
                         std::move(Fault::lost_then_made_at_release().if_body_has(R"("CONFIRMED")")));
        const auto answer = app_->call("accept_order", {{"orderId", id}});
        expect_answered(answer, /*lost=*/true);
        if (!answer.contains("answer")) dropped_accepts.push_back(id);
        ++accepts_dropped;
      } else if (what < 13 && !held_list) {
        // A list read the platform holds (the watcher's, say) while the next one goes through.
        platform_.script("GET", std::string(kLiveListPath), Fault::held());
        held_list.emplace(std::async(std::launch::async, [this] { return app_->call("list_orders"); }));
        wait_held([](const auto& r) { return r.path == "/api/orders"; });
        ++reads_held;
      } else if (what == 13) {
        // Orders arrive while the moves are still in the air, then the platform lets them go.
        for (int n = between(0, 2); n > 0 && room > 0; --n) {
          placed_after_sign_in_.emplace(place("PENDING", testing::Clock::now()), ++arrivals_);
        }
        release(when);
      }
    }
    platform_.clear_journal();
    const auto list = desk_list();
    costs.push_back(platform_.journal().size());
    summaries += requests_to("/api/restaurant/summary").size();
    own_reads += requests_where([](const auto& r) { return r.path.starts_with("/api/orders/"); }).size();
    take_page(list, when);
    check(list, when);
    if (HasFailure()) break;
  }
  release("the end");
  const auto last = desk_list();
  take_page(last, "the last refresh");
  check(last, "the last refresh");
  std::sort(costs.begin(), costs.end());
  std::cout << "[ figures  ] seed " << GetParam() << ": requests per refresh, median " << costs[costs.size() / 2]
            << ", worst " << costs.back() << "; summaries " << summaries << ", orders read alone " << own_reads
            << " in " << costs.size() << " refreshes; accepts held " << accepts_held << ", dropped " << accepts_dropped
            << ", list reads held " << reads_held << "; " << offered_.size() << " of " << arrivals_
            << " orders placed offered\n";
}

INSTANTIATE_TEST_SUITE_P(LiveDesk, RandomRushHour, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace tavrena
