// tavrena-bench-stream-latency: from a live-events frame to the "orders:new" event.
//
//   tavrena-bench-stream-latency [--orders N] [--memory-only]
//
// The program without a window (the headless app: real commands, API client, live stream and
// order watcher) signs in as the manager to the platform double on the loopback. Then N times
// (default 60) the double takes one new waiting order and sends its "refresh" frame to the open
// stream; the time runs from that moment to the program's "orders:new" event naming the order.
// Each order is accepted afterwards, so the desk never grows. Done twice: with the session in
// the Secret Service (libsecret, as the program keeps it) and with the session in memory; the
// first needs a session bus with a keyring (bench/stream_latency runs it in the tests' private
// desktop). Prints p50, p90, p99 and the largest of each, side by side (aim: p99 under 30 ms).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/headless.hpp"
#include "demo_data.hpp"
#include "event_routes.hpp"
#include "http/http_client.hpp"
#include "order_routes.hpp"
#include "desktop/secrets/session_store.hpp"
#include "platform_double.hpp"

namespace {

using namespace std::chrono_literals;
using tavrena::testing::PlatformDouble;
namespace demo = tavrena::testing::demo;
using Steady = std::chrono::steady_clock;

constexpr double kAimP99Ms = 30.0;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "bench: %s\n", why.c_str());
  std::exit(1);
}

// The moment an "orders:new" naming `want` is emitted.
class NewOrderClock {
 public:
  void expect(std::string id) {
    std::lock_guard lock(mu_);
    want_ = std::move(id);
    seen_.reset();
  }
  void on_event(const tavrena::desktop::EmittedEvent& e) {
    const auto now = Steady::now();
    if (e.name == "orders:page") {
      std::lock_guard lock(mu_);
      last_page_ = now;
      return;
    }
    if (e.name != "orders:new") return;
    std::lock_guard lock(mu_);
    for (const auto& id : e.payload["orderIds"]) {
      if (id.is_string() && id.get<std::string>() == want_ && !seen_) {
        seen_ = now;
        cv_.notify_all();
      }
    }
  }
  std::optional<Steady::time_point> wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, timeout, [&] { return seen_.has_value(); });
    return seen_;
  }
  // Waits until no order list has come for `quiet`: the refreshes set off by the last answer
  // are over and the watcher's spacing between two fetches has run out.
  void wait_quiet(std::chrono::milliseconds quiet) {
    for (;;) {
      Steady::time_point last;
      {
        std::lock_guard lock(mu_);
        last = last_page_;
      }
      const auto now = Steady::now();
      if (now - last >= quiet) return;
      std::this_thread::sleep_for(quiet - (now - last));
    }
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::string want_;
  std::optional<Steady::time_point> seen_;
  Steady::time_point last_page_{};
};

std::vector<double> run(const char* label, std::shared_ptr<tavrena::SessionStore> store, int orders) {
  tavrena::testing::PlatformDoubleOptions options;
  PlatformDouble platform(options);
  platform.start();
  demo::seed(platform);
  auto created =
      tavrena::HeadlessApp::create({.base_url = platform.origin(), .services = {.sessions = std::move(store)}});
  if (auto* err = std::get_if<std::string>(&created)) fail(*err);
  auto app = std::move(std::get<std::unique_ptr<tavrena::HeadlessApp>>(created));
  NewOrderClock clock;
  app->shell().set_observer([&](const tavrena::desktop::EmittedEvent& e) { clock.on_event(e); });

  auto answer = app->call("login", {{"login", demo::kManagerLogin}, {"password", demo::kPassword}});
  if (!answer.contains("answer")) fail(std::string(label) + ": sign-in failed: " + answer.dump());
  if (!platform.events().wait_for_streams(1, 10s)) fail(std::string(label) + ": no live-events stream opened");
  if (!app->shell().wait_for("orders:page", 10s)) fail(std::string(label) + ": no first order list");
  std::this_thread::sleep_for(1s);  // the start-up's own refreshes are over

  demo::OrderFactory factory(5001);
  std::vector<double> ms;
  for (int i = 0; i < orders; ++i) {
    auto order = factory.pending_order(tavrena::testing::Clock::now());
    const std::string id = order["id"];
    clock.expect(id);
    const auto sent = Steady::now();
    platform.orders().add(order);  // the double sends its "refresh" frame
    const auto seen = clock.wait(10s);
    if (!seen) fail(std::string(label) + ": no orders:new for order " + id);
    ms.push_back(std::chrono::duration<double, std::milli>(*seen - sent).count());
    app->call("accept_order", {{"orderId", id}});
    // The next order comes to a quiet desk: after the refreshes the answer caused, and more
    // than the watcher's 150 ms spacing after the last of them (an order that comes sooner
    // waits out that spacing, which this figure is not about). The first of those refreshes
    // begins within the pause, before the quiet is looked for.
    std::this_thread::sleep_for(200ms);
    clock.wait_quiet(400ms);
  }
  app->call("logout");
  app.reset();
  platform.stop();
  std::sort(ms.begin(), ms.end());
  return ms;
}

double pct(const std::vector<double>& sorted, double p) {
  const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  int orders = 60;
  bool memory_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--orders" && i + 1 < argc) {
      orders = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--memory-only") {
      memory_only = true;
    } else {
      std::fprintf(stderr, "usage: tavrena-bench-stream-latency [--orders N] [--memory-only]\n");
      return 2;
    }
  }
  tavrena::http::global_init();

  struct Row {
    const char* label;
    std::vector<double> ms;
  };
  std::vector<Row> rows;
  if (!memory_only) {
    std::printf("bench: %d orders with the session in the Secret Service\n", orders);
    std::fflush(stdout);
    rows.push_back({"Secret Service", run("Secret Service", tavrena::make_secret_service_store(), orders)});
  }
  std::printf("bench: %d orders with the session in memory\n", orders);
  std::fflush(stdout);
  rows.push_back({"in memory", run("in memory", std::make_shared<tavrena::MemorySessionStore>(), orders)});

  std::printf("\nStream frame to \"orders:new\", ms (%d orders each)\n", orders);
  std::printf("%-16s%10s%10s%10s%10s\n", "session store", "p50", "p90", "p99", "max");
  for (const auto& row : rows) {
    std::printf("%-16s%10.1f%10.1f%10.1f%10.1f\n", row.label, pct(row.ms, 0.50), pct(row.ms, 0.90), pct(row.ms, 0.99),
                row.ms.back());
  }
  const double worst = pct(rows.front().ms, 0.99);
  std::printf("aim: p99 under %.0f ms; %s p99 %.1f ms\n", kAimP99Ms, rows.front().label, worst);
  return 0;
}
