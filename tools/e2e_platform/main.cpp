// The platform double for the end-to-end tests: the sample restaurant and its staff on the
// loopback interface, with no order waiting at start and nothing happening on its own. The test
// drives it through standard input, one command a line, and reads one JSON answer a line on
// standard output ({"ok":true,...} or {"ok":false,"error":"..."}). Requests are logged on
// standard error. It ends on "quit", at the end of its input, or on SIGINT/SIGTERM.
//
//   tavrena-e2e-platform --port N
//
// Commands:
//   order [delivery|pickup]   adds a new waiting order (no stream frame) → id, orderNumber, deliveryType
//   frame [REASON]            sends the "refresh" frame (reason "order" by default) to every open stream
//   place [delivery|pickup]   order, then its frame
//   streams                   → open: the number of open live-events streams
//   wait-streams N SECONDS    waits until N streams are open → open, reached
//   drop-streams              breaks every open stream's connection
//   refuse-streams STATUS     answers every new stream request with STATUS until accept-streams
//   accept-streams            ends refuse-streams
//   revoke-sessions           every session ends; requests with them are answered 401
//   sessions                  → valid: the number of sessions still valid
//   get-order ID              → order: the record, or null
//   count METHOD PATH         → count: the requests received with that method and path
//   menu-food ID              → food: the dish record, or null
//   menu-food-named NAME…     → food: the dish of that name (the words joined by spaces), or null
//   menu-media ID             → bytes, contentType, thumbBytes: the stored photo, or media null
//   addons FOOD-ID            → editor: the dish's add-on state as the platform answers it
//   quit
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "demo_data.hpp"
#include "menu_routes.hpp"
#include "platform_double.hpp"

namespace {

using tavrena::testing::Fault;
using tavrena::testing::Json;
using tavrena::testing::PlatformDouble;
using tavrena::testing::PlatformDoubleOptions;
namespace demo = tavrena::testing::demo;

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

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

void answer(Json body) {
  body["ok"] = true;
  std::cout << body.dump() << std::endl;
}

void refuse(const std::string& why) { std::cout << Json{{"ok", false}, {"error", why}}.dump() << std::endl; }

class Desk {
 public:
  explicit Desk(PlatformDouble& platform) : platform_(platform) {}

  // A new waiting order of the kind asked for (any kind when empty).
  Json new_order(const std::string& kind) {
    for (int tries = 0; tries < 64; ++tries) {
      Json order = factory_.pending_order(tavrena::testing::Clock::now());
      const bool pickup = order.value("deliveryType", "") == "PICKUP";
      if (kind.empty() || (kind == "pickup") == pickup) {
        platform_.add_order(order);
        return Json{{"id", order.value("id", "")},
                    {"orderNumber", order.value("orderNumber", "")},
                    {"deliveryType", order.value("deliveryType", "")}};
      }
    }
    return nullptr;
  }

