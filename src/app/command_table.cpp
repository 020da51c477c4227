#include "app/command_table.hpp"

#include <array>

#include "addons/commands.hpp"
#include "auth/commands.hpp"
#include "auth/event_names.hpp"
#include "base/text.hpp"
#include "events/commands.hpp"
#include "events/event_names.hpp"
#include "finance/commands.hpp"
#include "http/api_client.hpp"
#include "live/commands.hpp"
#include "live/event_names.hpp"
#include "menu/commands.hpp"
#include "orders/commands.hpp"
#include "package/app_config.hpp"
#include "printing/commands.hpp"
#include "restaurant/commands.hpp"
#include "ring/commands.hpp"
#include "ring/event_names.hpp"
#include "settings/commands.hpp"
#include "sse/event_names.hpp"
#include "updater/commands.hpp"
#include "updater/event_names.hpp"
#include "weather/commands.hpp"

namespace tavrena::commands {

namespace {

// The program's own row: what the interface shows about this build.
struct AppInfo {
  std::string version;
  std::string api_base_url;
  bool updater_enabled = true;
  bool debug = false;
  static constexpr auto fields() {
    using R = AppInfo;
    using records::field;
    return std::tuple{field("version", &R::version), field("apiBaseUrl", &R::api_base_url),
                      field("updaterEnabled", &R::updater_enabled), field("debug", &R::debug)};
  }
};

AppInfo app_info(const AppHandle& app, const ApiClient& api) {
  return AppInfo{app.config->version, std::string(text::without_trailing_slashes(api.base_url().origin)), true,
                 api.debug()};
}

Rows app_rows() { return {row("app_info", Mode::Sync, {}, app_info)}; }

// Every area's rows and the events it sends, in the table's order.
std::vector<Area> areas() {
  const auto events = [](const auto& declared) { return std::vector<EventSpec>(declared.begin(), declared.end()); };
  return {
      {auth_rows(), events(auth_events::kAll)},
      {restaurant_rows()},
      {app_rows()},
      {live_rows(), events(live_events::kAll)},
      {{}, events(sse_events::kAll)},
      {orders_rows()},
      {settings_rows()},
      {ring_rows(), events(ring_events::kAll)},
      {events_rows(), events(desk_events::kAll)},
      {weather_rows()},
      {printing_rows()},
      {menu_rows()},
      {addons_rows()},
      {finance_rows()},
      {updater_rows(), events(updater_events::kAll)},
  };
}

}  // namespace

const CommandTable& command_table() {
  // Never destroyed: a detached task still running as the process ends (a watcher whose request
  // has just failed) asks it whether an event is declared, after the statics are gone.
  static const CommandTable* table = new CommandTable(areas());
  return *table;
}

const CommandSpec* find_command(std::string_view name) { return command_table().find(name); }

nlohmann::ordered_json table_json() { return command_table().to_json(); }

std::vector<std::string_view> event_names() {
  std::vector<std::string_view> names;
  for (const auto& event : command_table().events()) names.push_back(event.name);
  return names;
}

nlohmann::ordered_json event_table_json() { return command_table().events_json(); }

}  // namespace tavrena::commands
