// The demo platform: the platform double with a sample restaurant, its staff and a desk's worth
// of orders, on the loopback interface, for running the desk client by hand. It serves until
// interrupted (SIGINT or SIGTERM).
//
//   tavrena-demo-platform [--port N] [--quiet]
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "demo_data.hpp"
#include "platform_double.hpp"

namespace {

using tavrena::testing::PlatformDouble;
using tavrena::testing::PlatformDoubleOptions;
namespace demo = tavrena::testing::demo;

constexpr int kDefaultPort = 8787;

struct Arguments {
  int port = kDefaultPort;
  bool quiet = false;
};

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: tavrena-demo-platform [--port N] [--quiet]\n"
               "  --port N   listen on 127.0.0.1:N (default %d; 0 picks a free port)\n"
               "  --quiet    do not log each request on standard error\n",
               kDefaultPort);
}

bool parse_port(std::string_view text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return false;
  port = value;
  return true;
}

// Exit code 2 and a message on a bad command line; nothing else is read.
bool parse(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      std::exit(0);
    } else if (arg == "--quiet") {
      args.quiet = true;
    } else if (arg == "--port" && i + 1 < argc) {
      if (!parse_port(argv[++i], args.port)) {
        std::fprintf(stderr, "tavrena-demo-platform: bad port '%s'\n", argv[i]);
        return false;
      }
    } else if (arg.rfind("--port=", 0) == 0) {
      if (!parse_port(arg.substr(7), args.port)) {
        std::fprintf(stderr, "tavrena-demo-platform: bad port '%s'\n", argv[i] + 7);
        return false;
      }
    } else {
      std::fprintf(stderr, "tavrena-demo-platform: unknown argument '%s'\n", argv[i]);
      usage(stderr);
      return false;
    }
  }
  return true;
}

// Things that run beside the server while the demo is up. A live order generator goes here: it
// draws new orders from a demo::OrderFactory and adds them with PlatformDouble::add_order, which
// also sends the "refresh" frame on the live-events stream.
struct Extras {
  void start(PlatformDouble& /*platform*/) {}
  void stop() {}
};

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!parse(argc, argv, args)) return 2;

  // The signals are taken by sigwait below, not by a handler; block them before any thread
  // starts so that every thread inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  PlatformDoubleOptions options;
  options.port = args.port;
  options.log_requests = !args.quiet;
  PlatformDouble platform(options);
  demo::seed(platform);

  try {
    platform.start();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavrena-demo-platform: %s\n", error.what());
    return 1;
  }

  Extras extras;
  extras.start(platform);

  std::printf("Tavrena demo platform at %s\n", platform.origin().c_str());
  std::printf("restaurant: %s (%s)\n", demo::kRestaurantName, demo::kRestaurantId);
  std::printf("manager: login %s, password %s (Dilnoza Karimova)\n", demo::kManagerLogin,
              demo::kPassword);
  std::printf("staff: login %s, password %s (Jasur Aliyev)\n", demo::kStaffLogin,
              demo::kPassword);
  std::printf("not a restaurant account: login %s, password %s\n", demo::kCourierLogin,
              demo::kPassword);
  std::printf("orders: %zu; live events at %s/api/events\n", platform.orders().size(),
              platform.origin().c_str());
  std::printf("Ctrl+C stops it.\n");
  std::fflush(stdout);

  int received = 0;
  sigwait(&signals, &received);
  std::printf("stopping (%s)\n", received == SIGINT ? "SIGINT" : "SIGTERM");
  std::fflush(stdout);

  extras.stop();
  platform.stop();
  return 0;
}
