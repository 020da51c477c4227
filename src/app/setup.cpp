/*
 * Builds the program's shared objects in two stages and ties them to session and window changes.
 * build_core makes the parts that need no window; setup later looks those up by type and adds the
 * ones that need the shell, the services or the preference files. Session reactions are registered
 * last, through SessionLife, so setup has to run after build_core and before a session starts.
 * When the window goes, the same LiveDesk and Ring are used to stop the live work.
 */
#include "app/setup.hpp"

#include "auth/event_names.hpp"
#include "app/app_listener.hpp"
#include "app/command_table.hpp"
#include "base/build_config.hpp"
#include "base/files.hpp"
#include "base/log.hpp"
#include "live/event_names.hpp"
#include "ring/event_names.hpp"

namespace tavrena {

std::optional<std::string> setup(const AppConfig& config, desktop::Shell& shell, commands::Parts& parts,
                                 const desktop::Services& services,
                                 const std::optional<std::filesystem::path>& config_dir) {
  const auto events = parts.shared<AppEventSink>();
  events->set_declared_events([](std::string_view name) { return commands::command_table().declares_event(name); });
  events->set_app(&shell);

  auto toaster = std::make_shared<Toaster>(config.identifier, services.notifier);
  events->set_toaster(toaster);
  parts.put(toaster);

  const desktop::WindowConfig* main = config.window("main");
  // An early return here, or at any point before LiveDesk is registered, leaves a set that
  // on_window_destroyed recognises as unfinished.
  if (main == nullptr) return "main window config missing";
  if (auto err = shell.create_window(*main)) return err;

  // A process killed while it wrote one of these leaves its temporary file behind.
  if (config_dir) {
    // Done before the stores below load their files. A count of zero logs nothing.
    if (auto n = files::remove_stale_temporaries(*config_dir,
                                                 {"settings.json", "printing.json", "printed.json", "update.json"})) {
      logger("")->info("removed {} unfinished preference file(s) of an earlier run", n);
    }
  }
  parts.put(PrintStore::load(config_dir));

  parts.put(UpdateStore::load(config_dir ? std::optional(*config_dir / "update.json") : std::nullopt));

  auto weather = make_weather_state(std::string(build::weather_origin()), config.version);
  if (!weather) return "weather client";
  parts.put(weather);

  auto settings = SettingsStore::load(config_dir ? std::optional(*config_dir / "settings.json") : std::nullopt);
  const auto api = parts.shared<ApiClient>();
  const auto ring = parts.shared<Ring>();
  const auto live = parts.shared<LiveTasks>();
  const auto watcher = parts.shared<WatcherControl>();
  // The stored sound choice reaches the ring before the feed shares it, and so before a session
  // can start the live tasks.
  ring->set_ring_enabled(settings->read_sound_enabled());
  parts.put(settings);
  auto seen = std::make_shared<SeenPending>();
  parts.put(seen);
  auto feed = std::make_shared<LiveFeed>(api, ring, seen, events);
  parts.put(feed);
  // The desk holds the same instances that are registered singly, so a command that borrows
  // SeenPending and one that goes through the desk work on one state.
  parts.put(std::make_shared<LiveDesk>(LiveDesk{api, events, live, watcher, seen, feed}));
  parts.put(services.downloads);
  parts.put(services.print_devices);
  parts.put(std::make_shared<DeskControl>(update_desk_control(ring, live)));
  parts.put(std::make_shared<finance::LastExport>());  // empty at start; kept across sign-outs
  // Looks up LiveDesk in `parts`, so it must follow the registration above.
  register_session_parts(parts);

  logger("")->info("Tavrena Restaurant {} started", config.version);
  return std::nullopt;
}

void add_event_hooks(AppEventSink& events) {
  events.on_event(live_events::kOrdersNew.name,
                  [](AppEventSink& sink, const nlohmann::ordered_json&) { sink.request_attention(); });
  // Acts only when the count reaches zero: going from 3 waiting orders to 2 keeps the
  // notifications, going from 1 to 0 closes them.
  events.on_event<RingState>(ring_events::kAlertRing, [](AppEventSink& sink, const RingState& ring) {
    if (ring.waiting == 0) sink.close_order_notifications();
  });
}

void register_session_parts(const commands::Parts& parts) {
  SessionLife& life = parts.get<SessionLife>();
  // The callbacks own shared pointers, so the parts they touch live as long as SessionLife keeps
  // the callbacks.
  life.on_end([desk = parts.shared<LiveDesk>(), ring = parts.shared<Ring>(), images = parts.shared<ImageCache>(),
               events = parts.shared<AppEventSink>()](SessionEnd reason) {
    desk->stop_tasks();
    ring->reset_order_alerts();
    desk->forget_orders();
    images->clear();
    // Logout and NewLogin begin at this desk, so the interface gets no event for them. TimeUp
    // sends timeUp true, Expired sends it false.
    if (ended_by_platform(reason)) {
      events->emit(auth_events::kSessionExpired, SessionEnded{reason == SessionEnd::TimeUp});
    }
  });
  // Clears again what the end of a session clears, because restore_session starts one without
  // ending another first. The tasks start last, so that they find empty state.
  life.on_start([desk = parts.shared<LiveDesk>(), ring = parts.shared<Ring>(), images = parts.shared<ImageCache>()] {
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
                       // The stream stops before the alerts are reset; the other way round, an
                       // order arriving in between could ring again.
                       live->stop_sse_client();
                       ring->reset_order_alerts();
                     }};
}

void on_window_destroyed(const commands::Parts& parts) {
  // Before set-up completed nothing runs yet.
  if (!parts.has<LiveDesk>()) return;
  // LiveDesk being present implies the ring is too, since build_core registered it earlier.
  parts.get<LiveDesk>().stop_tasks();
  parts.get<Ring>().reset_order_alerts();
}

}  // namespace tavrena

