#include "updater/commands.hpp"

#include "auth/session.hpp"
#include "events/event_sink.hpp"
#include "http/api_client.hpp"
#include "package/app_config.hpp"
#include "desktop/process/handover.hpp"
#include "updater/update_check.hpp"
#include "updater/update_install.hpp"
#include "updater/update_store.hpp"

namespace tavrena::commands {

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

// The updater's state.
struct UpdateStatus {
  bool enabled = true;
  UpdateChannel channel = UpdateChannel::Stable;
  std::string current_version;
  static constexpr auto fields() {
    using R = UpdateStatus;
    using records::field;
    return std::tuple{field("enabled", &R::enabled), field("channel", &R::channel),
                      field("currentVersion", &R::current_version)};
  }
};

UpdateStatus update_status(const AppHandle& app, const UpdateStore& store) {
  return UpdateStatus{updates_enabled(app), store.channel(), running_version(app)};
}

Result<UpdatePrefs> update_set_channel(const SessionSlot& session, UpdateStore& store, UpdateChannel channel) {
  if (auto who = require_manager(session); !who) return who.error();
  store.set_channel(channel);
  return UpdatePrefs{channel};
}

// The offer, or none (answered as null) when this is the newest version.
Result<std::optional<UpdateOffer>> update_check(const AppHandle& app, const SessionSlot& session, UpdateStore& store,
                                                const ApiClient& api) {
  if (auto who = session_snapshot(session); !who) return who.error();
  auto found = check_for_update(store, settings_of(app, api));
  if (!found) return found.error();
  if (!*found) return std::optional<UpdateOffer>();
  return std::optional(offer_of(**found));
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
