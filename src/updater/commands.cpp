#include "updater/commands.hpp"

#include "auth/session.hpp"
#include "events/event_sink.hpp"
#include "http/api_client.hpp"
#include "package/app_config.hpp"
#include "updater/update_check.hpp"
#include "updater/update_install.hpp"
#include "updater/update_store.hpp"

namespace tavrena::commands {

namespace {
using enum Obj;
constexpr auto S = Mode::Sync;
constexpr auto A = Mode::Async;

bool is_channel(const nlohmann::json& v) { return v.is_string() && parse_channel(v.get<std::string>()); }

// The running version as the configuration gives it.
std::string running_version(const Call& c) { return c.app().config ? c.app().config->version : std::string(); }

UpdaterSettings settings_of(const Call& c) {
  const auto& api = c.get<ApiClient>();
  UpdaterSettings s;
  s.api_origin = api.base_url().origin;
  s.allow_loopback_http = api.debug();
  s.pubkey = c.app().config ? c.app().config->updater.pubkey : std::string();
  s.current_version = running_version(c);
  return s;
}

Outcome update_status(Call& c) {
  nlohmann::ordered_json out;
  out["enabled"] = true;
  out["channel"] = channel_text(c.get<tavrena::UpdateStore>().channel());
  out["currentVersion"] = running_version(c);
  return out;
}

Outcome update_set_channel(Call& c) {
  const auto channel = *parse_channel(c.text("channel"));
  if (auto who = require_manager(c.get<SessionSlot>()); !who) return who.error();
  c.get<tavrena::UpdateStore>().set_channel(channel);
  nlohmann::ordered_json out;
  out["channel"] = channel_text(channel);
  return out;
}

Outcome update_check(Call& c) {
  if (auto who = session_snapshot(c.get<SessionSlot>()); !who) return who.error();
  auto found = check_for_update(c.get<tavrena::UpdateStore>(), settings_of(c));
  if (!found) return found.error();
  return *found ? offer_json(**found) : nlohmann::ordered_json(nullptr);
}

Outcome update_install(Call& c) {
  if (auto who = session_snapshot(c.get<SessionSlot>()); !who) return who.error();
  auto installed = install_update(c.get<tavrena::UpdateStore>(), settings_of(c), c.get<DeskControl>(),
                                  c.get<EventSink>(), c.app().handover);
  if (!installed) return installed.error();
  return nlohmann::ordered_json(nullptr);
}
}  // namespace

Rows updater_rows() {
  return {
      {"update_status", S, {}, {AppHandle, UpdateStore}, update_status},
      {"update_set_channel",
       S,
       {checked("channel", "\"stable\" or \"pilot\"", is_channel)},
       {State, UpdateStore},
       update_set_channel},
      {"update_check", A, {}, {AppHandle, State, UpdateStore}, update_check},
      {"update_install", A, {}, {AppHandle, State, UpdateStore}, update_install},
  };
}

}  // namespace tavrena::commands
