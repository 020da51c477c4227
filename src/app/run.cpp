#include "app/run.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <variant>

#include "app/command_table.hpp"
#include "http/base_url.hpp"
#include "http/http_client.hpp"
#include "base/build_config.hpp"
#include "base/files.hpp"
#include "base/log.hpp"
#include "package/embedded_assets.hpp"
#include "app/setup.hpp"
#include "desktop/downloads/gio_downloads.hpp"
#include "desktop/gtk/gtk_save_dialog.hpp"
#include "desktop/gtk/gtk_shell.hpp"
#include "desktop/gtk/webkit_page_printer.hpp"
#include "desktop/notify/libnotify_notifier.hpp"
#include "desktop/process/linux_handover.hpp"
#include "desktop/pulse/pulse_sound_output.hpp"
#include "desktop/secrets/session_store.hpp"
#include "desktop/services.hpp"
#include "desktop/single_instance.hpp"
#include "updater/update_install.hpp"

namespace tavrena {

namespace {

std::function<void(desktop::gtk::GtkShell&)>& page_loaded_hook() {
  static std::function<void(desktop::gtk::GtkShell&)> hook;
  return hook;
}

[[noreturn]] void die(const std::string& line, int code) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::fflush(stdout);
  std::_Exit(code);
}

// The application configuration is assembled on a thread with an 8 MiB stack.
AppConfig build_context() {
  struct Job {
    AppConfig config;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u << 20);
  pthread_t thread;
  const int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        j->config = build_app_config();
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) die("unable to create thread with 8MiB stack", 101);
  pthread_join(thread, nullptr);
  return std::move(job.config);
}

#if defined(TAVRENA_AUTOMATION)
// Automation build: the ring's sound goes to the log instead of the sound server, so that a test
// driving the window can tell when the ring starts and stops. A start answers at once as a working
// output does; the ring then waits the sound's length as usual.
class LoggedSoundOutput final : public desktop::SoundOutput {
 public:
  bool start(std::span<const std::uint8_t> wav) override {
    logger("")->info("ring sound: start ({} bytes)", wav.size());
    return true;
  }
  void stop() override { logger("")->info("ring sound: stop"); }
  bool play(std::span<const std::uint8_t> wav) override {
    logger("")->info("ring sound: play ({} bytes)", wav.size());
    return true;
  }
};
#endif

}  // namespace

std::optional<desktop::gtk::ServedFile> serve_embedded(std::string_view path) {
  const auto served = assets::resolve(path);
  if (served.asset == nullptr) return std::nullopt;
  auto body = assets::decompress(*served.asset);
  if (!body) return std::nullopt;
  desktop::gtk::ServedFile file;
  file.body = std::move(*body);
  file.content_type = std::string(assets::content_type(served.asset->key));
  file.is_page = served.is_page;
  if (served.is_page) {
    for (auto h : assets::global_script_hashes()) file.script_hashes.push_back(h);
    for (auto h : assets::page_script_hashes(served.asset->key)) file.script_hashes.push_back(h);
  }
  return file;
}

std::function<void(const std::string&)>& command_observer() {
  static std::function<void(const std::string&)> observer;
  return observer;
}

void set_page_loaded_hook(std::function<void(desktop::gtk::GtkShell&)> hook) { page_loaded_hook() = std::move(hook); }
void set_command_observer(std::function<void(const std::string&)> observer) {
  command_observer() = std::move(observer);
}

