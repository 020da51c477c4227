#include "lib/setup.hpp"

#include "lib/log.hpp"

namespace tavrena {

std::optional<std::string> setup(const AppConfig& config, platform::Shell& shell, const CoreObjects& core,
                                 const std::optional<std::filesystem::path>& config_dir, Managed& managed) {
  core.events->set_app(&shell);

  auto toaster = std::make_shared<Toaster>(config.identifier);
  core.events->set_toaster(toaster);
  managed.toaster = toaster;

  const platform::WindowConfig* main = config.window("main");
  if (main == nullptr) return "main window config missing";
  if (auto err = shell.create_window(*main)) return err;

  managed.print_store = PrintStore::load(config_dir);

  managed.update_store = UpdateStore::load(config_dir ? std::optional(*config_dir / "update.json") : std::nullopt);

  auto weather_client = build_weather_client(config.version);
  if (!weather_client) return "weather client";
  auto weather = std::make_shared<WeatherState>();
  weather->origin = std::string(kWeatherOrigin);
  weather->client = std::move(weather_client);
  managed.weather = weather;

  auto settings = SettingsStore::load(config_dir ? std::optional(*config_dir / "settings.json") : std::nullopt);
  core.ring->set_ring_enabled(settings->read_sound_enabled());

  auto state = std::make_shared<AppState>();
  state->api = core.api;
  state->live = core.live;
  state->events = core.events;
  state->seen = std::make_shared<SeenPending>();
  state->feed = std::make_shared<LiveFeed>();
  state->watcher = core.watcher;
  state->settings = settings;
  state->ring = core.ring;
  state->session = core.session;
  state->images = core.images;
  managed.state = state;

  logger("")->info("Tavrena Restaurant {} started", config.version);
  return std::nullopt;
}

void on_window_destroyed(const Managed& managed) {
  if (!managed.state) return;
  managed.state->live->stop_sse_client();
  managed.state->watcher->stop_order_watcher();
  managed.state->ring->reset_order_alerts();
}

}  // namespace tavrena
