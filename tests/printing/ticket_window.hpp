// A real window under the desktop (Xvfb in tests) showing a ticket page, wired as the program
// wires itself: the print server of the environment (the private cupsd of with_cupsd.sh), the
// page printer of WebKitGTK over the window's view, and a Save dialog that saves into a folder.
// A driver runs on a thread of its own once the page has loaded and calls commands as the
// page would, while the main thread runs the window's loop.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "desk_window.hpp"
#include "desktop/printing/print_devices.hpp"

namespace tavrena::testing {

class TicketWindow {
 public:
  // Shows `html` and runs `driver`; the loop ends when the driver returns, and its answer is
  // the program's exit code. `save_dir` receives the PDFs that are saved.
  static int run(std::string html, std::filesystem::path save_dir, std::function<int(TicketWindow&)> driver);

  // One command, as the page calls it: {"answer":…}, {"error":…} or {"refusal":"…"}.
  nlohmann::ordered_json call(const std::string& name, nlohmann::json args = nlohmann::json::object());
  desktop::PrintDevices& devices();
  // The JSON text of what `script` gives in the shown page ("null" when it fails).
  std::string page_value(const std::string& script);

  explicit TicketWindow(desk_window::Desk& desk) : desk_(desk) {}

 private:
  desk_window::Desk& desk_;
};

// A page that holds a ticket as the program's page does: a sidebar (#sidebar, 220 px wide) on
// screen, and the ticket, a block 54 mm wide (it fits both rolls) and `height_mm` high with the
// lines given, in the ticket host off screen; on paper only the ticket shows.
std::string ticket_page(double height_mm, const std::vector<std::string>& lines);

}  // namespace tavrena::testing
