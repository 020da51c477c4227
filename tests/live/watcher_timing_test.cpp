// The order watcher's timing table and the older-pages cursor.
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

}  // namespace
}  // namespace tavrena
