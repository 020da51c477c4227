#include "app/headless.hpp"

#include <future>

#include "app/command_table.hpp"
#include "base/build_config.hpp"
#include "platform/printing/fake_printing.hpp"

namespace tavrena {

void HeadlessShell::emit(std::string_view event, std::string payload_json) {
  EmittedEvent e{std::string(event), nlohmann::ordered_json::parse(payload_json, nullptr, false)};
  std::function<void(const EmittedEvent&)> observer;
  {
    std::lock_guard lock(mu_);
    events_.push_back(e);
    observer = observer_;
  }
  cv_.notify_all();
  if (observer) observer(e);
}

void HeadlessShell::set_observer(std::function<void(const EmittedEvent&)> fn) {
  std::lock_guard lock(mu_);
  observer_ = std::move(fn);
}

std::vector<EmittedEvent> HeadlessShell::events() const {
  std::lock_guard lock(mu_);
  return events_;
}

void HeadlessShell::clear_events() {
  std::lock_guard lock(mu_);
  events_.clear();
}

bool HeadlessShell::wait_for(const std::string& name, std::chrono::milliseconds timeout, std::size_t after) {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] {
    for (std::size_t i = after; i < events_.size(); ++i)
      if (events_[i].name == name) return true;
    return false;
  });
}

namespace {

class PromiseReply final : public platform::Reply {
 public:
  explicit PromiseReply(std::promise<nlohmann::ordered_json>& p) : p_(p) {}
  void value(std::string json_text) override {
    set("answer", nlohmann::ordered_json::parse(json_text, nullptr, false));
  }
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

std::variant<std::unique_ptr<HeadlessApp>, std::string> HeadlessApp::create(HeadlessOptions options) {
  auto checked = http::check_base_url(options.base_url, /*debug_build=*/true);
  if (auto* err = std::get_if<http::BaseUrlError>(&checked)) return std::string(http::base_url_error_text(*err));
  const auto base = std::get<http::BaseUrl>(checked);
  std::unique_ptr<HeadlessApp> app(new HeadlessApp());
  app->sessions_ = options.sessions ? options.sessions : std::make_shared<MemorySessionStore>();
  app->handover_ = options.handover;
  auto core = build_core(base, /*debug=*/true, build::version(), app->sessions_, options.sound);
  if (!core) return std::string("http client error: Network");
  app->parts_ = std::move(*core);
  app->parts_.put(options.downloads);
  auto print_devices = options.print_devices;
  if (!print_devices) {
    auto printers = platform::make_cups_printer_source();
    print_devices = std::make_shared<platform::PrintDevices>(
        platform::PrintDevices{printers, std::make_shared<platform::FakePagePrinter>(printers),
                               std::make_shared<platform::FakeSaveDialog>(options.save_dir)});
  }
  app->parts_.put(print_devices);
  app->config_ = build_app_config();
  if (options.updater_pubkey) app->config_.updater.pubkey = *options.updater_pubkey;
  if (auto err = setup(app->config_, app->shell_, app->parts_, options.config_dir)) return *err;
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
  platform::Invoke inv;
  inv.command = name;
  inv.args = args.is_object() ? std::move(args) : nlohmann::json::object();
  inv.reply = std::make_shared<PromiseReply>(promise);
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
  parts->set_app(AppHandle{&config_, &shell_, handover_.get()});
  const commands::Dispatcher dispatcher{&commands::command_table(), std::move(parts)};
  return call_command(dispatcher, name, std::move(args));
}

}  // namespace tavrena
