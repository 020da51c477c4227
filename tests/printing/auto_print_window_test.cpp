// Automatic kitchen tickets for real: the program's own interface in a real window (Xvfb),
// signed in to the platform double's sample restaurant with the kitchen printer of the private
// print server chosen and the automatic kitchen ticket on. An order taken on at another device
// while the desk is open prints once; one taken on while nobody was signed in at the desk is not
// printed when someone signs in again (the printing tab says so in as many words), and the next
// order taken on elsewhere prints as usual. What reached the queue is read from the print
// server's finished jobs and its output with poppler's pdftotext.
// Runs under Xvfb beside with_cupsd.sh's print server.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "base/clock.hpp"
#include "base/files.hpp"
#include "demo_data.hpp"
#include "desk_window.hpp"
#include "event_routes.hpp"
#include "order_routes.hpp"
#include "desktop/gtk/gtk_shell.hpp"
#include "platform_double.hpp"
#include "temp_dir.hpp"
#include "window_checks.hpp"

namespace fs = std::filesystem;
using namespace tavrena;
using namespace tavrena::testing;
using namespace tavrena::testing::window_checks;
using namespace tavrena::testing::desk_window;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPrinter = "Kitchen";
constexpr auto kPaperWait = 90s;

// How many jobs the kitchen queue has finished.
int jobs_done() {
  const std::string out = shell_out(std::string("lpstat -W completed -o ") + kPrinter + " 2>/dev/null");
  int lines = 0;
  for (std::size_t at = 0; at < out.size(); ++at) lines += out[at] == '\n' ? 1 : 0;
  return lines;
}

// Waits for the kitchen queue's `jobs`-th finished job, as the kitchen waits for the paper, and
// answers the text of what it printed (empty when it did not come).
std::string wait_ticket(int jobs) {
  const fs::path out = fs::path(std::getenv("TAVRENA_CUPS_OUT")) / (std::string(kPrinter) + ".pdf");
  const auto until = std::chrono::steady_clock::now() + kPaperWait;
  while (std::chrono::steady_clock::now() < until && (jobs_done() < jobs || !fs::exists(out))) {
    std::this_thread::sleep_for(200ms);
  }
  const int done = jobs_done();
  check(done == jobs, "the kitchen queue has finished " + std::to_string(jobs) + " job(s)",
        std::to_string(done) + " finished");
  if (done < jobs) return "";
  std::string text = shell_out("pdftotext -layout '" + out.string() + "' - 2>/dev/null");
  for (char& c : text) c = (c == '\n' || c == '\f') ? ' ' : c;
  return text;
}

// The sample restaurant's order with this number.
std::string order_numbered(PlatformDouble& platform, const std::string& number) {
  for (const auto& order : platform.orders().all()) {
    if (order.value("orderNumber", "") == number) return order["id"].get<std::string>();
  }
  check(false, "the sample restaurant has order " + number);
  return "";
}

// Someone at another device (the phone panel) takes the order on.
void taken_on_elsewhere(PlatformDouble& platform, const std::string& id) {
  const std::string now = clock::format_rfc3339(clock::now());
  const bool found = platform.orders().update(id, [&](Json& order) {
    order["status"] = "CONFIRMED";
    order["confirmedAt"] = now;
  });
  check(found, "order " + id + " is taken on at another device");
}

std::string ledger(const fs::path& config) { return files::read_file(config / "printed.json").value_or(""); }

bool signed_in_desk(GtkShell& shell) {
  return reload(shell) && wait_page(shell, by_id("order-row"), "the desk with its orders");
}

// A picture of the last ticket the kitchen queue printed, beside the screenshots.
void picture_ticket(const fs::path& shots, const std::string& name) {
  std::error_code ec;
  fs::create_directories(shots, ec);
  const fs::path pdf = fs::path(std::getenv("TAVRENA_CUPS_OUT")) / (std::string(kPrinter) + ".pdf");
  shell_out("pdftoppm -png -r 120 -singlefile '" + pdf.string() + "' '" + (shots / name).string() + "'");
  check(fs::exists(shots / (name + ".png")), "a picture of the ticket", (shots / (name + ".png")).string());
}

