// Start-up and set-up: what `run` creates before the window exists, and what the set-up
// hook adds once the event loop runs.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.hpp"
#include "http/base_url.hpp"
#include "package/app_config.hpp"
#include "updater/update_install.hpp"
#include "platform/services.hpp"

namespace tavrena {

// The objects `run` creates and hands to the set-up hook.
struct CoreObjects {
  std::shared_ptr<AppEventSink> events;
  std::shared_ptr<LiveTasks> live;
  std::shared_ptr<WatcherControl> watcher;
  std::shared_ptr<Ring> ring;
  std::shared_ptr<SessionSlot> session;
  std::shared_ptr<ImageCache> images;
  std::shared_ptr<ApiClient> api;
  std::shared_ptr<SessionLife> life;
};

// Completes the core objects with the chosen `services` (every one of them set), creates the
// main window, reads the preference files from `config_dir` (none: defaults) and registers
// the managed objects in their order. Answers the error text when set-up cannot finish; what
// was registered so far stays registered.
std::optional<std::string> setup(const AppConfig& config, platform::Shell& shell, const CoreObjects& core,
                                 const platform::Services& services,
                                 const std::optional<std::filesystem::path>& config_dir, Managed& managed);

// What each part keeps per session, registered once with the session life cycle.
void register_session_parts(const AppState& state, const Managed& managed);

// The program's only shutdown step: stops the live tasks and silences the ring.
void on_window_destroyed(const Managed& managed);

// What installing an update touches of the live desk: the orders waiting in `ring`, and the
// silence before the handover, which stops the live-events stream and resets the order alerts.
DeskControl update_desk_control(std::shared_ptr<Ring> ring, std::shared_ptr<LiveTasks> live);

}  // namespace tavrena

namespace tavrena {

// Creates the shared objects and the platform API client around `base_url`. nullopt when
// the HTTP client cannot be built. The session is kept in `services.sessions` and the ring
// plays through `services.sound`; the other services are read at set-up.
std::optional<CoreObjects> build_core(const http::BaseUrl& base_url, bool debug, std::string_view version,
                                      const platform::Services& services);

}  // namespace tavrena
