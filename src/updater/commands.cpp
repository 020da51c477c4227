#include "updater/commands.hpp"

#include "auth/session.hpp"
#include "events/event_sink.hpp"
#include "http/api_client.hpp"
#include "package/app_config.hpp"
#include "platform/process/handover.hpp"
#include "updater/update_check.hpp"
#include "updater/update_install.hpp"
#include "updater/update_store.hpp"

namespace tavrena::commands {

template <>
struct Arg<UpdateChannel> : TextChoiceArg<UpdateChannel, "\"stable\" or \"pilot\"", parse_channel, "stable"> {};

namespace {
constexpr auto S = Mode::Sync;
constexpr auto A = Mode::Async;

// The running version as the configuration gives it.
std::string running_version(const AppHandle& app) { return app.config ? app.config->version : std::string(); }

UpdaterSettings settings_of(const AppHandle& app, const ApiClient& api) {
  UpdaterSettings s;
  s.api_origin = api.base_url().origin;
  s.allow_loopback_http = api.debug();
  s.pubkey = app.config ? app.config->updater.pubkey : std::string();
  s.current_version = running_version(app);
  s.package_build = app.config && app.config->updater.package_build;
  return s;
}

// Off for a package build and for a program in a folder its user cannot write; a program whose
// file cannot be told keeps it on (its installation then fails as any other would).
bool updates_enabled(const AppHandle& app) {
  const bool package_build = app.config && app.config->updater.package_build;
  if (package_build) return false;
  const auto program = app.handover ? app.handover->running_program() : std::nullopt;
  return !program || self_update(package_build, *program) == SelfUpdate::Enabled;
}

nlohmann::ordered_json update_status(const AppHandle& app, const UpdateStore& store) {
  nlohmann::ordered_json out;
  out["enabled"] = updates_enabled(app);
  out["channel"] = channel_text(store.channel());
  out["currentVersion"] = running_version(app);
  return out;
}

Result<nlohmann::ordered_json> update_set_channel(const SessionSlot& session, UpdateStore& store,
                                                  UpdateChannel channel) {
  if (auto who = require_manager(session); !who) return who.error();
  store.set_channel(channel);
  nlohmann::ordered_json out;
  out["channel"] = channel_text(channel);
  return out;
}

// The offer, or none (answered as null) when this is the newest version.
Result<std::optional<nlohmann::ordered_json>> update_check(const AppHandle& app, const SessionSlot& session,
                                                           UpdateStore& store, const ApiClient& api) {
  if (auto who = session_snapshot(session); !who) return who.error();
  auto found = check_for_update(store, settings_of(app, api));
  if (!found) return found.error();
  if (!*found) return std::optional<nlohmann::ordered_json>();
  return std::optional(offer_json(**found));
}

Status<> update_install(const AppHandle& app, const SessionSlot& session, UpdateStore& store, const ApiClient& api,
                        DeskControl& desk, EventSink& events) {
  if (auto who = session_snapshot(session); !who) return who.error();
  return install_update(store, settings_of(app, api), desk, events, app.handover);
}
}  // namespace

Rows updater_rows() {
  return {
      row("update_status", S, {}, update_status),
      row("update_set_channel", S, {"channel"}, update_set_channel),
      row("update_check", A, {}, update_check),
      row("update_install", A, {}, update_install),
  };
}

}  // namespace tavrena::commands
