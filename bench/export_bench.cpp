// tavrena-bench-export: the export of a large report, measured.
//
//   tavrena-bench-export <tavrena-invoke> [--runs N] [--mib M]
//
// Serves spreadsheets of each M MiB given (default 5 and 20) from the platform double on the
// loopback, signs in through the real commands in a child process (tavrena-invoke, the program
// without a window), and runs `report_export` N times per size (default 5), each time also
// fetching the same address with `curl -o`. Prints, per run and as medians per size:
//   program  time from the answer's first byte to the file closed, the whole command, and the
//            rise of the program's peak resident memory during the export
//   curl     time from the first byte to the file closed, the whole transfer, its own peak memory
// and how much the program's memory rise grows from the smallest to the largest size.
// The double takes a while to ready an answer this large after the request arrives; curl tells
// how long (its first byte less its request sent), and the program's first byte is the
// request's arrival at the double plus that same while.
// The aims: the program within 1.5x curl's time, and its memory flat like curl's: the rise no
// larger for the large report than for the small one (within 1 MiB), since the body goes to
// disk as it arrives.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "demo_data.hpp"
#include "platform_double.hpp"
#include "session_routes.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;
using tavrena::testing::Fault;
using tavrena::testing::PlatformDouble;

constexpr const char* kXlsx = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
constexpr const char* kExportPath = "/api/restaurant/report/export";

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "bench: %s\n", why.c_str());
  std::exit(1);
}

// The program without a window, driven line by line.
class Invoke {
 public:
  Invoke(const std::string& program, const std::string& origin, const std::vector<std::string>& env) {
    int to_child[2];
    int from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(origin.c_str()), nullptr};
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
      fail("cannot start " + program);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = ::fdopen(to_child[1], "w");
    out_ = ::fdopen(from_child[0], "r");
  }
  ~Invoke() {
    std::fclose(in_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    std::fclose(out_);
  }

  // Sends one command and answers its answer line (event lines are skipped).
  nlohmann::json call(const std::string& name, const nlohmann::json& args) {
    std::fprintf(in_, "%s %s\n", name.c_str(), args.dump().c_str());
    std::fflush(in_);
    char* line = nullptr;
    std::size_t cap = 0;
    while (::getline(&line, &cap, out_) > 0) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && !j.contains("event")) {
        std::free(line);
        return j;
      }
    }
    std::free(line);
    fail("the program ended without answering " + name);
  }

  // A field of /proc/<pid>/status in KiB ("VmHWM", "VmRSS").
  long status_kib(const std::string& field) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
  }
  // Lets the peak resident memory start again from the current one.
  void reset_peak() const { std::ofstream("/proc/" + std::to_string(pid_) + "/clear_refs") << "5"; }

 private:
  pid_t pid_ = 0;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
};

struct CurlTimes {
  double first_byte_to_closed = 0;
  double total = 0;
  double server_while = 0;  // from the request sent to the first byte
  long peak_kib = 0;        // curl's own peak resident memory
};

