// The program as it ships, timed: when the page's first command reaches the native side,
// prints one line
//   FIRST_COMMAND command=<name> since_main_ms=<ms> monotonic_ns=<clock>
// and keeps running. since_main_ms counts from main's entry (CLOCK_MONOTONIC), so it leaves
// out exec and the loading of shared libraries; monotonic_ns is the raw CLOCK_MONOTONIC
// reading, from which bench/startup subtracts the moment it spawned the process.
#include <time.h>

#include <cstdio>
#include <string>

#include "app/run.hpp"

namespace {

long long monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long long g_main_ns = 0;
bool g_seen = false;

}  // namespace

int main() {
  g_main_ns = monotonic_ns();
  tavrena::set_command_observer([](const std::string& command) {
    if (g_seen) return;
    g_seen = true;
    const long long now = monotonic_ns();
    std::printf("FIRST_COMMAND command=%s since_main_ms=%.1f monotonic_ns=%lld\n", command.c_str(),
                static_cast<double>(now - g_main_ns) / 1e6, now);
    std::fflush(stdout);
  });
  tavrena::run();
}
