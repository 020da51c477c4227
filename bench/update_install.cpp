// The installation of one update, timed and measured inside the process that installs it:
//
//   tavrena-bench-update-install URL SIGNATURE PUBKEY VERSION FOLDER
//
// downloads the package at URL as the program's installation does (verified against PUBKEY,
// checked for this machine and for VERSION) and puts it in place of FOLDER/Tavrena-Restaurant,
// with a handover that records instead of restarting. Prints one line
//   INSTALL ok=<0|1> seconds=<s> bytes=<package size> events=<progress events>
//           rss_before_kib=<k> peak_growth_kib=<k>
// where the growth is the peak resident size during the installation above the size before it.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "events/event_sink.hpp"
#include "desktop/process/fake_handover.hpp"
#include "updater/update_install.hpp"

namespace {

using namespace tavrena;

// Progress events go through the same JSON text a window would receive.
class CountingSink final : public EventSink {
 public:
  void emit_event(std::string_view, const nlohmann::ordered_json& payload) override {
    bytes += payload.dump().size();
    ++count;
  }
  void notify_new_orders(std::vector<NewOrderNote>) override {}
  void set_restaurant_name(std::string) override {}
  std::size_t count = 0;
  std::size_t bytes = 0;
};

long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s URL SIGNATURE PUBKEY VERSION FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path program = std::filesystem::path(argv[5]) / "Tavrena-Restaurant";
  std::ofstream(program) << "the old program";

  UpdateStore store;
  FoundUpdate found;
  found.version_text = argv[4];
  found.version = *parse_semver(argv[4]);
  found.current_version = "0.0.1";
  found.url = argv[1];
  found.signature = argv[2];
  store.put_found(found);

  UpdaterSettings settings;
  settings.allow_loopback_http = true;
  settings.pubkey = argv[3];
  settings.current_version = "0.0.1";
  CountingSink events;
  desktop::FakeHandover handover(program);
  const DeskControl desk{[] { return 0u; }, [] {}};

  const long before = status_kib("VmRSS");
  // Resets the peak resident size to the current one.
  if (const int fd = ::open("/proc/self/clear_refs", O_WRONLY); fd >= 0) {
    (void)!::write(fd, "5", 1);
    ::close(fd);
  }
  const auto started = std::chrono::steady_clock::now();
  const auto installed = install_update(store, settings, desk, events, &handover);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  const long peak = status_kib("VmHWM");
  std::printf("INSTALL ok=%d seconds=%.3f bytes=%ju events=%zu rss_before_kib=%ld peak_growth_kib=%ld\n",
              installed ? 1 : 0, took.count(), static_cast<std::uintmax_t>(std::filesystem::file_size(program)),
              events.count, before, peak - before);
  if (!installed) std::fprintf(stderr, "install failed: %s\n", installed.error().message.value_or("").c_str());
  return installed ? 0 : 1;
}
