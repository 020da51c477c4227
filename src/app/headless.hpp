// The real dispatcher and parts without a window: for the developer tool that
// drives commands from a terminal, and for integration tests.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.hpp"
#include "package/app_config.hpp"
#include "app/setup.hpp"
#include "desktop/fake_shell.hpp"
#include "desktop/printing/print_devices.hpp"
#include "desktop/services.hpp"
#include "desktop/shell.hpp"

namespace tavrena {

// Runs one command through `dispatcher` to its answer: {"answer":…}, {"error":…} or
// {"refusal":"…"}. Blocks the calling thread, which is not the one a window's loop runs on.
nlohmann::ordered_json call_command(const commands::Dispatcher& dispatcher, const std::string& name,
                                    nlohmann::json args = nlohmann::json::object());

struct HeadlessOptions {
  std::string base_url;
  std::optional<std::filesystem::path> config_dir = std::nullopt;
  // The desktop services; each one left empty is its in-process fake (fake_services), so a
  // test or tool that wants one of the desktop's own sets it here.
  desktop::Services services = {};
  // The updater's public key instead of the build's (tests sign with keys of their own).
  std::optional<std::string> updater_pubkey = std::nullopt;
  // Runs as the Debian package's build would (no self-update), whatever this build is.
  bool package_build = false;
};

// Printing without a window: `printers`, a page printer that sends every print to a queue of
// theirs that takes jobs, and a Save dialog that saves into `save_dir` (cancels without).
std::shared_ptr<desktop::PrintDevices> windowless_print_devices(
    std::shared_ptr<desktop::PrinterSource> printers, std::optional<std::filesystem::path> save_dir = std::nullopt);

// `chosen` with each service left empty replaced by its in-process fake: a credential store
// in memory, a sound output that plays nothing, a notifier that records, a desktop that names
// no Downloads folder, a print server with no printer (windowless_print_devices), and a
// handover that finds no program file, so an install fails after its checks.
desktop::Services fake_services(desktop::Services chosen = {});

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
  // The shell without a window: posted work runs at once, and the main window exists, shown
  // and focused.
  desktop::FakeShell& shell() { return shell_; }
  // The registered parts; a test may swap one before its next call.
  commands::Parts& parts() { return parts_; }
  template <class T>
  T& part() {
    return parts_.get<T>();
  }
  SessionStore& sessions() { return *services_.sessions; }
  const desktop::Services& services() const { return services_; }
  const AppConfig& config() const { return config_; }

 private:
  HeadlessApp() = default;
  AppConfig config_;
  desktop::FakeShell shell_;
  commands::Parts parts_;
  desktop::Services services_;
};

}  // namespace tavrena
