#include "live/commands.hpp"

#include "http/api_client.hpp"
#include "live/feed.hpp"
#include "live/live_desk.hpp"
#include "sse/live_tasks.hpp"

namespace tavrena::commands {

namespace {
using enum ArgType;
using enum Obj;
constexpr auto S = Mode::Sync;
constexpr auto A = Mode::Async;

Outcome connection_status(Call& c) {
  const auto& api = c.get<ApiClient>();
  nlohmann::ordered_json out;
  out["online"] = !api.offline();
  out["sse"] = sse_state_name(c.get<LiveTasks>().current_sse_state());
  auto success = api.last_success_at();
  out["lastSuccessAt"] = success ? nlohmann::ordered_json(*success) : nullptr;
  auto kind = api.last_error_kind();
  out["lastErrorKind"] = kind ? nlohmann::ordered_json(json_name(*kind)) : nullptr;
  return out;
}
}  // namespace

Rows live_rows() {
  return {
      {"get_connection_status", S, {}, {State}, connection_status},
      {"list_orders",
       A,
       {},
       {State},
       [](Call& c) -> Outcome { return answer_with(refresh_orders(c.get<LiveFeed>(), "ui")); }},
      {"list_older_orders",
       A,
       {req("before", Text)},
       {State},
       [](Call& c) -> Outcome { return answer_with(list_older_orders(c.get<ApiClient>(), c.text("before"))); }},
      {"start_live_events",
       A,
       {},
       {State},
       [](Call& c) -> Outcome { return nlohmann::ordered_json(c.get<LiveDesk>().start_tasks()); }},
      {"stop_live_events",
       A,
       {},
       {State},
       [](Call& c) -> Outcome {
         c.get<LiveDesk>().stop_tasks();
         return nlohmann::ordered_json(nullptr);
       }},
  };
}

}  // namespace tavrena::commands