  void run(const std::vector<std::string>& cmd) {
    const std::string& name = cmd[0];
    auto arg = [&](std::size_t i) { return i < cmd.size() ? cmd[i] : std::string(); };
    if (name == "order" || name == "place") {
      const std::string kind = arg(1);
      if (!kind.empty() && kind != "delivery" && kind != "pickup") return refuse("kind is delivery or pickup");
      Json made = new_order(kind);
      if (made.is_null()) return refuse("no order of that kind was made");
      if (name == "place") platform_.push_refresh("order");
      made["streams"] = platform_.open_streams();
      return answer(made);
    }
    if (name == "frame") {
      platform_.push_refresh(arg(1).empty() ? "order" : arg(1));
      return answer(Json{{"streams", platform_.open_streams()}});
    }
    if (name == "streams") return answer(Json{{"open", platform_.open_streams()}});
    if (name == "wait-streams") {
      const int count = std::atoi(arg(1).c_str());
      const int seconds = std::atoi(arg(2).c_str());
      if (count < 0 || seconds <= 0) return refuse("usage: wait-streams N SECONDS");
      const bool reached =
          platform_.wait_for_streams(static_cast<std::size_t>(count), std::chrono::seconds(seconds));
      return answer(Json{{"open", platform_.open_streams()}, {"reached", reached}});
    }
    if (name == "drop-streams") {
      const auto open = platform_.open_streams();
      platform_.end_streams(false);
      return answer(Json{{"dropped", open}});
    }
    if (name == "refuse-streams") {
      const int status = std::atoi(arg(1).c_str());
      if (status < 400 || status > 599) return refuse("usage: refuse-streams STATUS (400-599)");
      platform_.script("GET", "/api/events",
                       Fault::respond(status, Json{{"error", "Vaqtincha mavjud emas."}}),
                       PlatformDouble::kUntilCleared);
      return answer(Json::object());
    }
    if (name == "accept-streams") {
      platform_.clear_script();
      return answer(Json::object());
    }
    if (name == "revoke-sessions") {
      const auto valid = platform_.session_count();
      platform_.revoke_all_sessions();
      return answer(Json{{"revoked", valid}});
    }
    if (name == "sessions") return answer(Json{{"valid", platform_.session_count()}});
    if (name == "get-order") {
      auto order = platform_.order(arg(1));
      return answer(Json{{"order", order ? *order : Json(nullptr)}});
    }
    if (name == "count") {
      if (cmd.size() != 3) return refuse("usage: count METHOD PATH");
      std::size_t n = 0;
      for (const auto& r : platform_.journal()) {
        if (r.method == cmd[1] && r.path == cmd[2]) ++n;
      }
      return answer(Json{{"count", n}});
    }
    if (name == "menu-food") {
      auto food = platform_.menu().food(arg(1));
      return answer(Json{{"food", food ? *food : Json(nullptr)}});
    }
    if (name == "menu-food-named") {
      std::string wanted;
      for (std::size_t i = 1; i < cmd.size(); ++i) wanted += (i > 1 ? " " : "") + cmd[i];
      for (const auto& food : platform_.menu().foods()) {
        if (food.value("name", "") == wanted) return answer(Json{{"food", food}});
      }
      return answer(Json{{"food", nullptr}});
    }
    if (name == "menu-media") {
      auto media = platform_.menu().media(arg(1));
      if (!media) return answer(Json{{"media", nullptr}});
      return answer(Json{{"bytes", media->bytes.size()},
                         {"contentType", media->content_type},
                         {"thumbBytes", media->thumb_bytes.size()}});
    }
    if (name == "addons") return answer(Json{{"editor", platform_.menu().addons(arg(1))}});
    refuse("unknown command '" + name + "'");
  }

 private:
  PlatformDouble& platform_;
  demo::OrderFactory factory_{1041, 20250514};
};

}  // namespace

int main(int argc, char** argv) {
  int port = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--port" && i + 1 < argc && parse_port(argv[i + 1], port)) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: tavrena-e2e-platform --port N\n");
      return 2;
    }
  }
  if (port < 0) {
    std::fprintf(stderr, "usage: tavrena-e2e-platform --port N\n");
    return 2;
  }

  // SIGINT and SIGTERM end the command loop through the self-pipe below; every thread the
  // server starts inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  PlatformDoubleOptions options;
  options.port = port;
  options.log_requests = true;
  // The test sends every stream frame itself.
  options.nudge_on_order_change = false;
  PlatformDouble platform(options);
  demo::seed(platform);
  // Nothing waits at start: the test places every new order.
  std::vector<Json> kept;
  for (auto& order : platform.orders()) {
    if (order.value("status", "") != "PENDING") kept.push_back(std::move(order));
  }
  platform.clear_orders();
  for (auto& order : kept) platform.add_order(std::move(order));

  try {
    platform.start();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavrena-e2e-platform: %s\n", error.what());
    return 1;
  }
  std::cout << Json{{"ok", true},
                    {"ready", platform.origin()},
                    {"manager", {{"login", demo::kManagerLogin}, {"password", demo::kPassword}}},
                    {"restaurant", demo::kRestaurantName}}
                   .dump()
            << std::endl;

  // A thread takes the signals and wakes the loop through a pipe.
  int wake[2];
  if (pipe(wake) != 0) return 1;
  std::thread([signals, fd = wake[1]] {
    int received = 0;
    sigwait(&signals, &received);
    const char byte = 1;
    [[maybe_unused]] auto n = write(fd, &byte, 1);
  }).detach();

  Desk desk(platform);
  std::string pending;
  bool running = true;
  while (running) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) break;
    if (fds[0].revents == 0) continue;
    char buf[4096];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<std::size_t>(n));
    for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
      const std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      const auto cmd = words(line);
      if (cmd.empty()) continue;
      if (cmd[0] == "quit") {
        answer(Json::object());
        running = false;
        break;
      }
      desk.run(cmd);
    }
  }
  platform.stop();
  return 0;
}