int drive(Desk& desk, PlatformDouble& platform, const fs::path& config, const fs::path& shots) {
  GtkShell& shell = desk.shell();
  std::printf("the kitchen printer prints the kitchen ticket by itself:\n");
  auto signed_in = desk.call("login", {{"login", demo::kManagerLogin}, {"password", demo::kPassword}});
  check(signed_in.contains("answer"), "the manager is signed in", signed_in.dump().substr(0, 200));
  const auto prefs = desk.call("print_set_prefs", {{"prefs",
                                                    {{"printerName", kPrinter},
                                                     {"paper", "80"},
                                                     {"autoPrint", true},
                                                     {"autoKitchen", true},
                                                     {"autoReceipt", false}}}});
  check(prefs.contains("answer"), "automatic printing is on", prefs.dump().substr(0, 200));
  if (!signed_in_desk(shell)) return 1;

  std::printf("an order taken on at another device while the desk is open prints once:\n");
  const std::string first = order_numbered(platform, "1040");
  taken_on_elsewhere(platform, first);
  platform.events().push_refresh("order");
  const std::string text = wait_ticket(1);
  check(text.find("OSHXONA") != std::string::npos, "it is the kitchen ticket", text.substr(0, 200));
  check(text.find("#1040") != std::string::npos, "of order #1040", text.substr(0, 200));
  picture_ticket(shots, "auto-print-taken-on-elsewhere");

  std::printf("an order taken on while nobody is signed in at the desk is not printed on return:\n");
  auto signed_out = desk.call("logout");
  check(signed_out.contains("answer"), "the manager signs out", signed_out.dump().substr(0, 200));
  if (!reload(shell) || !wait_page(shell, by_id("login-submit"), "the login form")) return 1;
  const std::string away = order_numbered(platform, "1039");
  taken_on_elsewhere(platform, away);
  signed_in = desk.call("login", {{"login", demo::kStaffLogin}, {"password", demo::kPassword}});
  check(signed_in.contains("answer"), "the cashier signs in", signed_in.dump().substr(0, 200));
  if (!signed_in_desk(shell)) return 1;

  // The next order comes and is taken on elsewhere: its ticket goes through the page's one print
  // queue after anything the return printed by itself, so once it is on paper, all of that is.
  demo::OrderFactory factory(1090);
  const Json next = factory.pending_order(clock::now());
  const std::string next_id = next["id"].get<std::string>();
  platform.orders().add(next);
  if (!wait_page(shell, "document.querySelector('[data-testid=\"incoming-popup\"][data-order-id=\"" + next_id + "\"]')",
                 "the next order waiting")) {
    return 1;
  }
  taken_on_elsewhere(platform, next_id);
  platform.events().push_refresh("order");
  const std::string next_text = wait_ticket(2);
  check(next_text.find("#1090") != std::string::npos, "the second ticket is the next order's",
        next_text.substr(0, 200));
  const std::string printed = ledger(config);
  check(printed.find("\"" + first + ":kitchen\"") != std::string::npos &&
            printed.find("\"" + next_id + ":kitchen\"") != std::string::npos &&
            printed.find("\"" + away + ":kitchen\"") == std::string::npos,
        "the ledger counts the two printed tickets and not the order taken on while away", printed);

  std::printf("the printing tab says which orders print by themselves:\n");
  if (!click(shell, "nav-settings") || !click(shell, "settings-tabs-printing")) return 1;
  wait_page(shell,
            by_id("print-auto-hint") + "?.textContent.includes(\"Dastur yopiq yoki hech kim kirmagan paytda qabul " +
                "qilingan buyurtma o'zi chop etilmaydi\")",
            "the hint on orders taken on while the desk was away");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SCREENSHOTS_DIR\n", argv[0]);
    return 2;
  }
  if (std::getenv("TAVRENA_CUPS_OUT") == nullptr) {
    std::fprintf(stderr, "run beside with_cupsd.sh's print server\n");
    return 2;
  }
  static PlatformDouble platform;
  demo::seed(platform);
  platform.start();
  static TempDir work;
  const fs::path config = work.path() / "config";
  fs::create_directories(config);
  const fs::path shots = argv[1];
  WindowOptions options;
  options.origin = platform.origin();
  options.work = work.path();
  options.config_dir = config;
  const int exit_code = desk_window::run(std::move(options), [&config, &shots](Desk& desk) {
    const int code = drive(desk, platform, config, shots);
    std::printf("%s\n", code == 0 ? "all checks passed" : "some checks failed");
    return code;
  });
  std::error_code ec;
  fs::remove_all(work.path(), ec);
  // The double and the window's objects are left to the process's end.
  std::_Exit(exit_code);
}
