/*
 * Runs the program's commands against an in-process shell, with fakes for the desktop services the
 * caller leaves empty. create checks the base URL, builds the core and runs set-up, and a failure
 * at any of these steps comes back as text instead of an app. call then gives a dispatcher a copy
 * of the current parts, and call_command waits on a promise until the command's reply arrives. The
 * destructor detaches the event sink before it winds down the live tasks.
 */
#include "app/headless.hpp"

#include <future>

#include "app/command_table.hpp"
#include "base/build_config.hpp"
#include "desktop/downloads/fake_downloads.hpp"
#include "desktop/notify/fake_notifier.hpp"
#include "desktop/printing/fake_printing.hpp"
#include "desktop/process/fake_handover.hpp"
#include "desktop/sound/fake_sound_output.hpp"

namespace tavrena {

namespace {

// Turns whichever reply arrives into an object with one key, so refusal("no") becomes
// {"refusal":"no"}. One call can take one reply: a second set_value on the same promise throws.
// The promise is held by reference and belongs to the waiting caller.
class PromiseReply final : public desktop::Reply {
 public:
  explicit PromiseReply(std::promise<nlohmann::ordered_json>& p) : p_(p) {}
  void value(std::string json_text) override {
    set("answer", nlohmann::ordered_json::parse(json_text, nullptr, false));
  }
  // With exceptions off, malformed JSON gives a discarded value rather than a throw, so the
  // waiting caller is still released.
  void error(std::string json_text) override { set("error", nlohmann::ordered_json::parse(json_text, nullptr, false)); }
  void refusal(std::string text) override { set("refusal", text); }

 private:
  void set(const char* key, nlohmann::ordered_json v) {
    nlohmann::ordered_json out;
    out[key] = std::move(v);
    p_.set_value(std::move(out));
  }
  std::promise<nlohmann::ordered_json>& p_;
};

}  // namespace

std::shared_ptr<desktop::PrintDevices> windowless_print_devices(std::shared_ptr<desktop::PrinterSource> printers,
                                                                std::optional<std::filesystem::path> save_dir) {
  // Copied here, before the move below, so that the page printer and the devices share one printer
  // source.
  auto pages = std::make_shared<desktop::FakePagePrinter>(printers);
  return std::make_shared<desktop::PrintDevices>(desktop::PrintDevices{
      std::move(printers), std::move(pages), std::make_shared<desktop::FakeSaveDialog>(std::move(save_dir))});
}

desktop::Services fake_services(desktop::Services chosen) {
  if (!chosen.sessions) chosen.sessions = std::make_shared<MemorySessionStore>();
  if (!chosen.sound) chosen.sound = std::make_shared<sound::FakeSoundOutput>();
  if (!chosen.notifier) chosen.notifier = std::make_shared<desktop::FakeNotifier>();
  if (!chosen.downloads) chosen.downloads = std::make_shared<desktop::FakeDownloads>(std::nullopt);
  if (!chosen.print_devices)
    chosen.print_devices = windowless_print_devices(std::make_shared<desktop::FakePrinterSource>());
  if (!chosen.handover) chosen.handover = std::make_shared<desktop::FakeHandover>();
  return chosen;
}

std::variant<std::unique_ptr<HeadlessApp>, std::string> HeadlessApp::create(HeadlessOptions options) {
  auto checked = http::check_base_url(options.base_url, /*debug_build=*/true);
  if (auto* err = std::get_if<http::BaseUrlError>(&checked)) return std::string(http::base_url_error_text(*err));
  const auto base = std::get<http::BaseUrl>(checked);
  // The constructor is private, so make_unique cannot call it. An early return from here on still
  // runs the destructor, which is why that looks up the event sink with find and accepts none.
  std::unique_ptr<HeadlessApp> app(new HeadlessApp());
  app->shell_.run_posted_inline = true;
  app->shell_.set_window(/*exists=*/true, /*minimized=*/false, /*focused=*/true);
  app->services_ = fake_services(std::move(options.services));
  auto core = build_core(base, /*debug=*/true, build::version(), app->services_);
  if (!core) return std::string("http client error: Network");
  app->parts_ = std::move(*core);
  app->config_ = build_app_config();
  // Both overrides must be in place before setup receives the configuration.
  if (options.updater_pubkey) app->config_.updater.pubkey = *options.updater_pubkey;
  if (options.package_build) app->config_.updater.package_build = true;
  if (auto err = setup(app->config_, app->shell_, app->parts_, app->services_, options.config_dir)) return *err;
  if (auto missing = commands::unregistered_parts(commands::command_table(), app->parts_); !missing.empty()) {
    return "set-up left parts unregistered: " + missing.front();
  }
  return app;
}

HeadlessApp::~HeadlessApp() {
  if (auto* events = parts_.find<AppEventSink>()) events->set_app(nullptr);
  on_window_destroyed(parts_);
}

nlohmann::ordered_json call_command(const commands::Dispatcher& dispatcher, const std::string& name,
                                    nlohmann::json args) {
  std::promise<nlohmann::ordered_json> promise;
  auto future = promise.get_future();
  desktop::Invoke inv;
  inv.command = name;
  // Arguments that are not an object are dropped: [1,2] or null runs the command with {}.
  inv.args = args.is_object() ? std::move(args) : nlohmann::json::object();
  inv.reply = std::make_shared<PromiseReply>(promise);
  // On false the future is not waited for, as no reply would come to complete it.
  if (!commands::invoke_handler(std::move(inv), dispatcher)) {
    nlohmann::ordered_json out;
    out["refusal"] = "unknown command \"" + name + "\"";
    return out;
  }
  return future.get();
}

std::optional<std::string> HeadlessApp::check(const std::string& name, const nlohmann::json& args) const {
  const auto* spec = commands::find_command(name);
  if (spec == nullptr) return "unknown command \"" + name + "\"";
  return commands::check_call(*spec, args, parts_);
}

nlohmann::ordered_json HeadlessApp::call(const std::string& name, nlohmann::json args) {
  // The parts as they stand now: a test may have swapped one.
  auto parts = std::make_shared<commands::Parts>(parts_);
  // The handle carries raw pointers into this object, so the app must outlive any command using
  // them.
  parts->set_app(AppHandle{&config_, &shell_, services_.handover.get()});
  const commands::Dispatcher dispatcher{&commands::command_table(), std::move(parts)};
  return call_command(dispatcher, name, std::move(args));
}

}  // namespace tavrena
