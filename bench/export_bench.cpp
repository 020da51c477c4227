// tavrena-bench-export: the export of a large report, measured.
//
//   tavrena-bench-export <tavrena-invoke> [--runs N] [--mib M]
//
// Serves a spreadsheet of M MiB (default 20) from the platform double on the loopback, signs
// in through the real commands in a child process (tavrena-invoke, the program without a
// window), and runs `report_export` N times (default 5), each time also fetching the same
// address with `curl -o`. Prints, per run and as medians:
//   program  time from the answer's first byte to the file closed, the whole command, and the
//            rise of the program's peak resident memory during the export
//   curl     time from the first byte to the file closed, and the whole transfer
// The double takes a while to ready an answer this large after the request arrives; curl tells
// how long (its first byte less its request sent), and the program's first byte is the
// request's arrival at the double plus that same while.
// The aim: the program within 1.5x curl's time, its memory rising by about the file's size and
// never past the 25 MiB cap of a report.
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
};

CurlTimes run_curl(const std::string& url, const std::string& cookie, const fs::path& out) {
  const std::string command = "curl -s -o '" + out.string() + "' -H 'Cookie: qorn_staff=" + cookie +
                              "' -H 'Accept: " + kXlsx +
                              "' -w '%{time_pretransfer} %{time_starttransfer} %{time_total}' '" + url + "'";
  std::FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) fail("curl");
  double sent = 0;
  double start = 0;
  double total = 0;
  if (std::fscanf(p, "%lf %lf %lf", &sent, &start, &total) != 3) fail("curl gave no times");
  ::pclose(p);
  return {total - start, total, start - sent};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) fail("usage: tavrena-bench-export <tavrena-invoke> [--runs N] [--mib M]");
  const std::string program = argv[1];
  int runs = 5;
  int mib = 20;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--runs") runs = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--mib") mib = std::atoi(argv[i + 1]);
  }

  // A workbook-sized body: the ZIP signature, then bytes that do not compress.
  std::string body = "PK\x03\x04";
  body.resize(static_cast<std::size_t>(mib) << 20);
  std::mt19937_64 random(7);
  for (std::size_t i = 4; i + 8 <= body.size(); i += 8) {
    const auto r = random();
    std::memcpy(body.data() + i, &r, 8);
  }

  PlatformDouble platform;
  platform.start();
  tavrena::testing::demo::seed(platform);
  platform.script("GET", kExportPath,
                  Fault::raw(200, body, kXlsx, {{"Content-Disposition", "attachment; filename=\"katta.xlsx\""}}),
                  PlatformDouble::kUntilCleared);

  char tmpl[] = "/tmp/tavrena-bench-export-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) fail("mkdtemp");
  const fs::path tmp = tmpl;
  fs::create_directories(tmp / "home" / "Downloads");
  fs::create_directories(tmp / "config");
  std::vector<std::string> env = {"HOME=" + (tmp / "home").string(), "XDG_CONFIG_HOME=" + (tmp / "config").string(),
                                  "XDG_STATE_HOME=" + (tmp / "state").string(),
                                  "XDG_RUNTIME_DIR=" + (tmp / "run").string(), "PATH=/usr/bin:/bin"};

  std::printf("export of a %d MiB report, %d runs (program: %s)\n", mib, runs, program.c_str());
  std::vector<double> prog_body, prog_total, curl_body, curl_total, rise_mib, server_while;
  {
    Invoke app(program, platform.origin(), env);
    auto login = app.call(
        "login", {{"login", tavrena::testing::demo::kManagerLogin}, {"password", tavrena::testing::demo::kPassword}});
    if (!login.contains("answer")) fail("sign-in failed: " + login.dump());
    const std::string cookie = platform.issue_session(tavrena::testing::demo::kManagerLogin);
    // The program as it stands signed in, its live desk running: what an export adds is measured
    // from here (the allocator may keep a freed body for the next one, so each run's own start
    // would hide it).
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long baseline = app.status_kib("VmRSS");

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

      prog_body.push_back(from_first_byte);
      prog_total.push_back(total);
      curl_body.push_back(curl.first_byte_to_closed);
      curl_total.push_back(curl.total);
      rise_mib.push_back(static_cast<double>(peak - baseline) / 1024.0);
      server_while.push_back(curl.server_while);
      std::printf(
          "run %d: program %.3f s from first byte (%.3f s in all), peak memory %.1f MiB above the signed-in "
          "program (%.1f MiB in all); curl -o %.3f s from first byte (%.3f s in all); the double readied the "
          "answer in %.3f s\n",
          run, from_first_byte, total, rise_mib.back(), static_cast<double>(peak) / 1024.0, curl.first_byte_to_closed,
          curl.total, curl.server_while);
    }
  }
  fs::remove_all(tmp);

  const double ratio = median(curl_body) > 0 ? median(prog_body) / median(curl_body) : 0;
  const double best = *std::min_element(curl_body.begin(), curl_body.end());
  const double best_ratio = best > 0 ? *std::min_element(prog_body.begin(), prog_body.end()) / best : 0;
  const double total_ratio = median(curl_total) > 0 ? median(prog_total) / median(curl_total) : 0;
  std::printf("\nmedian over %d runs, %d MiB (the double readied the answer in %.3f s):\n", runs, mib,
              median(server_while));
  std::printf("  program  %.3f s from first byte to file closed (%.3f s in all)\n", median(prog_body),
              median(prog_total));
  std::printf("  curl -o  %.3f s from first byte to file closed (%.3f s in all)\n", median(curl_body),
              median(curl_total));
  std::printf("  ratio    %.2fx curl from first byte, %.2fx in the best runs, %.2fx in all (aim: at most 1.5x)\n",
              ratio, best_ratio, total_ratio);
  std::printf(
      "  (on a busy machine the double's while to ready the answer varies between the two fetches and\n"
      "   blurs the first-byte figures; the best runs and the times in all are the steadier ones)\n");
  std::printf(
      "  memory   peak %.1f MiB above the signed-in program during an export (file %d MiB; cap of a report 25 MiB)\n",
      median(rise_mib), mib);
  return 0;
}