CurlTimes run_curl(const std::string& url, const std::string& cookie, const fs::path& out) {
  const std::vector<std::string> args = {"curl", "-s",
                                         "-o",   out.string(),
                                         "-H",   "Cookie: qorn_staff=" + cookie,
                                         "-H",   std::string("Accept: ") + kXlsx,
                                         "-w",   "%{time_pretransfer} %{time_starttransfer} %{time_total}",
                                         url};
  int from_child[2];
  if (::pipe2(from_child, O_CLOEXEC) != 0) fail("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), environ) != 0) fail("cannot start curl");
  posix_spawn_file_actions_destroy(&actions);
  ::close(from_child[1]);
  // curl's own peak, read while it runs: a child's rusage would count the memory of this
  // process, which it was spawned from.
  long peak_kib = 0;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("VmHWM:", 0) == 0) peak_kib = std::max(peak_kib, std::strtol(line.c_str() + 6, nullptr, 10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::FILE* p = ::fdopen(from_child[0], "r");
  double sent = 0;
  double start = 0;
  double total = 0;
  const bool read = std::fscanf(p, "%lf %lf %lf", &sent, &start, &total) == 3;
  std::fclose(p);
  if (!read) fail("curl gave no times");
  return {total - start, total, start - sent, peak_kib};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

}  // namespace

// One size's runs.
struct SizeFigures {
  int mib = 0;
  std::vector<double> prog_body, prog_total, curl_body, curl_total, rise_mib, curl_peak_mib, server_while;
};

// A workbook-sized body: the ZIP signature, then bytes that do not compress.
std::string workbook(int mib) {
  std::string body = "PK\x03\x04";
  body.resize(static_cast<std::size_t>(mib) << 20);
  std::mt19937_64 random(7);
  for (std::size_t i = 4; i + 8 <= body.size(); i += 8) {
    const auto r = random();
    std::memcpy(body.data() + i, &r, 8);
  }
  return body;
}

int main(int argc, char** argv) {
  if (argc < 2) fail("usage: tavrena-bench-export <tavrena-invoke> [--runs N] [--mib M]...");
  const std::string program = argv[1];
  int runs = 5;
  std::vector<int> sizes;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--runs") runs = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--mib") sizes.push_back(std::atoi(argv[i + 1]));
  }
  if (sizes.empty()) sizes = {5, 20};

  PlatformDouble platform;
  platform.start();
  tavrena::testing::demo::seed(platform);

  char tmpl[] = "/tmp/tavrena-bench-export-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) fail("mkdtemp");
  const fs::path tmp = tmpl;
  fs::create_directories(tmp / "home" / "Downloads");
  fs::create_directories(tmp / "config");
  std::vector<std::string> env = {"HOME=" + (tmp / "home").string(), "XDG_CONFIG_HOME=" + (tmp / "config").string(),
                                  "XDG_STATE_HOME=" + (tmp / "state").string(),
                                  "XDG_RUNTIME_DIR=" + (tmp / "run").string(), "PATH=/usr/bin:/bin"};

  std::printf("export of reports of");
  for (int mib : sizes) std::printf(" %d MiB", mib);
  std::printf(", %d runs each (program: %s)\n", runs, program.c_str());
  std::vector<SizeFigures> figures;
  {
    Invoke app(program, platform.origin(), env);
    auto login = app.call(
        "login", {{"login", tavrena::testing::demo::kManagerLogin}, {"password", tavrena::testing::demo::kPassword}});
    if (!login.contains("answer")) fail("sign-in failed: " + login.dump());
    const std::string cookie = platform.sessions().issue(tavrena::testing::demo::kManagerLogin);
    // The program as it stands signed in, its live desk running: what an export adds is measured
    // from here (the allocator may keep a freed body for the next one, so each run's own start
    // would hide it).
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long baseline = app.status_kib("VmRSS");

    for (int mib : sizes) {
      const std::string body = workbook(mib);
      platform.clear_script();
      platform.script("GET", kExportPath,
                      Fault::raw(200, body, kXlsx, {{"Content-Disposition", "attachment; filename=\"katta.xlsx\""}}),
                      PlatformDouble::kUntilCleared);
      SizeFigures f;
      f.mib = mib;
      for (int run = 1; run <= runs; ++run) {
        platform.clear_journal();
        app.reset_peak();
        const auto start = Clock::now();
        auto answer = app.call("report_export", {{"query", {{"preset", "today"}}}});
        const auto end = Clock::now();
        if (!answer.contains("answer")) fail("export failed: " + answer.dump());
        const long peak = app.status_kib("VmHWM");
        const auto journal = platform.journal();
        const auto request =
            std::find_if(journal.begin(), journal.end(), [](const auto& r) { return r.path == kExportPath; });
        if (request == journal.end()) fail("the double saw no export request");
        const double total = std::chrono::duration<double>(end - start).count();
        const double from_arrival = std::chrono::duration<double>(end - request->at).count();
        const auto saved = tmp / "home" / "Downloads" / answer["answer"]["fileName"].get<std::string>();
        if (fs::file_size(saved) != body.size()) fail("the saved file has the wrong size");
        fs::remove(saved);

        const auto curl = run_curl(platform.origin() + kExportPath + "?preset=today", cookie, tmp / "curl.xlsx");
        fs::remove(tmp / "curl.xlsx");
        const double from_first_byte = std::max(0.0, from_arrival - curl.server_while);

        f.prog_body.push_back(from_first_byte);
        f.prog_total.push_back(total);
        f.curl_body.push_back(curl.first_byte_to_closed);
        f.curl_total.push_back(curl.total);
        f.rise_mib.push_back(static_cast<double>(peak - baseline) / 1024.0);
        f.curl_peak_mib.push_back(static_cast<double>(curl.peak_kib) / 1024.0);
        f.server_while.push_back(curl.server_while);
        std::printf(
            "%d MiB run %d: program %.3f s from first byte (%.3f s in all), peak memory %.1f MiB above the "
            "signed-in program (%.1f MiB in all); curl -o %.3f s from first byte (%.3f s in all, peak %.1f MiB); "
            "the double readied the answer in %.3f s\n",
            mib, run, from_first_byte, total, f.rise_mib.back(), static_cast<double>(peak) / 1024.0,
            curl.first_byte_to_closed, curl.total, f.curl_peak_mib.back(), curl.server_while);
      }
      figures.push_back(std::move(f));
    }
  }
  fs::remove_all(tmp);

  for (const auto& f : figures) {
    const double ratio = median(f.curl_body) > 0 ? median(f.prog_body) / median(f.curl_body) : 0;
    const double best = *std::min_element(f.curl_body.begin(), f.curl_body.end());
    const double best_ratio = best > 0 ? *std::min_element(f.prog_body.begin(), f.prog_body.end()) / best : 0;
    const double total_ratio = median(f.curl_total) > 0 ? median(f.prog_total) / median(f.curl_total) : 0;
    std::printf("\nmedian over %d runs, %d MiB (the double readied the answer in %.3f s):\n", runs, f.mib,
                median(f.server_while));
    std::printf("  program  %.3f s from first byte to file closed (%.3f s in all)\n", median(f.prog_body),
                median(f.prog_total));
    std::printf("  curl -o  %.3f s from first byte to file closed (%.3f s in all)\n", median(f.curl_body),
                median(f.curl_total));
    std::printf("  ratio    %.2fx curl from first byte, %.2fx in the best runs, %.2fx in all (aim: at most 1.5x)\n",
                ratio, best_ratio, total_ratio);
    std::printf(
        "  memory   program's peak %.1f MiB above the signed-in program (spread %.1f-%.1f); curl -o's own "
        "peak %.1f MiB\n",
        median(f.rise_mib), *std::min_element(f.rise_mib.begin(), f.rise_mib.end()),
        *std::max_element(f.rise_mib.begin(), f.rise_mib.end()), median(f.curl_peak_mib));
  }
  std::printf(
      "\n(on a busy machine the double's while to ready the answer varies between the two fetches and\n"
      " blurs the first-byte figures; the best runs and the times in all are the steadier ones)\n");
  if (figures.size() >= 2) {
    // Flat memory: what the largest report adds over the smallest, against what its file adds.
    const auto& small = figures.front();
    const auto& large = figures.back();
    const double growth = median(large.rise_mib) - median(small.rise_mib);
    const double file_growth = large.mib - small.mib;
    const double curl_growth = median(large.curl_peak_mib) - median(small.curl_peak_mib);
    const bool flat = growth <= 1.0;
    std::printf(
        "memory growth from %d MiB to %d MiB: program %+.1f MiB, curl -o %+.1f MiB, for %+.0f MiB more file "
        "(aim: flat, at most 1 MiB more): %s\n",
        small.mib, large.mib, growth, curl_growth, file_growth, flat ? "holds" : "NOT held");
  }
  return 0;
}
