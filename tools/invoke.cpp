// tavrena-invoke: runs the program's commands without a window, for developers and for
// driving the commands black-box.
//
//   tavrena-invoke <base-url> [--secret-service] [--config <folder>] [--save-dir <folder>]
//                  [--updater-pubkey <key>]
//
// Printers and paper come from the print server of the environment (CUPS_SERVER); with no
// window, a print to a queue that takes jobs answers "sent", and the Save dialog of a PDF
// chooses the suggested name inside --save-dir (without it, the dialog is cancelled).
//
// The tool is itself the running program an installed update replaces: update_install puts a
// verified package in place of this executable, starts it and ends the tool with 0, as the
// window does. --updater-pubkey trusts that key (the base64 text tavrena-sign-update keygen
// prints) instead of the build's, for packages a test signs.
//
// Reads one line at a time from standard input:
//   name {json arguments}    runs the command and waits for its answer
//   & name {json arguments}  starts the command and goes on at once (to race commands)
//   sleep <milliseconds>     waits
//   # …                      a comment
// The arguments are read exactly as the window reads a page's message (the same strict
// reader, size cap and refusals). Each answer and each emitted event is one JSON line on
// standard output: {"answer":…} {"error":…} {"refusal":"…"} {"event":"…","payload":…}; the
// answer of a line started with "&" also carries "line": its line number. At the end of the
// input the tool waits for the commands still running.
#include <charconv>
#include <chrono>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/headless.hpp"
#include "base/log.hpp"
#include "desktop/downloads/gio_downloads.hpp"
#include "desktop/notify/libnotify_notifier.hpp"
#include "desktop/process/linux_handover.hpp"
#include "desktop/pulse/pulse_sound_output.hpp"

namespace {

// The page's message for one input line's command and arguments, as text.
std::string as_message(const std::string& name, std::string_view args_text) {
  nlohmann::json cmd = name;
  return "{\"cmd\":" + cmd.dump() + ",\"args\":" + (args_text.empty() ? std::string("{}") : std::string(args_text)) +
         "}";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavrena;
  if (argc < 2) {
    std::cerr << "usage: tavrena-invoke <base-url> [--secret-service] [--config <folder>] [--save-dir <folder>] "
                 "[--updater-pubkey <key>]\n";
    return 2;
  }
  HeadlessOptions options;
  options.base_url = argv[1];
  std::optional<std::filesystem::path> save_dir;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--secret-service") {
      options.services.sessions = make_secret_service_store();
    } else if (arg == "--config" && i + 1 < argc) {
      options.config_dir = argv[++i];
    } else if (arg == "--save-dir" && i + 1 < argc) {
      save_dir = argv[++i];
    } else if (arg == "--updater-pubkey" && i + 1 < argc) {
      options.updater_pubkey = argv[++i];
    } else {
      std::cerr << "unknown option: " << arg << "\n";
      return 2;
    }
  }
  // Log records go to standard error so that standard output carries only JSON lines.
  log::use_stderr();
  // The desktop's services but the window's: the session stays in memory unless told
  // otherwise, and printing goes to the print server of the environment without a window.
  const AppConfig config = build_app_config();
  options.services.sound = desktop::make_pulse_sound_output();
  options.services.notifier = desktop::make_libnotify_notifier(config.product_name, config.identifier);
  options.services.downloads = desktop::make_gio_downloads();
  options.services.print_devices = windowless_print_devices(desktop::make_cups_printer_source(), save_dir);
  // No single-instance lock is held without a window: there is nothing to let go of.
  options.services.handover = desktop::make_linux_handover({});
  auto created = HeadlessApp::create(options);
  if (auto* err = std::get_if<std::string>(&created)) {
    std::cerr << *err << "\n";
    return 2;
  }
  auto& app = *std::get<std::unique_ptr<HeadlessApp>>(created);
  std::mutex out_mu;
  auto print = [&](const nlohmann::ordered_json& line) {
    std::lock_guard lock(out_mu);
    std::cout << line.dump() << std::endl;
  };
  app.shell().set_observer([&](const desktop::EmittedEvent& e) {
    nlohmann::ordered_json line;
    line["event"] = e.name;
    line["payload"] = e.payload;
    print(line);
  });

  std::vector<std::thread> running;
  std::string line;
  for (std::size_t number = 1; std::getline(std::cin, line); ++number) {
    std::string_view rest(line);
    if (rest.empty() || rest[0] == '#') continue;
    if (rest.rfind("sleep ", 0) == 0) {
      unsigned ms = 0;
      const auto digits = rest.substr(6);
      if (std::from_chars(digits.data(), digits.data() + digits.size(), ms).ec != std::errc()) {
        print({{"refusal", "sleep takes milliseconds"}});
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      }
      continue;
    }
    const bool detached = rest[0] == '&';
    if (detached)
      rest.remove_prefix(rest.find_first_not_of("& ") == std::string_view::npos ? rest.size()
                                                                                : rest.find_first_not_of("& "));
    const auto space = rest.find(' ');
    const std::string name(rest.substr(0, space));
    const auto call = desktop::read_command_call(
        as_message(name, space == std::string_view::npos ? std::string_view() : rest.substr(space + 1)));
    auto run = [&app, &print, call, detached, number]() {
      nlohmann::ordered_json answer;
      if (!call) {
        answer["refusal"] = call.error();
      } else {
        answer = app.call(call->command, call->args);
      }
      if (detached) answer["line"] = number;
      print(answer);
    };
    if (detached) {
      running.emplace_back(run);
    } else {
      run();
    }
  }
  for (auto& t : running) t.join();
  std::_Exit(0);
}
