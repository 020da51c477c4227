// The live-events stream task.
#pragma once

#include <chrono>

#include "events/event_sink.hpp"
#include "base/cancel.hpp"

namespace tavrena {

class ApiClient;
class LiveTasks;

struct SseTimings {
  std::chrono::seconds idle_limit{70};
  std::chrono::seconds normal_close_after{30};
  std::chrono::seconds max_backoff{30};
  std::chrono::seconds max_retry_after{120};
};

// Keeps one stream open on /api/events while the token lives, reconnecting after drops.
void sse_task(EventSink& sink, ApiClient& api, LiveTasks& live, const CancelToken& token,
              const SseTimings& timings = {});

}  // namespace tavrena
