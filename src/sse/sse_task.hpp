// The live-events stream task and the sink it emits through.
#pragma once

#include <memory>

#include "events/event_sink.hpp"
#include "lib/cancel.hpp"

namespace tavrena {

class ApiClient;
class LiveFeed;
class LiveTasks;
class WakeNotifier;
class WatcherControl;

// Forwards to the application's sink; a nudge the watcher acts on is remembered and wakes
// the watcher, and so does every change of the stream state.
class LiveEventSink final : public EventSink {
 public:
  LiveEventSink(std::shared_ptr<EventSink> inner, std::shared_ptr<LiveFeed> feed,
                std::shared_ptr<WatcherControl> watcher)
      : inner_(std::move(inner)), feed_(std::move(feed)), watcher_(std::move(watcher)) {}
  void emit_event(std::string_view name, const nlohmann::ordered_json& payload) override;
  void notify_new_orders(std::vector<NewOrderNote>) override {}
  void set_restaurant_name(std::string) override {}

 private:
  std::shared_ptr<EventSink> inner_;
  std::shared_ptr<LiveFeed> feed_;
  std::shared_ptr<WatcherControl> watcher_;
};

struct SseTimings {
  std::chrono::seconds idle_limit{70};
  std::chrono::seconds normal_close_after{30};
  std::chrono::seconds max_backoff{30};
  std::chrono::seconds max_retry_after{120};
};

// Keeps one stream open on /api/events while the token lives, reconnecting after drops.
void sse_task(LiveEventSink& sink, ApiClient& api, LiveTasks& live, const CancelToken& token,
              const SseTimings& timings = {});

}  // namespace tavrena
