// Printing the shown ticket for real: WebKitGTK's print operation into the private cupsd's
// queues (whose output is a PDF file), the page size checked with pdfinfo, a queue that refuses
// jobs never taken for "sent", the ticket rendered to PDF for a save, and the window's page
// keeping its layout, and its clicks, while a ticket prints. Runs under Xvfb beside
// with_cupsd.sh's print server.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "base/files.hpp"
#include "base/one_shot.hpp"
#include "printing/pdf_save.hpp"
#include "temp_dir.hpp"
#include "ticket_window.hpp"
#include "window_checks.hpp"

namespace fs = std::filesystem;
using namespace tavrena;
using namespace tavrena::testing;
using namespace tavrena::testing::window_checks;
using namespace std::chrono_literals;

namespace {

// The page size pdfinfo reports, in points.
std::pair<double, double> page_size(const fs::path& pdf) {
  // Error output is discarded, so a missing or half-written file simply yields no "Page size:"
  // text and the result stays 0 x 0. `wait_output` relies on that.
  const std::string info = shell_out("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  const auto at = info.find("Page size:");
  double w = 0, h = 0;
  if (at != std::string::npos) std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h);
  return {w, h};
}

// A point is 1/72 inch, so 80 mm is about 226.8 pt. The tolerance of 0.6 pt is roughly 0.2 mm,
// enough for rounding but far too little to confuse two paper widths.
bool near_mm(double points, double mm) { return std::abs(points - mm * 72.0 / 25.4) < 0.6; }

// Waits for the queue's output file to be complete.
bool wait_output(const fs::path& file) {
  // Up to 300 tries 100 ms apart, so about 30 seconds plus the time pdfinfo takes. Existence alone
  // is not enough, since the file can appear before its content is finished; a width above zero
  // means pdfinfo could read it.
  for (int i = 0; i < 300; ++i) {
    if (fs::exists(file) && page_size(file).first > 0) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// Watches the sidebar from the page's own timers until the returned function is called: how
// many looks, its narrowest width, and how often its middle was not what a click there hits.
constexpr const char* kWatchSidebar = R"JS((() => {
  const nav = document.getElementById("sidebar");
  const seen = { looks: 0, narrowest: 1e9, missed: 0 };
  const look = () => {
    seen.narrowest = Math.min(seen.narrowest, nav.getBoundingClientRect().width);
    if (document.elementFromPoint(110, 200) !== nav) seen.missed += 1;
    seen.looks += 1;
  };
  const timer = setInterval(look, 1);
  window.stopWatching = () => { clearInterval(timer); look(); return seen; };
  return true;
})())JS";

// Runs `work` while the page watches its sidebar, and checks that a click on it never missed.
template <class Work>
void sidebar_holds_while(TicketWindow& w, const std::string& what, Work work) {
  // The watcher has to be installed before the work starts, and `work` must return only when the
  // printing is over, or the looks would miss part of it.
  w.page_value(kWatchSidebar);
  work();
  // Parsing without exceptions turns a bad answer into a value that is not an object, which fails
  // the check instead of ending the program.
  const auto seen = nlohmann::json::parse(w.page_value("window.stopWatching()"), nullptr, false);
  // Stopping takes one last look itself, so more than one look proves that the page's timer ran
  // during the work. The defaults are chosen to fail: an absent `missed` reads as -1, not 0.
  const bool held = seen.is_object() && seen.value("looks", 0) > 1 && seen.value("narrowest", 0.0) == 220.0 &&
                    seen.value("missed", -1) == 0;
  check(held, "the sidebar keeps its width and takes clicks while " + what, seen.dump());
}

std::string size_text(std::pair<double, double> s) {
  return std::to_string(s.first) + " x " + std::to_string(s.second) + " pt";
}

