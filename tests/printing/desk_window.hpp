// A real window (Xvfb in tests) showing the program's own interface against the platform double,
// or a page of the test's own, wired as the program wires itself: the window's page printer of
// WebKitGTK on the print server of the environment (the private cupsd of with_cupsd.sh), a Save
// dialog that saves into the test's folder, fakes for the rest. A driver runs on a thread of its
// own once the page has loaded and works the page as a person does, while the main thread runs
// the window's loop.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tavrena::commands {
class Parts;
}
namespace tavrena::desktop {
struct PrintDevices;
}
namespace tavrena::desktop::gtk {
class GtkShell;
}

namespace tavrena::testing::desk_window {

using desktop::gtk::GtkShell;

class Desk {
 public:
  struct Parts;
  explicit Desk(Parts& parts) : parts_(parts) {}

  GtkShell& shell();
  // One command, as the page calls it: {"answer":…}, {"error":…} or {"refusal":"…"}.
  nlohmann::ordered_json call(const std::string& name, nlohmann::json args = nlohmann::json::object());
  desktop::PrintDevices& devices();
  commands::Parts& registered();

 private:
  Parts& parts_;
};

struct WindowOptions {
  std::string origin;          // the platform's address
  std::filesystem::path work;  // where the Save dialog saves
  // Where the preference files are read and written; none: the defaults, nothing written.
  std::optional<std::filesystem::path> config_dir;
  // A page of the test's own instead of the program's interface (served without its policy).
  std::optional<std::string> page;
  // Runs on the window's thread once the program is set up, before the driver starts.
  std::function<void(Desk&)> after_setup;
};

// Starts the window and runs `driver`; the loop ends when the driver returns, and its answer is
// the exit code (2 when the window could not start). Once per process.
int run(WindowOptions options, std::function<int(Desk&)> driver);

// Runs `body` as an async function in the page and answers its value as text ("error: …" when
// it threw).
std::string run_js(GtkShell& shell, const std::string& body);
// Waits for the page to fulfil `condition` (a JS expression), as a user waits for what they see;
// a check fails when it does not.
bool wait_page(GtkShell& shell, const std::string& condition, const std::string& what,
               std::chrono::seconds within = std::chrono::seconds(60));
// The page's element with this test id, as a JS expression.
std::string by_id(const std::string& test_id);
// Clicks the element once it is there and takes clicks.
bool click(GtkShell& shell, const std::string& test_id);
// Loads the page again, as at a start with a session kept, and waits for it to be loaded.
bool reload(GtkShell& shell);

}  // namespace tavrena::testing::desk_window
