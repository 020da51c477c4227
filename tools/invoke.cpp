// tavrena-invoke: runs the program's commands without a window, for developers.
//
//   tavrena-invoke <base-url> [--secret-service] [--config <folder>] [--save-dir <folder>]
//
// Printers and paper come from the print server of the environment (CUPS_SERVER); with no
// window, a print to a queue that takes jobs answers "sent", and the Save dialog of a PDF
// chooses the suggested name inside --save-dir (without it, the dialog is cancelled).
//
// Reads one command per line, "name {json arguments}", from standard input and writes each
// answer and each emitted event as one JSON line on standard output:
//   {"answer":…}  {"error":…}  {"refusal":"…"}  {"event":"…","payload":…}
#include <iostream>
#include <mutex>
#include <string>

#include "app/headless.hpp"
#include "base/log.hpp"

int main(int argc, char** argv) {
  using namespace tavrena;
  if (argc < 2) {
    std::cerr << "usage: tavrena-invoke <base-url> [--secret-service] [--config <folder>] [--save-dir <folder>]\n";
    return 2;
  }
  HeadlessOptions options;
  options.base_url = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--secret-service") {
      options.sessions = make_secret_service_store();
    } else if (arg == "--config" && i + 1 < argc) {
      options.config_dir = argv[++i];
    } else if (arg == "--save-dir" && i + 1 < argc) {
      options.save_dir = argv[++i];
    } else {
      std::cerr << "unknown option: " << arg << "\n";
      return 2;
    }
  }
  // Log records go to standard error so that standard output carries only JSON lines.
  log::use_stderr();
  auto created = HeadlessApp::create(options);
  if (auto* err = std::get_if<std::string>(&created)) {
    std::cerr << *err << "\n";
    return 2;
  }
  auto& app = *std::get<std::unique_ptr<HeadlessApp>>(created);
  std::mutex out_mu;
  app.shell().set_observer([&](const EmittedEvent& e) {
    std::lock_guard lock(out_mu);
    nlohmann::ordered_json line;
    line["event"] = e.name;
    line["payload"] = e.payload;
    std::cout << line.dump() << std::endl;
  });
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto space = line.find(' ');
    const std::string name = line.substr(0, space);
    nlohmann::json args = nlohmann::json::object();
    if (space != std::string::npos) {
      args = nlohmann::json::parse(line.substr(space + 1), nullptr, false);
      if (args.is_discarded()) {
        std::lock_guard lock(out_mu);
        std::cout << nlohmann::json{{"refusal", "arguments are not JSON"}}.dump() << std::endl;
        continue;
      }
    }
    auto answer = app.call(name, std::move(args));
    std::lock_guard lock(out_mu);
    std::cout << answer.dump() << std::endl;
  }
  std::_Exit(0);
}