// The steps depend on their order: the first automatic print of ord-1042 is what makes the second
// one a duplicate and the later manual one a reprint.
int drive(TicketWindow& w, const fs::path& out, const fs::path& saves) {
  std::printf("printing the shown page on the private print server:\n");
  const auto kitchen = out / "Kitchen.pdf";
  // Removes any output of an earlier run, which `wait_output` would otherwise accept at once.
  fs::remove(kitchen);
  auto begun = w.call("print_begin", {{"orderId", "ord-1042"}, {"kind", "kitchen"}, {"automatic", true}});
  // An answer without a job id gives an empty string, so the trouble surfaces in the checks that
  // follow.
  const std::string job = begun["answer"].value("jobId", "");
  nlohmann::ordered_json ran;
  sidebar_holds_while(w, "a kitchen ticket prints by itself", [&] {
    ran = w.call("print_run", {{"jobId", job}, {"contentHeightMm", 120}});
  });
  // The whole answer is compared as text. The ordered JSON type keeps the fields in sequence, so a
  // changed order or an extra field fails too.
  check(ran.dump() == R"({"answer":{"status":"sent","printer":"Kitchen","printerState":null}})",
        "an automatic kitchen ticket on the default queue is sent", ran.dump());
  check(wait_output(kitchen), "the queue wrote the ticket");
  auto size = page_size(kitchen);
  // The content is 120 mm high and 8 mm is added, giving 128 mm, about 362.8 pt.
  check(near_mm(size.first, 80) && near_mm(size.second, 128), "the page is 80 mm wide and the ticket's height + 8 mm",
        size_text(size));
  const std::string text = shell_out("pdftotext '" + kitchen.string() + "' - 2>/dev/null");
  check(text.find("OSHXONA") != std::string::npos && text.find("Osh x2") != std::string::npos,
        "the printed page is the ticket", text.substr(0, 80));
  auto again = w.call("print_begin", {{"orderId", "ord-1042"}, {"kind", "kitchen"}, {"automatic", true}});
  check(again["answer"]["reason"] == "alreadyPrinted", "an automatic print of it again is skipped", again.dump());

  std::printf("a 58 mm roll:\n");
  w.call("print_set_prefs", {{"prefs", {{"printerName", "Bar58"}, {"paper", "58"}}}});
  const auto bar = out / "Bar58.pdf";
  fs::remove(bar);
  // A different order and kind, printed manually, so the record of the kitchen ticket above cannot
  // cause a skip.
  begun = w.call("print_begin", {{"orderId", "ord-1043"}, {"kind", "receipt"}, {"automatic", false}});
  ran = w.call("print_run", {{"jobId", begun["answer"].value("jobId", "")}, {"contentHeightMm", 120}});
  check(ran["answer"]["status"] == "sent", "the receipt is sent to Bar58", ran.dump());
  check(wait_output(bar), "Bar58 wrote the receipt");
  size = page_size(bar);
  check(near_mm(size.first, 58) && near_mm(size.second, 128), "the page is 58 x 128 mm", size_text(size));

  std::printf("what the print server refuses is never sent:\n");
  auto [done, outcome] = OneShot<desktop::PagePrint>::make();
  // Goes straight to the page printer without opening a job, so the outcome seen is the printer's
  // own. The sender is moved in, and the result comes back through `outcome`.
  w.devices().pages->print_page("Rejecting", {80, 100, 2}, std::move(done));
  auto refused = outcome.wait_for(60s);
  // An empty optional never equals `Failed`, so a print that gives no outcome within 60 seconds
  // fails the check as well.
  check(refused == desktop::PagePrint::Failed, "a queue that refuses jobs fails the print",
        refused ? std::to_string(static_cast<int>(*refused)) : "no outcome");
  // A channel carries one value only, so the second print needs a pair of its own.
  auto [done2, outcome2] = OneShot<desktop::PagePrint>::make();
  w.devices().pages->print_page("Nowhere", {80, 100, 2}, std::move(done2));
  auto missing = outcome2.wait_for(60s);
  check(missing == desktop::PagePrint::PrinterUnavailable, "a queue that is not there is unavailable",
        missing ? std::to_string(static_cast<int>(*missing)) : "no outcome");

  std::printf("saving the ticket as PDF:\n");
  // The roll section above chose 58 mm paper, and the 80 mm page checked below depends on changing
  // it back.
  w.call("print_set_prefs", {{"prefs", {{"paper", "80"}}}});
  begun = w.call("print_begin", {{"orderId", "ord-1042"}, {"kind", "kitchen"}, {"automatic", false}});
  check(begun["answer"]["reprint"] == true, "a manual print of a printed ticket is a reprint", begun.dump());
  nlohmann::ordered_json saved;
  sidebar_holds_while(w, "the ticket is saved as PDF", [&] {
    saved = w.call("print_pdf_save", {{"jobId", begun["answer"].value("jobId", "")},
                                      {"contentHeightMm", 120},
                                      {"kind", "kitchen"},
                                      {"orderLabel", "TV-1042"}});
  });
  const std::string path = saved["answer"].value("path", "");
  check(saved["answer"]["outcome"] == "saved" && fs::path(path).parent_path() == saves, "the PDF is saved",
        saved.dump());
  // A failed save has already been recorded by the check above, so the file checks are skipped
  // when there is no path to read.
  if (!path.empty()) {
    const auto bytes = files::read_file(path).value_or("");
    // The size in the answer must equal the bytes on disk, which catches a file cut short after it
    // was reported.
    check(is_complete_pdf(bytes) && saved["answer"]["bytes"] == bytes.size(), "the file is the whole PDF");
    size = page_size(path);
    check(near_mm(size.first, 80) && near_mm(size.second, 128), "the PDF page is 80 x 128 mm", size_text(size));
  }
  std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
  // `failures` is the tally shared by all the checks, so one failure anywhere above makes the exit
  // code 1.
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main() {
  const char* out = std::getenv("TAVRENA_CUPS_OUT");
  if (out == nullptr) {
    std::fprintf(stderr, "needs the private print server of with_cupsd.sh\n");
    // Exit code 2 keeps a missing print server apart from failed checks, which give 1.
    return 2;
  }
  // Declared before the window runs so that the folder outlives it; the PDF is saved there and
  // read back inside `drive`.
  TempDir saves;
  // The page is built 120 mm high to agree with the `contentHeightMm` that `drive` sends, and two
  // of its lines are the words searched for in the printed PDF.
  return TicketWindow::run(ticket_page(120, {"OSHXONA", "#1042", "Osh x2", "Somsa x3"}), saves.path(),
                           [&](TicketWindow& w) { return drive(w, out, saves.path()); });
}
