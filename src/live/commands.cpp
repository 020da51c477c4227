/*
 * Ties the live desk's command names to the functions that answer them. Each row gives the name,
 * the mode, the argument names and the handler; only get_connection_status is Sync, and only
 * list_older_orders names an argument.
 */
#include "live/commands.hpp"

#include "http/api_client.hpp"
#include "live/connection.hpp"
#include "live/feed.hpp"
#include "live/live_desk.hpp"
#include "sse/live_tasks.hpp"

namespace tavrena::commands {

namespace {
constexpr auto S = Mode::Sync;
constexpr auto A = Mode::Async;
}  // namespace

Rows live_rows() {
  return {
      row("get_connection_status", S, {}, connection_status),
      row("list_orders", A, {}, [](LiveFeed& feed) { return refresh_orders(feed, "ui"); }),
      row("list_older_orders", A, {"before"}, list_older_orders),
      row("start_live_events", A, {}, [](const LiveDesk& desk) { return desk.start_tasks(); }),
      row("stop_live_events", A, {}, [](const LiveDesk& desk) { desk.stop_tasks(); }),
  };
}

}  // namespace tavrena::commands
