// The real dispatcher and parts without a window: for the developer tool that
// drives commands from a terminal, and for integration tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.hpp"
#include "package/app_config.hpp"
#include "app/setup.hpp"
#include "platform/process/handover.hpp"
#include "platform/printing/print_devices.hpp"
#include "platform/shell.hpp"
#include "platform/sound/sound_output.hpp"

namespace tavrena {

struct EmittedEvent {
  std::string name;
  nlohmann::ordered_json payload;
};

// A shell without a window: events are recorded (and handed to an observer), work posted
// to the main thread runs at once on the posting thread.
class HeadlessShell final : public platform::Shell {
 public:
  std::optional<std::string> create_window(const platform::WindowConfig&) override { return std::nullopt; }
  void post_to_main(std::function<void()> fn) override { fn(); }
  void emit(std::string_view event, std::string payload_json) override;
  bool main_window_exists() const override { return true; }
  bool main_window_minimized() const override { return false; }
  bool main_window_focused() const override { return true; }
  void present_main_window() override {}
  void request_attention() override {}

  void set_observer(std::function<void(const EmittedEvent&)> fn);
  std::vector<EmittedEvent> events() const;
  void clear_events();
  // Waits until an event of that name has been emitted after `after` events; false on time-out.
  bool wait_for(const std::string& name, std::chrono::milliseconds timeout, std::size_t after = 0);

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<EmittedEvent> events_;
  std::function<void(const EmittedEvent&)> observer_;
};

// Runs one command through `dispatcher` to its answer: {"answer":…}, {"error":…} or
// {"refusal":"…"}. Blocks the calling thread, which is not the one a window's loop runs on.
nlohmann::ordered_json call_command(const commands::Dispatcher& dispatcher, const std::string& name,
                                    nlohmann::json args = nlohmann::json::object());

struct HeadlessOptions {
  std::string base_url;
  std::shared_ptr<SessionStore> sessions;  // default: a store in memory
  std::optional<std::filesystem::path> config_dir;
  std::shared_ptr<platform::SoundOutput> sound;  // default: the desktop's sound server
  // How an installed update would restart the program (default: none, so an install fails
  // after its checks).
  std::shared_ptr<platform::ProcessHandover> handover = nullptr;
  // The updater's public key instead of the build's (tests sign with keys of their own).
  std::optional<std::string> updater_pubkey = std::nullopt;
  std::shared_ptr<platform::Downloads> downloads = nullptr;  // default: the desktop's Downloads folder
  // Default: the print server of the environment, a page printer that sends every print to
  // a queue that takes jobs, and a Save dialog that saves into `save_dir` (cancels without).
  std::shared_ptr<platform::PrintDevices> print_devices = nullptr;
  std::optional<std::filesystem::path> save_dir = std::nullopt;
};

class HeadlessApp {
 public:
  // The error text when the base URL or the HTTP client is refused.
  static std::variant<std::unique_ptr<HeadlessApp>, std::string> create(HeadlessOptions options);

  // Runs one command to its answer: {"answer":…}, {"error":…} or {"refusal":"…"}.
  nlohmann::ordered_json call(const std::string& name, nlohmann::json args = nlohmann::json::object());

  // The refusal the argument and part step gives a call, without running it (nullopt: it
  // would run).
  std::optional<std::string> check(const std::string& name, const nlohmann::json& args) const;

  // Stops the live tasks and detaches the shell, so that threads still winding down never
  // reach a destroyed shell.
  ~HeadlessApp();
  HeadlessShell& shell() { return shell_; }
  // The registered parts; a test may swap one before its next call.
  commands::Parts& parts() { return parts_; }
  template <class T>
  T& part() {
    return parts_.get<T>();
  }
  SessionStore& sessions() { return *sessions_; }
  const AppConfig& config() const { return config_; }

 private:
  HeadlessApp() = default;
  AppConfig config_;
  HeadlessShell shell_;
  commands::Parts parts_;
  std::shared_ptr<SessionStore> sessions_;
  std::shared_ptr<platform::ProcessHandover> handover_;
};

}  // namespace tavrena
