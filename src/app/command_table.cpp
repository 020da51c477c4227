#include "app/command_table.hpp"

#include <array>

#include "addons/commands.hpp"
#include "app/app_state.hpp"
#include "auth/commands.hpp"
#include "base/text.hpp"
#include "events/commands.hpp"
#include "finance/commands.hpp"
#include "http/api_client.hpp"
#include "live/commands.hpp"
#include "menu/commands.hpp"
#include "orders/commands.hpp"
#include "package/app_config.hpp"
#include "printing/commands.hpp"
#include "restaurant/commands.hpp"
#include "ring/commands.hpp"
#include "settings/commands.hpp"
#include "updater/commands.hpp"
#include "weather/commands.hpp"

namespace tavrena::commands {

namespace {

// The program's own row: what the interface shows about this build.
Rows app_rows() {
  return {
      {"app_info",
       Mode::Sync,
       {},
       {Obj::AppHandle, Obj::State},
       [](Call& c) -> Outcome {
         const auto& api = c.get<ApiClient>();
         nlohmann::ordered_json out;
         out["version"] = c.app().config->version;
         out["apiBaseUrl"] = std::string(text::without_trailing_slashes(api.base_url().origin));
         out["updaterEnabled"] = true;
         out["debug"] = api.debug();
         return out;
       }},
  };
}

Rows joined() {
  Rows all;
  for (Rows (*area)() :
       {auth_rows, restaurant_rows, app_rows, live_rows, orders_rows, settings_rows, ring_rows, events_rows,
        weather_rows, printing_rows, menu_rows, addons_rows, finance_rows, updater_rows}) {
    for (auto& row : area()) all.push_back(std::move(row));
  }
  return all;
}

}  // namespace

const CommandTable& command_table() {
  static const CommandTable table(joined());
  return table;
}

const CommandSpec* find_command(std::string_view name) { return command_table().find(name); }

nlohmann::ordered_json table_json() { return command_table().to_json(); }

std::span<const std::string_view> event_names() {
  static constexpr std::array<std::string_view, 10> kNames = {
      "orders:page",       "orders:new", "orders:focus",    "live:refresh",      "live:status",
      "connection:status", "alert:ring", "session:expired", "update://progress", "alert:sound",
  };
  return kNames;
}

}  // namespace tavrena::commands
