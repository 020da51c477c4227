// The order watcher's timing table, the older-pages cursor, when a refresh reads on, and the
// one copy kept of each order read.
#include <gtest/gtest.h>

#include "live/feed.hpp"
#include "live/watcher.hpp"

namespace tavrena {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(WatcherTiming, DelayTable) {
  // `t0` is passed in as the current time, so the expected delays do not depend on when the test
  // runs.
  const auto t0 = Clock::now();
  struct Case {
    SseState state;
    std::uint32_t failures;
    std::chrono::seconds down_for;  // how long the stream has been down already (-1: not yet)
    std::chrono::milliseconds jitter;
    std::chrono::milliseconds expected;
  };
  // Failures set the delay first: 2 s doubled for each further one, plus jitter, so 3 give 8 s and
  // 4 give 16 s even after 500 s down. The fifth would give 32 s and is held at 30 s, and
  // UINT32_MAX must not overflow the doubling. Without failures jitter is not added: 30 s when
  // connected, otherwise 2 s, then 5 s from 30 s down and 10 s from 120 s down.
  const std::vector<Case> cases = {
      {SseState::Connected, 0, -1s, 123ms, 30s},           {SseState::Connected, 1, -1s, 123ms, 2s + 123ms},
      {SseState::Connected, 3, -1s, 499ms, 8s + 499ms},    {SseState::Reconnecting, 0, 0s, 0ms, 2s},
      {SseState::Reconnecting, 0, 10s, 0ms, 2s},           {SseState::Reconnecting, 0, 30s, 0ms, 5s},
      {SseState::Disconnected, 0, 119s, 0ms, 5s},          {SseState::Connecting, 0, 120s, 0ms, 10s},
      {SseState::Reconnecting, 4, 500s, 10ms, 16s + 10ms}, {SseState::Reconnecting, 5, 0s, 0ms, 30s},
      {SseState::Reconnecting, UINT32_MAX, 0s, 0ms, 30s},
  };
  for (const auto& c : cases) {
    // `down` is both input and output: empty means that no down time has been noted yet.
    std::optional<Clock::time_point> down;
    if (c.down_for >= 0s) down = t0 - c.down_for;
    const auto d = next_watch_delay(c.state, c.failures, down, t0, c.jitter);
    EXPECT_EQ(d, c.expected) << static_cast<int>(c.state) << " failures " << c.failures << " down "
                             << c.down_for.count();
    // After the call a down time must be held in each state but Connected.
    EXPECT_EQ(down.has_value(), c.state != SseState::Connected);
  }
  // The first cycle without the stream starts the down time now.
  std::optional<Clock::time_point> down;
  // The returned delay is ignored here; only the start time written to `down` matters.
  next_watch_delay(SseState::Reconnecting, 0, down, t0, 0ms);
  EXPECT_EQ(down, t0);
}

TEST(OlderOrders, CursorRule) {
  EXPECT_TRUE(is_valid_cursor("1734000000000:ord_42-x"));
  // 64 characters is the longest id accepted; the same cursor with 65 is among the bad ones below.
  EXPECT_TRUE(is_valid_cursor("1:" + std::string(64, 'a')));
  // Both sides of the colon must be present, with digits alone before it. A second colon, a space,
  // a slash or a 16-digit number is refused, while the 13 digits above pass.
  const std::vector<std::string> bad_cursors = {
      "a1:ord", ":ord",   "123:",      std::string(16, '1') + ":ord", "1:" + std::string(65, 'a'), "1:ord:x",
      "1ord",   "1:or d", "1:ord/../x"};
  for (const auto& bad : bad_cursors) {
    EXPECT_FALSE(is_valid_cursor(bad)) << bad;
  }
}

// Orders as "id:STATUS" words.
std::vector<Order> orders_of(std::initializer_list<std::string_view> words) {
  std::vector<Order> out;
  for (auto word : words) {
    Order o;
    // The word is cut at its first colon, so `a:PENDING` gives id `a` and status `PENDING`. A word
    // without a colon would end up whole in both fields.
    o.id = std::string(word.substr(0, word.find(':')));
    o.status = std::string(word.substr(word.find(':') + 1));
    out.push_back(std::move(o));
  }
  return out;
}

TEST(LiveListPages, WhenTheNextPageCanStillHoldAWaitingOrder) {
  struct Case {
    const char* name;
    KnownOrders known;
    std::vector<Order> earlier;  // pages read before the last one
    std::vector<Order> last;
    bool read_on;
  };
  // In `KnownOrders` the first set holds the ids of the kept list and the second those that must
  // be found again before reading stops. With nothing known, any unfinished order on the page
  // means reading on. Otherwise reading stops once the page shares an id with the kept list and
  // the second set is all found, whatever status those orders now have. With `{"w", "x"}, {"w"}`
  // and a page of `n1` and `x`, the page overlaps at `x` but `w` is missing, so the next page is
  // read.
  const std::vector<Case> cases = {
      {"a first list whose page holds an order in progress", {}, {}, orders_of({"a:DELIVERED", "b:PREPARING"}), true},
      {"a first list whose page holds a waiting order", {}, {}, orders_of({"a:PENDING", "b:DELIVERED"}), true},
      {"a first list whose page is all finished",
       {},
       {},
       orders_of({"a:DELIVERED", "b:CANCELLED", "c:REJECTED"}),
       false},
      {"a known waiting order pushed off the page by finished ones",
       {{"w", "x"}, {"w"}, {}},
       {},
       orders_of({"n1:DELIVERED", "x:DELIVERED"}),
       true},
      {"a known waiting order found on an earlier page",
       {{"w", "x"}, {"w", "x"}, {}},
       orders_of({"w:PENDING"}),
       orders_of({"x:PREPARING"}),
       false},
      {"a known order in the kitchen pushed off the page",
       {{"k", "x"}, {"k"}, {}},
       {},
       orders_of({"x:DELIVERED"}),
       true},
      {"a known order awaiting payment not found yet", {{"p", "x"}, {"p"}, {}}, {}, orders_of({"x:DELIVERED"}), true},
      {"a page that shares an order with the kept list, all known waiting found",
       {{"w", "x"}, {"w"}, {}},
       {},
       orders_of({"n1:PENDING", "w:PENDING", "x:PREPARING"}),
       false},
      {"more new orders than a page since the last list",
       {{"x"}, {}, {}},
       {},
       orders_of({"n1:PENDING", "n2:PENDING"}),
       true},
      {"an answered known order counts as found", {{"w"}, {"w"}, {}}, {}, orders_of({"w:CONFIRMED"}), false},
      {"a known order seen finished counts as found", {{"w"}, {"w"}, {}}, {}, orders_of({"w:REJECTED"}), false},
      {"a known order listed twice counts once",
       {{"w", "v"}, {"w", "v"}, {}},
       {},
       orders_of({"w:PENDING", "w:PENDING"}),
       true},
  };
  for (const auto& c : cases) {
    std::vector<Order> read = c.earlier;
    read.insert(read.end(), c.last.begin(), c.last.end());
    // The last page is passed as the tail of the same vector. The span is taken after the insert,
    // which may move the storage and would leave an earlier span dangling.
    const std::span<const Order> all(read);
    EXPECT_EQ(next_page_may_hold_waiting(c.known, all, all.subspan(c.earlier.size())), c.read_on) << c.name;
  }
}

TEST(LiveListPages, WhenTheSummaryIsAskedBeforeTheReadStops) {
  struct Case {
    const char* name;
    KnownOrders known;
    std::vector<Order> read;  // the last page is all of it
    bool ask;
  };
  const auto waiting = orders_of({"w:PENDING"});
  // The summary is asked when the read leaves room for an unseen waiting order: nothing was known,
  // no id overlaps the kept list, or a known waiting order is no longer PENDING. In the quiet case
  // `w` still waits and `k` overlaps, so it is not asked. An order from the kitchen that moves on
  // does not count as a waiting one that changed.
  const std::vector<Case> cases = {
      {"a first list of finished orders", {}, orders_of({"a:DELIVERED", "b:CANCELLED"}), true},
      {"a burst of finished orders the desk never saw", {{"k"}, {}, {}}, orders_of({"a:DELIVERED"}), true},
      {"a quiet page that shares the kept list",
       {{"k", "w"}, {"w"}, waiting},
       orders_of({"w:PENDING", "k:DELIVERED"}),
       false},
      {"a known waiting order answered elsewhere", {{"w"}, {"w"}, waiting}, orders_of({"w:CONFIRMED"}), true},
      {"a stale finished copy of a known waiting order", {{"w"}, {"w"}, waiting}, orders_of({"w:DELIVERED"}), true},
      {"a known order in the kitchen moves on", {{"k"}, {"k"}, {}}, orders_of({"k:DELIVERED"}), false},
  };
  for (const auto& c : cases) {
    // The same list is passed twice because the whole read is a single page here.
    EXPECT_EQ(summary_may_show_more_waiting(c.known, c.read, c.read), c.ask) << c.name;
  }
}

TEST(LiveListPages, OneCopyOfEachOrderAndTheWaitingOneHolds) {
  struct Case {
    const char* name;
    std::vector<std::vector<Order>> pages;
    std::vector<std::string> statuses;  // "id:STATUS" of the copies kept, in order
    std::set<std::string> disputed;
    std::size_t waiting;
  };
  // An order keeps the place of its first copy. A PENDING copy wins over a finished one whichever
  // came first, and the id is marked as disputed. Between two copies that do not wait, the first
  // stays and there is no dispute. `waiting` counts orders, not copies, so `a` listed twice as
  // PENDING gives 1.
  const std::vector<Case> cases = {
      {"one order twice on a page",
       {orders_of({"a:PENDING", "b:PREPARING", "a:PENDING"})},
       {"a:PENDING", "b:PREPARING"},
       {},
       1},
      {"a stale finished copy first", {orders_of({"a:DELIVERED"}), orders_of({"a:PENDING"})}, {"a:PENDING"}, {"a"}, 1},
      {"a finished copy after the waiting one", {orders_of({"a:PENDING", "a:CANCELLED"})}, {"a:PENDING"}, {"a"}, 1},
      {"two copies that wait for nothing",
       {orders_of({"a:PREPARING"}), orders_of({"a:DELIVERED"})},
       {"a:PREPARING"},
       {},
       0},
  };
  for (const auto& c : cases) {
    OrderCopies copies;
    // Pages go into one collection in turn, so copies are matched across pages as well as within
    // one.
    for (const auto& page : c.pages) copies.add(page);
    std::vector<std::string> statuses;
    for (const auto& o : copies.orders()) statuses.push_back(o.id + ":" + o.status);
    EXPECT_EQ(statuses, c.statuses) << c.name;
    EXPECT_EQ(copies.disputed(), c.disputed) << c.name;
    EXPECT_EQ(copies.waiting(), c.waiting) << c.name;
  }
  // The order read on its own settles a dispute.
  OrderCopies copies;
  // The finished and the PENDING copy of `a` put it in dispute. `replace` then has to overwrite
  // the waiting copy with CONFIRMED and clear the dispute, and removing `b` leaves one order.
  copies.add(orders_of({"a:DELIVERED", "b:PENDING", "a:PENDING"}));
  copies.replace(orders_of({"a:CONFIRMED"})[0]);
  copies.remove("b");
  ASSERT_EQ(copies.orders().size(), 1u);
  EXPECT_EQ(copies.find("a")->status, "CONFIRMED");
  EXPECT_TRUE(copies.disputed().empty());
  // An id that is not held is answered with a null pointer, so a caller must check before reading
  // through it.
  EXPECT_EQ(copies.find("b"), nullptr);
}

}  // namespace
}  // namespace tavrena
