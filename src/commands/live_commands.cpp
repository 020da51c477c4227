/*
 * Answers the commands that load order pages and start or stop the live tasks, turning a failed
 * page load into the call's error.
 */
#include "commands/live_commands.hpp"

#include "live/feed.hpp"

namespace tavrena::commands {

Outcome list_orders(Call& call) {
  auto page = refresh_orders(*call.state().feed, "ui");
  if (!page) return page.error();
  return to_json(*page);
}

Outcome list_older_orders(Call& call) {
  auto page = tavrena::list_older_orders(*call.state().api, call.text("before"));
  if (!page) return page.error();
  return to_json(*page);
}

Outcome start_live_events(Call& call) { return start_live_tasks(call.state()); }

// Neither stop reports a result here, so the answer is null either way.
Outcome stop_live_events(Call& call) {
  call.state().live->stop_sse_client();
  call.state().watcher->stop_order_watcher();
  return nlohmann::ordered_json(nullptr);
}

}  // namespace tavrena::commands
