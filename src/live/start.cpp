/*
 * Starts each task in its own slot, giving its lambda copies of the handles it uses instead of a
 * reference to `state`.
 */
#include "lib/app_state.hpp"
#include "live/watcher.hpp"
#include "sse/sse_task.hpp"

namespace tavrena {

bool start_live_tasks(AppState& state) {
  auto sink = std::make_shared<LiveEventSink>(state.events, state.feed, state.watcher);
  const bool stream = state.live->sse_task().start_if_idle(
      "live-events", [sink, api = state.api, live = state.live](CancelToken token) {
        sse_task(*sink, *api, *live, token);
      });
  const bool watcher = state.watcher->task().start_if_idle(
      "order-watcher", [feed = state.feed, live = state.live, watcher = state.watcher](CancelToken token) {
        order_watcher(*feed, *live, watcher->wake(), token);
      });
  // Both starts have run by now, so `||` cannot skip the watcher.
  return stream || watcher;
}

}  // namespace tavrena
