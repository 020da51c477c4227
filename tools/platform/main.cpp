// The platform program: the platform double with the sample restaurant on the loopback
// interface, in one of two modes.
//
//   tavrena-platform --demo [--port N] [--quiet]
//       For trying the desk client by hand (scripts/run): a desk's worth of orders and a new
//       one every 30 to 60 seconds (demo_mode.hpp). Prints the logins; serves until SIGINT or
//       SIGTERM.
//   tavrena-platform --steered [--port N] [--quiet] [--orders-page N]
//       For the end-to-end walk: nothing waits and nothing happens on its own; the test drives
//       it through standard input (steered_mode.hpp).
//
// --port N listens on 127.0.0.1:N (default 8787; 0 picks a free port). Each request is logged on
// standard error unless --quiet. --orders-page N is how many orders a page of the order list
// holds (default 20; the scale bench reads 1,000 open orders in pages of 100). A bad command
// line ends with exit code 2.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "demo_data.hpp"
#include "demo_mode.hpp"
#include "platform_double.hpp"
#include "steered_mode.hpp"
#include "stop_signal.hpp"

namespace {

using tavrena::testing::PlatformDouble;
using tavrena::testing::PlatformDoubleOptions;
namespace program = tavrena::platform_program;

constexpr int kDefaultPort = 8787;

enum class Mode { None, Demo, Steered };

struct Arguments {
  Mode mode = Mode::None;
  int port = kDefaultPort;
  bool quiet = false;
  int orders_page = 20;
};

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: tavrena-platform --demo|--steered [--port N] [--quiet] [--orders-page N]\n"
               "  --demo      the sample restaurant with a new order every 30-60 s, until Ctrl+C\n"
               "  --steered   nothing happens on its own; commands on standard input (for tests)\n"
               "  --port N    listen on 127.0.0.1:N (default %d; 0 picks a free port)\n"
               "  --quiet     do not log each request on standard error\n"
               "  --orders-page N  orders in a page of the order list (1-100, default 20)\n",
               kDefaultPort);
}

// A decimal number of at most 65535.
bool parse_number(std::string_view text, int& number) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return false;
  number = value;
  return true;
}

bool parse(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view port;
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      std::printf("\nthe commands of --steered, one a line on standard input:\n%s", program::steered_usage().c_str());
      std::exit(0);
    } else if (arg == "--demo" || arg == "--steered") {
      const Mode mode = arg == "--demo" ? Mode::Demo : Mode::Steered;
      if (args.mode != Mode::None && args.mode != mode) {
        std::fprintf(stderr, "tavrena-platform: --demo and --steered exclude each other\n");
        return false;
      }
      args.mode = mode;
      continue;
    } else if (arg == "--quiet") {
      args.quiet = true;
      continue;
    } else if (arg == "--orders-page" && i + 1 < argc) {
      int size = 0;
      if (!parse_number(argv[++i], size) || size < 1 || size > 100) {
        std::fprintf(stderr, "tavrena-platform: bad page size '%s'\n", argv[i]);
        return false;
      }
      args.orders_page = size;
      continue;
    } else if (arg == "--port" && i + 1 < argc) {
      port = argv[++i];
    } else if (arg.rfind("--port=", 0) == 0) {
      port = arg.substr(7);
    } else {
      std::fprintf(stderr, "tavrena-platform: unknown argument '%s'\n", argv[i]);
      usage(stderr);
      return false;
    }
    if (!parse_number(port, args.port)) {
      std::fprintf(stderr, "tavrena-platform: bad port '%.*s'\n", static_cast<int>(port.size()), port.data());
      return false;
    }
  }
  if (args.mode == Mode::None) {
    std::fprintf(stderr, "tavrena-platform: say --demo or --steered\n");
    usage(stderr);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!parse(argc, argv, args)) return 2;

  // Before the server starts its threads, so that they all leave the signals to this one.
  program::StopSignal stop;
  std::signal(SIGPIPE, SIG_IGN);

  PlatformDoubleOptions options;
  options.port = args.port;
  options.log_requests = !args.quiet;
  options.orders_page_size = static_cast<std::size_t>(args.orders_page);
  // Steered, the test sends every stream frame itself.
  options.nudge_on_order_change = args.mode == Mode::Demo;
  PlatformDouble platform(options);
  tavrena::testing::demo::seed(platform);
  if (args.mode == Mode::Steered) program::clear_waiting_orders(platform);
  if (args.mode == Mode::Demo) tavrena::testing::demo::make_living(platform);

  try {
    platform.start();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavrena-platform: %s\n", error.what());
    return 1;
  }

  if (args.mode == Mode::Demo) {
    program::run_demo(platform, stop);
  } else {
    program::run_steered(platform, stop);
  }
  platform.stop();
  return 0;
}
