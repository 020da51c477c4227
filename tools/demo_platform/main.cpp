// The demo platform: the platform double with a sample restaurant, its staff and a desk's worth
// of orders, on the loopback interface, for running the desk client by hand. It serves until
// interrupted (SIGINT or SIGTERM).
//
//   tavrena-demo-platform [--port N] [--quiet]
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>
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

// A living desk beside the server: a new order every 30 to 60 seconds (the first one soon after
// start), and orders the restaurant has finished move on the way couriers and customers would
// move them. Every change sends the "refresh" frame on the live-events stream.
class Extras {
 public:
  void start(PlatformDouble& platform) {
    thread_ = std::thread([this, &platform] { run(platform); });
  }
  void stop() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  using Clock = tavrena::testing::Clock;

  void run(PlatformDouble& platform) {
    demo::OrderFactory factory(1041, static_cast<std::uint32_t>(std::time(nullptr)));
    std::mt19937 random(static_cast<std::uint32_t>(std::time(nullptr)));
    std::uniform_int_distribution<int> gap(30, 60);
    auto next_order = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
      {
        std::unique_lock lock(mu_);
        if (cv_.wait_for(lock, std::chrono::seconds(5), [this] { return stopping_; })) return;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= next_order) {
        auto order = factory.pending_order(Clock::now());
        std::printf("new order %s\n", order.value("orderNumber", std::string("?")).c_str());
        std::fflush(stdout);
        platform.add_order(std::move(order));
        next_order = now + std::chrono::seconds(gap(random));
      }
      move_orders_along(platform);
    }
  }

  // A ready delivery order is picked up after a while and delivered a little later.
  static void move_orders_along(PlatformDouble& platform) {
    const auto now = Clock::now();
    for (const auto& order : platform.orders()) {
      const std::string status = order.value("status", "");
      const auto updated = tavrena::testing::parse_rfc3339(order.value("updatedAt", ""));
      if (!updated || now - *updated < std::chrono::seconds(45)) continue;
      std::string next;
      if (status == "READY_FOR_PICKUP" && order.value("deliveryType", "") == "DELIVERY") next = "PICKED_UP";
      if (status == "PICKED_UP") next = "COURIER_GOING_TO_CUSTOMER";
      if (status == "COURIER_GOING_TO_CUSTOMER") next = "DELIVERED";
      if (next.empty()) continue;
      const std::string at = tavrena::testing::rfc3339(now);
      platform.update_order(order.value("id", ""), [&](tavrena::testing::Json& o) {
        o["status"] = next;
        o["updatedAt"] = at;
        if (next == "PICKED_UP") o["pickedUpAt"] = at;
        if (next == "DELIVERED") o["deliveredAt"] = at;
      });
    }
  }

  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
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
