/*
 * Connects the stream task to the order watcher and starts, stops and clears the two together.
 * Stream events pass through LiveEventSink, which forwards them and wakes the watcher for a nudge
 * or a status change.
 */
#include "live/live_desk.hpp"

#include "base/clock.hpp"
#include "live/feed.hpp"
#include "live/watcher.hpp"
#include "sse/live_tasks.hpp"
#include "sse/sse_task.hpp"

namespace tavrena {

void LiveEventSink::emit_event(std::string_view name, const nlohmann::ordered_json& payload) {
  if (name == "live:refresh") {
    const auto reason = payload.is_object() && payload.contains("reason") ? payload["reason"] : nullptr;
    // A nudge whose reason is missing or not text is acted on; an unknown text reason is only
    // forwarded.
    const bool acted_on = !reason.is_string() || reason == "resync" || reason == "order" || reason == "offer";
    if (!acted_on) {
      inner_->emit_event(name, payload);
      return;
    }
    const auto at = payload.is_object() && payload.contains("at") ? payload["at"] : nullptr;
    // Stored before the wake, so the refresh it sets off can find this nudge for its latency line.
    feed_->set_last_nudge(LastNudge{at.is_string() ? at.get<std::string>() : "-", clock::format_rfc3339(clock::now())});
    inner_->emit_event(name, payload);
    watcher_->wake().notify();
    return;
  }
  inner_->emit_event(name, payload);
  if (name == "live:status") watcher_->wake().notify();
}

bool LiveDesk::start_tasks() const {
  auto sink = std::make_shared<LiveEventSink>(events, feed, watcher);
  const bool stream = live->sse_task().start_if_idle(
      "live-events", [sink, api = api, live = live](CancelToken token) { sse_task(*sink, *api, *live, token); });
  const bool watching =
      watcher->task().start_if_idle("order-watcher", [feed = feed, live = live, watcher = watcher](CancelToken token) {
        order_watcher(*feed, *live, watcher->wake(), token);
      });
  // Both starts have already run, so a stream that was started does not keep the watcher from
  // starting.
  return stream || watching;
}

void LiveDesk::stop_tasks() const {
  live->stop_sse_client();
  watcher->stop_order_watcher();
}

void LiveDesk::forget_orders() const {
  seen->reset();
  feed->forget_kept_page();
}

}  // namespace tavrena
