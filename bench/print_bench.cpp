// Printing benchmark: from print_begin to the job taken by the CUPS queue, for an 80 mm kitchen
// ticket of 10 items printed through the real window (WebKitGTK's print operation), against
// the floor of the same ticket printed by `lp` from a ready PDF, in the same run. Prints the
// median and the 95th percentile of each and their ratio. Run by bench/printing, which starts
// a private print server and Xvfb.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "ticket_window.hpp"

using namespace tavrena::testing;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const double at = p * static_cast<double>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(at);
  const auto hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

int runs() {
  const char* n = std::getenv("TAVRENA_BENCH_RUNS");
  return n != nullptr ? std::max(3, std::atoi(n)) : 30;
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::warn);
  std::vector<std::string> lines = {"OSHXONA", "#1042 · 14:05", "YETKAZISH"};
  const char* dishes[] = {"Osh",  "Somsa", "Lag'mon", "Manti",  "Shashlik",
                          "Choy", "Non",   "Salat",   "Kompot", "Chuchvara"};
  for (int i = 0; i < 10; ++i) lines.push_back(std::to_string(i % 3 + 1) + " × " + dishes[i]);
  const double height_mm = 150;
  const auto folder = std::filesystem::temp_directory_path() / ("tavrena-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);

  const int code = TicketWindow::run(ticket_page(height_mm, lines), folder, [&](TicketWindow& w) {
    // The same ticket as a ready PDF, for the floor.
    auto begun = w.call("print_begin", {{"orderId", "bench-pdf"}, {"kind", "kitchen"}, {"automatic", false}});
    auto saved = w.call("print_pdf_save", {{"jobId", begun["answer"]["jobId"]},
                                           {"contentHeightMm", height_mm},
                                           {"kind", "kitchen"},
                                           {"orderLabel", "bench"}});
    const std::string pdf = saved["answer"].value("path", "");
    if (pdf.empty()) {
      std::fprintf(stderr, "the ready PDF could not be made: %s\n", saved.dump().c_str());
      return 1;
    }
    std::vector<double> app, floor;
    for (int i = 0; i < runs(); ++i) {
      const auto start = Clock::now();
      auto job =
          w.call("print_begin", {{"orderId", "bench-" + std::to_string(i)}, {"kind", "kitchen"}, {"automatic", true}});
      auto ran = w.call("print_run", {{"jobId", job["answer"]["jobId"]}, {"contentHeightMm", height_mm}});
      const double took = ms_since(start);
      if (ran["answer"]["status"] != "sent") {
        std::fprintf(stderr, "print %d was not sent: %s\n", i, ran.dump().c_str());
        return 1;
      }
      app.push_back(took);
      const auto lp_start = Clock::now();
      if (std::system(("lp -d Kitchen '" + pdf + "' >/dev/null").c_str()) != 0) {
        std::fprintf(stderr, "lp failed\n");
        return 1;
      }
      floor.push_back(ms_since(lp_start));
    }
    const double app_median = percentile(app, 0.5), floor_median = percentile(floor, 0.5);
    std::printf("\nprinting an 80 mm kitchen ticket of 10 items, %zu prints each\n", app.size());
    std::printf("  %-34s median %7.1f ms   p95 %7.1f ms\n", "print_begin to the queue's job", app_median,
                percentile(app, 0.95));
    std::printf("  %-34s median %7.1f ms   p95 %7.1f ms\n", "lp of the ready PDF (the floor)", floor_median,
                percentile(floor, 0.95));
    std::printf("  ratio of the medians %.2fx (aim: under 1000 ms and within 3x of the floor: %s)\n",
                app_median / floor_median, app_median < 1000 && app_median <= 3 * floor_median ? "met" : "NOT met");
    std::fflush(stdout);
    return 0;
  });
  std::filesystem::remove_all(folder);
  return code;
}
