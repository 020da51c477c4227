/*
 * Wires the application together in two steps. build_core makes the shared objects and the API
 * client, all tied to one listener; setup then takes those objects, attaches the shell, opens the
 * main window, loads the stores and gathers everything in an AppState. on_window_destroyed stops
 * the live work through that state. Both steps share the same instances by shared_ptr, so a change
 * to one object is seen by each holder.
 */
#include "lib/setup.hpp"

#include "auth/app_listener.hpp"
#include "ring/ring_player.hpp"
#include "lib/build_config.hpp"
#include "lib/log.hpp"
#include "platform/notify/libnotify_notifier.hpp"

namespace tavrena {

// Returns an error text, or nullopt on success. An early return leaves `managed` partly filled
// with its state not set by this call.
std::optional<std::string> setup(const AppConfig& config, platform::Shell& shell, const CoreObjects& core,
                                 const std::optional<std::filesystem::path>& config_dir, Managed& managed) {
  // The event sink gets its shell and toaster before the window is created.
  core.events->set_app(&shell);

  auto toaster = std::make_shared<Toaster>(config.identifier,
                                           platform::make_libnotify_notifier(config.product_name, config.identifier));
  core.events->set_toaster(toaster);
  managed.toaster = toaster;

  const platform::WindowConfig* main = config.window("main");
  if (main == nullptr) return "main window config missing";
  if (auto err = shell.create_window(*main)) return err;

  managed.print_store = PrintStore::load(config_dir);

  // Without a config directory the store is given no path; the settings below are treated alike.
  managed.update_store = UpdateStore::load(config_dir ? std::optional(*config_dir / "update.json") : std::nullopt);

  auto weather = make_weather_state(std::string(build::weather_origin()), config.version);
  if (!weather) return "weather client";
  managed.weather = weather;

  auto settings = SettingsStore::load(config_dir ? std::optional(*config_dir / "settings.json") : std::nullopt);
  // The stored sound choice is passed to the ring before the feed that uses the ring is built.
  core.ring->set_ring_enabled(settings->read_sound_enabled());

  auto state = std::make_shared<AppState>();
  state->api = core.api;
  state->live = core.live;
  state->events = core.events;
  // The feed below gets this same object, so state and feed share one record.
  state->seen = std::make_shared<SeenPending>();
  state->feed = std::make_shared<LiveFeed>(core.api, core.ring, state->seen, core.events);
  state->watcher = core.watcher;
  state->settings = settings;
  state->ring = core.ring;
  state->session = core.session;
  state->images = core.images;
  managed.state = state;

  logger("")->info("Tavrena Restaurant {} started", config.version);
  return std::nullopt;
}

// Without a state, as when setup failed early, there is nothing to stop.
void on_window_destroyed(const Managed& managed) {
  if (!managed.state) return;
  managed.state->live->stop_sse_client();
  managed.state->watcher->stop_order_watcher();
  managed.state->ring->reset_order_alerts();
}

}  // namespace tavrena

namespace tavrena {

// Returns nullopt when the HTTP client cannot be built. A null `sound` is allowed and gives a Ring
// without a player.
std::optional<CoreObjects> build_core(const http::BaseUrl& base_url, bool debug, std::string_view version,
                                      std::shared_ptr<SessionStore> sessions,
                                      std::shared_ptr<platform::SoundOutput> sound) {
  CoreObjects core;
  core.events = std::make_shared<AppEventSink>();
  core.live = std::make_shared<LiveTasks>();
  core.watcher = std::make_shared<WatcherControl>();
  core.ring = sound ? std::make_shared<Ring>(core.events, std::make_shared<RingPlayer>(std::move(sound)))
                    : std::make_shared<Ring>(core.events);
  core.session = std::make_shared<SessionSlot>();
  core.images = std::make_shared<ImageCache>();
  auto listener =
      std::make_shared<AppListener>(core.events, core.live, core.watcher, core.ring, core.session, core.images);

  http::ClientConfig cfg;
  cfg.default_headers = {{"x-qorn-audience", "staff"}, {"x-qorn-client", http::client_header_value(version)}};
  cfg.user_agent = http::user_agent(version);
  cfg.connect_timeout = std::chrono::seconds(15);
  cfg.gzip = false;
  // Both conditions must hold: a debug build with an https address still refuses plain http.
  cfg.allow_loopback_http = debug && base_url.scheme == "http";
  auto client = http::Client::build(std::move(cfg));
  if (!client) return std::nullopt;
  // The config above sets no total_timeout, so the HTTP client limits a whole transfer only when
  // its request carries a time-out.
  core.api = std::make_shared<ApiClient>(base_url, std::chrono::seconds(30), std::move(client), std::move(sessions),
                                         listener, debug);
  return core;
}

}  // namespace tavrena
