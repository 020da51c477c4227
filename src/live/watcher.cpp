/*
 * Runs the order list's refresh loop: fetch, report the page, work out a delay, then wait for it
 * to pass or for a wake-up. The stream's state and the run of failures set the delay, and
 * cancellation is checked after the fetch and after each wait. The loop's counters are locals, so
 * a new task starts afresh.
 */
#include "live/watcher.hpp"

#include <algorithm>

#include "live/event_names.hpp"
#include "live/feed.hpp"
#include "events/event_sink.hpp"
#include "base/log.hpp"

namespace tavrena {

std::chrono::milliseconds next_watch_delay(SseState state, std::uint32_t failures,
                                           std::optional<std::chrono::steady_clock::time_point>& down_since,
                                           std::chrono::steady_clock::time_point now,
                                           std::chrono::milliseconds jitter) {
  using namespace std::chrono;
  auto backoff = [&] {
    // One failure gives 2 s and three give 8 s; five would give 32 s, cut to 30.
    const std::uint32_t exp = std::min<std::uint32_t>(failures, 5);
    const auto secs = std::min<std::int64_t>(std::int64_t{1} << exp, 30);
    return duration_cast<milliseconds>(seconds(secs)) + jitter;
  };
  if (state == SseState::Connected) {
    down_since.reset();
    return failures == 0 ? milliseconds(seconds(30)) : backoff();
  }
  // Kept from the first call that finds the stream down, so the waits lengthen with the outage: 45
  // s down gives 5 s.
  if (!down_since) down_since = now;
  if (failures > 0) return backoff();
  const auto down = now - *down_since;
  if (down < seconds(30)) return seconds(2);
  if (down < seconds(120)) return seconds(5);
  return seconds(10);
}

void order_watcher(LiveFeed& feed, LiveTasks& live, WakeNotifier& wake, const CancelToken& token) {
  using Clock = std::chrono::steady_clock;
  std::uint32_t failures = 0;
  std::optional<Clock::time_point> down_since;
  std::string source = "start";
  while (!token.cancelled()) {
    const auto fetch_start = Clock::now();
    auto result = refresh_orders(feed, source, &token);
    if (token.cancelled()) return;
    if (!result) {
      const auto kind = result.error().kind;
      if (kind == ApiErrorKind::Unauthorized || kind == ApiErrorKind::NoSession) {
        logger("live")->info("order watcher stopped: the session ended");
        return;
      }
      if (failures < UINT32_MAX) ++failures;
    } else {
      failures = 0;
      if (!(result->from_cache && result->new_order_ids.empty())) {
        feed.events().emit(live_events::kOrdersPage, *result);
      }
    }
    const auto elapsed_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - fetch_start).count() % 1'000'000'000;
    // The part of the fetch time below one second serves as the spread: 123456789 ns gives 289 ms.
    const auto jitter = std::chrono::milliseconds(elapsed_ns % 500);
    const auto delay = next_watch_delay(live.current_sse_state(), failures, down_since, Clock::now(), jitter);
    const auto woke = wake.wait_for(delay, token);
    if (woke == WakeNotifier::Woke::Cancelled) return;
    if (woke == WakeNotifier::Woke::TimedOut) {
      source = "poll";
    } else {
      source = "sse";
      const auto since = Clock::now() - fetch_start;
      // Holds the next fetch until 150 ms after the start of the last one; a wake-up during the
      // pause stays kept for the next wait.
      if (since < std::chrono::milliseconds(150)) {
        if (!wake.sleep_for(std::chrono::milliseconds(150) - since, token)) return;
      }
    }
  }
}

void WatcherControl::stop_order_watcher() {
  // The cancel comes first: a waiter woken before it could find its token still live and wait on.
  task_.stop();
  wake_.interrupt();
}

}  // namespace tavrena
