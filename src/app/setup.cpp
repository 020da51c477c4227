#include "app/setup.hpp"

#include "app/app_listener.hpp"
#include "base/build_config.hpp"
#include "base/files.hpp"
#include "base/log.hpp"

namespace tavrena {

std::optional<std::string> setup(const AppConfig& config, platform::Shell& shell, const CoreObjects& core,
                                 const platform::Services& services,
                                 const std::optional<std::filesystem::path>& config_dir, Managed& managed) {
  core.events->set_app(&shell);

  auto toaster = std::make_shared<Toaster>(config.identifier, services.notifier);
  core.events->set_toaster(toaster);
  managed.toaster = toaster;

  const platform::WindowConfig* main = config.window("main");
  if (main == nullptr) return "main window config missing";
  if (auto err = shell.create_window(*main)) return err;

  // A process killed while it wrote one of these leaves its temporary file behind.
  if (config_dir) {
    if (auto n = files::remove_stale_temporaries(*config_dir,
                                                 {"settings.json", "printing.json", "printed.json", "update.json"})) {
      logger("")->info("removed {} unfinished preference file(s) of an earlier run", n);
    }
  }
  managed.print_store = PrintStore::load(config_dir);

  managed.update_store = UpdateStore::load(config_dir ? std::optional(*config_dir / "update.json") : std::nullopt);

  auto weather = make_weather_state(std::string(build::weather_origin()), config.version);
  if (!weather) return "weather client";
  managed.weather = weather;

  auto settings = SettingsStore::load(config_dir ? std::optional(*config_dir / "settings.json") : std::nullopt);
  core.ring->set_ring_enabled(settings->read_sound_enabled());

  auto state = std::make_shared<AppState>();
  state->api = core.api;
  state->live = core.live;
  state->events = core.events;
  state->seen = std::make_shared<SeenPending>();
  state->feed = std::make_shared<LiveFeed>(core.api, core.ring, state->seen, core.events);
  state->watcher = core.watcher;
  state->settings = settings;
  state->ring = core.ring;
  state->session = core.session;
  state->life = core.life;
  state->images = core.images;
  state->desk =
      std::make_shared<LiveDesk>(LiveDesk{core.api, core.events, core.live, core.watcher, state->seen, state->feed});
  state->downloads = services.downloads;
  state->print_devices = services.print_devices;
  state->last_export = std::make_shared<finance::LastExport>();
  register_session_parts(*state, managed);
  managed.state = state;

  logger("")->info("Tavrena Restaurant {} started", config.version);
  return std::nullopt;
}

void register_session_parts(const AppState& state, const Managed& /*managed*/) {
  SessionLife& life = *state.life;
  life.on_end([desk = state.desk, ring = state.ring, images = state.images, events = state.events](SessionEnd reason) {
    desk->stop_tasks();
    ring->reset_order_alerts();
    desk->forget_orders();
    images->clear();
    if (reason == SessionEnd::Expired) events->emit_event("session:expired", nullptr);
  });
  life.on_start([desk = state.desk, ring = state.ring, images = state.images] {
    images->clear();
    desk->watcher->stop_order_watcher();
    desk->forget_orders();
    ring->reset_order_alerts();
    desk->start_tasks();
  });
}

DeskControl update_desk_control(std::shared_ptr<Ring> ring, std::shared_ptr<LiveTasks> live) {
  return DeskControl{[ring] { return ring->state().waiting; },
                     [ring, live] {
                       live->stop_sse_client();
                       ring->reset_order_alerts();
                     }};
}

void on_window_destroyed(const Managed& managed) {
  if (!managed.state) return;
  managed.state->desk->stop_tasks();
  managed.state->ring->reset_order_alerts();
}

std::shared_ptr<const commands::Parts> parts_of(const Managed& managed, AppHandle app) {
  auto parts = std::make_shared<commands::Parts>();
  parts->set_app(app);
  if (managed.toaster) {
    parts->put(managed.toaster);
    parts->mark(commands::Obj::Toaster);
  }
  if (managed.print_store) {
    parts->put(managed.print_store);
    parts->mark(commands::Obj::PrintStore);
  }
  if (managed.update_store) {
    parts->put(managed.update_store);
    parts->mark(commands::Obj::UpdateStore);
  }
  if (managed.weather) {
    parts->put(managed.weather);
    parts->mark(commands::Obj::Weather);
  }
  if (const auto& s = managed.state) {
    parts->put(s);
    parts->put(s->api);
    parts->put(s->live);
    parts->put(s->events);
    parts->put(std::static_pointer_cast<EventSink>(s->events));
    parts->put(s->seen);
    parts->put(s->feed);
    parts->put(s->watcher);
    parts->put(s->settings);
    parts->put(s->ring);
    parts->put(s->session);
    parts->put(s->life);
    parts->put(s->images);
    parts->put(s->desk);
    parts->put(s->downloads);
    parts->put(s->print_devices);
    parts->put(s->last_export);
    parts->put(std::make_shared<DeskControl>(update_desk_control(s->ring, s->live)));
    parts->mark(commands::Obj::State);
  }
  return parts;
}

}  // namespace tavrena

namespace tavrena {

std::optional<CoreObjects> build_core(const http::BaseUrl& base_url, bool debug, std::string_view version,
                                      const platform::Services& services) {
  CoreObjects core;
  core.events = std::make_shared<AppEventSink>();
  core.live = std::make_shared<LiveTasks>();
  core.watcher = std::make_shared<WatcherControl>();
  core.ring = std::make_shared<Ring>(core.events, services.sound);
  core.session = std::make_shared<SessionSlot>();
  core.images = std::make_shared<ImageCache>();
  auto listener = std::make_shared<AppListener>(core.events, core.live);

  http::ClientConfig cfg;
  cfg.default_headers = {{"x-qorn-audience", "staff"}, {"x-qorn-client", http::client_header_value(version)}};
  cfg.user_agent = http::user_agent(version);
  cfg.connect_timeout = std::chrono::seconds(15);
  cfg.gzip = false;
  cfg.allow_loopback_http = debug && base_url.scheme == "http";
  auto client = http::Client::build(std::move(cfg));
  if (!client) return std::nullopt;
  core.api = std::make_shared<ApiClient>(base_url, std::chrono::seconds(30), std::move(client),
                                         std::make_shared<CachedSessionStore>(services.sessions), listener, debug);
  core.life = std::make_shared<SessionLife>(core.api, core.session);
  listener->set_life(core.life);
  return core;
}

}  // namespace tavrena