void run() {
  // libcurl is initialised before any thread exists.
  http::global_init();

  // The platform address.
  const bool debug = build::debug();
  auto checked = http::check_base_url(build::api_base_url(), debug);
  if (const auto* err = std::get_if<http::BaseUrlError>(&checked)) {
    die("configuration error: " + std::string(http::base_url_error_text(*err)), 2);
  }
  const http::BaseUrl base_url = std::get<http::BaseUrl>(checked);

  // The desktop's services, each chosen here and nowhere else; those that need the window or
  // the single-instance lock are added once these exist.
  static desktop::Services services;
  services.sessions = make_secret_service_store();
#if defined(TAVRENA_AUTOMATION)
  services.sound = std::make_shared<LoggedSoundOutput>();
#else
  services.sound = desktop::make_pulse_sound_output();
#endif
  services.downloads = desktop::make_gio_downloads();

  // Shared objects, the platform API's HTTP client and the API client.
  const std::string version(build::version());
  auto built = build_core(base_url, debug, version, services);
  if (!built) die("http client error: " + text_form(ApiError(ApiErrorKind::Network)), 2);
  static commands::Parts parts = std::move(*built);

  // Single instance, then logging.
  desktop::SingleInstance::Role role = desktop::SingleInstance::Role::Primary;
  auto instance = desktop::SingleInstance::acquire(files::runtime_dir(), std::string(files::kAppId), role);
  if (role == desktop::SingleInstance::Role::Secondary) {
    std::fflush(stdout);
    std::_Exit(0);
  }
  log::configure(files::log_dir(), "Tavrena Restaurant");
  log::route_glib_messages();

  // The application context.
  const AppConfig config = build_context();

  // The application.
  if (!desktop::gtk::GtkShell::init()) die("error while running Tavrena Restaurant: cannot open display", 1);
  desktop::gtk::ShellOptions options;
  options.developer_tools = debug;
#if defined(TAVRENA_AUTOMATION)
  options.automation = true;
#endif
  options.page_policy = [&config](const std::vector<std::string_view>& hashes) { return config.csp(hashes); };
  options.serve = serve_embedded;
  options.icon_png = assets::icon_png;
  static desktop::gtk::GtkShell shell(std::move(options));
  services.notifier = desktop::make_libnotify_notifier(config.product_name, config.identifier);
  {
    auto printers = desktop::make_cups_printer_source();
    services.print_devices = std::make_shared<desktop::PrintDevices>(
        desktop::PrintDevices{printers, std::make_shared<desktop::gtk::WebKitPagePrinter>(shell, printers),
                              std::make_shared<desktop::gtk::GtkSaveDialog>(shell)});
  }
  static commands::Dispatcher dispatcher;
  // An installed update hands over to the new program: the lock goes first, or the new copy
  // would hand itself to this one and end.
  services.handover = desktop::make_linux_handover([instance = instance.get()] { instance->release(); });
  // An install killed mid-way leaves its package file beside the program; with the lock held
  // no other copy's install is under way.
  // Only where this copy updates itself: the folder of a package's program is not its to tidy.
  if (const auto program = services.handover->running_program();
      program && self_update(config.updater.package_build, *program) == SelfUpdate::Enabled) {
    if (const auto n = remove_stale_package_files(*program)) {
      logger("")->info("removed {} unfinished update package file(s) of an earlier run", n);
    }
  }
  dispatcher.table = &commands::command_table();
  shell.set_invoke_handler([](desktop::Invoke inv) {
    if (command_observer()) command_observer()(inv.command);
    return commands::invoke_handler(std::move(inv), dispatcher);
  });
  shell.set_window_destroyed_handler([] { on_window_destroyed(parts); });
  if (page_loaded_hook()) shell.set_load_finished_hook(page_loaded_hook());
  // A second start brings the window forward with the order of the latest notifications.
  instance->listen([events = parts.shared<AppEventSink>()] { events->on_second_instance(); });

  // The event loop; set-up runs as its first step.
  shell.run([&] {
    auto err = setup(config, shell, parts, services, files::config_dir());
    auto registered = std::make_shared<commands::Parts>(parts);
    registered->set_app(AppHandle{&config, &shell, services.handover.get()});
    dispatcher.parts = std::move(registered);
    if (err) die("error while running Tavrena Restaurant: " + *err, 1);
    if (auto missing = commands::unregistered_parts(*dispatcher.table, parts); !missing.empty()) {
      die("error while running Tavrena Restaurant: set-up left parts unregistered: " + missing.front(), 1);
    }
  });
  spdlog::shutdown();
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace tavrena
