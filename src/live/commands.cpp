#include "live/commands.hpp"

#include "http/api_client.hpp"
#include "live/feed.hpp"
#include "live/live_desk.hpp"
#include "sse/live_tasks.hpp"

namespace tavrena::commands {

namespace {
constexpr auto S = Mode::Sync;
constexpr auto A = Mode::Async;

nlohmann::ordered_json connection_status(const ApiClient& api, const LiveTasks& live) {
  nlohmann::ordered_json out;
  out["online"] = !api.offline();
  out["sse"] = sse_state_name(live.current_sse_state());
  auto success = api.last_success_at();
  out["lastSuccessAt"] = success ? nlohmann::ordered_json(*success) : nullptr;
  auto kind = api.last_error_kind();
  out["lastErrorKind"] = kind ? nlohmann::ordered_json(json_name(*kind)) : nullptr;
  return out;
}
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
