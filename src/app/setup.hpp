// Start-up and set-up: the parts `run` creates before the window exists, and those the
// set-up hook adds once the event loop runs. Every part is registered once, by its type, in
// one set (`commands::Parts`) that the commands borrow from.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "auth/session_life.hpp"
#include "auth/session_slot.hpp"
#include "commands/parts.hpp"
#include "events/event_sink.hpp"
#include "events/toaster.hpp"
#include "finance/last_export.hpp"
#include "http/api_client.hpp"
#include "http/base_url.hpp"
#include "live/feed.hpp"
#include "live/live_desk.hpp"
#include "live/watcher.hpp"
#include "menu/image_cache.hpp"
#include "orders/unconfirmed_accepts.hpp"
#include "package/app_config.hpp"
#include "desktop/downloads/downloads.hpp"
#include "desktop/printing/print_devices.hpp"
#include "desktop/secrets/session_store.hpp"
#include "desktop/services.hpp"
#include "desktop/sound/sound_output.hpp"
#include "printing/print_store.hpp"
#include "ring/ring.hpp"
#include "settings/settings_store.hpp"
#include "sse/live_tasks.hpp"
#include "updater/update_install.hpp"
#include "updater/update_store.hpp"
#include "weather/weather_state.hpp"

namespace tavrena {

// Creates the shared parts and the platform API client around `base_url` and registers
// them. nullopt when the HTTP client cannot be built. The session is kept in
// `services.sessions` and the ring plays through `services.sound`; the other services are
// read at set-up.
std::optional<commands::Parts> build_core(const http::BaseUrl& base_url, bool debug, std::string_view version,
                                          const desktop::Services& services);

// What two areas' events do beside reaching the window: a new order asks for the user's
// attention, and the ring with no order waiting any more closes the order notifications.
void add_event_hooks(AppEventSink& events);

// Completes the parts `build_core` made with the chosen `services` (every one of them set),
// creates the main window, reads the preference files from `config_dir` (none: defaults) and
// registers the rest in their order. Answers the error text when set-up cannot finish; what
// was registered so far stays registered.
std::optional<std::string> setup(const AppConfig& config, desktop::Shell& shell, commands::Parts& parts,
                                 const desktop::Services& services,
                                 const std::optional<std::filesystem::path>& config_dir);

// What each part keeps per session, registered once with the session life cycle.
void register_session_parts(const commands::Parts& parts);

// The program's only shutdown step: stops the live tasks and silences the ring.
void on_window_destroyed(const commands::Parts& parts);

// What installing an update touches of the live desk: the orders waiting in `ring`, and the
// silence before the handover, which stops the live-events stream and resets the order alerts.
DeskControl update_desk_control(std::shared_ptr<Ring> ring, std::shared_ptr<LiveTasks> live);

}  // namespace tavrena
