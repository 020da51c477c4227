// The order watcher's timing table, the older-pages cursor and when a refresh reads on.
#include <gtest/gtest.h>

#include "live/feed.hpp"
#include "live/watcher.hpp"

namespace tavrena {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(WatcherTiming, DelayTable) {
  const auto t0 = Clock::now();
  struct Case {
    SseState state;
    std::uint32_t failures;
    std::chrono::seconds down_for;  // how long the stream has been down already (-1: not yet)
    std::chrono::milliseconds jitter;
    std::chrono::milliseconds expected;
  };
  const std::vector<Case> cases = {
      {SseState::Connected, 0, -1s, 123ms, 30s},           {SseState::Connected, 1, -1s, 123ms, 2s + 123ms},
      {SseState::Connected, 3, -1s, 499ms, 8s + 499ms},    {SseState::Reconnecting, 0, 0s, 0ms, 2s},
      {SseState::Reconnecting, 0, 10s, 0ms, 2s},           {SseState::Reconnecting, 0, 30s, 0ms, 5s},
      {SseState::Disconnected, 0, 119s, 0ms, 5s},          {SseState::Connecting, 0, 120s, 0ms, 10s},
      {SseState::Reconnecting, 4, 500s, 10ms, 16s + 10ms}, {SseState::Reconnecting, 5, 0s, 0ms, 30s},
      {SseState::Reconnecting, UINT32_MAX, 0s, 0ms, 30s},
  };
  for (const auto& c : cases) {
    std::optional<Clock::time_point> down;
    if (c.down_for >= 0s) down = t0 - c.down_for;
    const auto d = next_watch_delay(c.state, c.failures, down, t0, c.jitter);
    EXPECT_EQ(d, c.expected) << static_cast<int>(c.state) << " failures " << c.failures << " down "
                             << c.down_for.count();
    EXPECT_EQ(down.has_value(), c.state != SseState::Connected);
  }
  // The first cycle without the stream starts the down time now.
  std::optional<Clock::time_point> down;
  next_watch_delay(SseState::Reconnecting, 0, down, t0, 0ms);
  EXPECT_EQ(down, t0);
}

TEST(OlderOrders, CursorRule) {
  EXPECT_TRUE(is_valid_cursor("1734000000000:ord_42-x"));
  EXPECT_TRUE(is_valid_cursor("1:" + std::string(64, 'a')));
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
  const std::vector<Case> cases = {
      {"a first list whose page holds an order in progress", {}, {}, orders_of({"a:DELIVERED", "b:PREPARING"}), true},
      {"a first list whose page holds a waiting order", {}, {}, orders_of({"a:PENDING", "b:DELIVERED"}), true},
      {"a first list whose page is all finished",
       {},
       {},
       orders_of({"a:DELIVERED", "b:CANCELLED", "c:REJECTED"}),
       false},
      {"a known waiting order pushed off the page by finished ones",
       {{"w", "x"}, {"w"}},
       {},
       orders_of({"n1:DELIVERED", "x:DELIVERED"}),
       true},
      {"a known waiting order found on an earlier page",
       {{"w", "x"}, {"w", "x"}},
       orders_of({"w:PENDING"}),
       orders_of({"x:PREPARING"}),
       false},
      {"a known order in the kitchen pushed off the page", {{"k", "x"}, {"k"}}, {}, orders_of({"x:DELIVERED"}), true},
      {"a known order awaiting payment not found yet", {{"p", "x"}, {"p"}}, {}, orders_of({"x:DELIVERED"}), true},
      {"a page that shares an order with the kept list, all known waiting found",
       {{"w", "x"}, {"w"}},
       {},
       orders_of({"n1:PENDING", "w:PENDING", "x:PREPARING"}),
       false},
      {"more new orders than a page since the last list",
       {{"x"}, {}},
       {},
       orders_of({"n1:PENDING", "n2:PENDING"}),
       true},
      {"an answered known order counts as found", {{"w"}, {"w"}}, {}, orders_of({"w:CONFIRMED"}), false},
      {"a known order seen finished counts as found", {{"w"}, {"w"}}, {}, orders_of({"w:REJECTED"}), false},
  };
  for (const auto& c : cases) {
    std::vector<Order> read = c.earlier;
    read.insert(read.end(), c.last.begin(), c.last.end());
    const std::span<const Order> all(read);
    EXPECT_EQ(next_page_may_hold_waiting(c.known, all, all.subspan(c.earlier.size())), c.read_on) << c.name;
  }
}

}  // namespace
}  // namespace tavrena