namespace tavrena {

std::optional<commands::Parts> build_core(const http::BaseUrl& base_url, bool debug, std::string_view version,
                                          const desktop::Services& services) {
  commands::Parts parts;
  auto events = std::make_shared<AppEventSink>();
  // The hooks are in place before the ring and the listener receive the sink, so none of their
  // events can come too early for them.
  add_event_hooks(*events);
  auto live = std::make_shared<LiveTasks>();
  auto ring = std::make_shared<Ring>(events, services.sound);
  auto session = std::make_shared<SessionSlot>();
  auto listener = std::make_shared<AppListener>(events, live);

  http::ClientConfig cfg;
  cfg.default_headers = {{"x-qorn-audience", "staff"}, {"x-qorn-client", http::client_header_value(version)}};
  cfg.user_agent = http::user_agent(version);
  cfg.connect_timeout = std::chrono::seconds(15);
  cfg.gzip = false;
  // Both conditions must hold: a release build refuses plain http even for a loopback address, and
  // a debug build with an https base does not need it.
  cfg.allow_loopback_http = debug && base_url.scheme == "http";
  auto client = http::Client::build(std::move(cfg));
  if (!client) return std::nullopt;
  auto api = std::make_shared<ApiClient>(base_url, std::chrono::seconds(30), std::move(client),
                                         std::make_shared<CachedSessionStore>(services.sessions), listener, debug);
  auto life = std::make_shared<SessionLife>(api, session);
  // Closes a circle: the client needs the listener, the life cycle needs the client, and the
  // listener needs the life cycle. It must be set before the first request.
  listener->set_life(life);

  parts.put(events);
  // The same object under a second type: lookups go by type, so a command can ask for the plain
  // EventSink.
  parts.put(std::static_pointer_cast<EventSink>(events));
  parts.put(live);
  parts.put(std::make_shared<WatcherControl>());
  parts.put(ring);
  parts.put(std::make_shared<UnconfirmedAccepts>());
  parts.put(session);
  parts.put(std::make_shared<ImageCache>());
  parts.put(api);
  parts.put(life);
  return parts;
}

}  // namespace tavrena
