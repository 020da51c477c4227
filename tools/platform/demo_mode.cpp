#include "demo_mode.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "couriers.hpp"
#include "demo_data.hpp"
#include "order_routes.hpp"
#include "session_routes.hpp"

namespace tavrena::platform_program {

namespace {

using testing::Clock;
using testing::PlatformDouble;
namespace demo = testing::demo;

// A ready delivery order is picked up after a while and delivered a little later.
void move_orders_along(PlatformDouble& platform) {
  const auto now = Clock::now();
  for (const auto& order : platform.orders().all()) {
    const auto updated = testing::parse_rfc3339(order.value("updatedAt", ""));
    if (!updated || now - *updated < std::chrono::seconds(45) || courier_next(order).empty()) continue;
    move_courier_on(platform, order.value("id", ""));
  }
}

// The kitchen's tablet, another of the restaurant's devices, moves a pickup order on once it has
// cooked a while (confirmed, then cooking, then ready): the desk sees it move under its hands.
constexpr auto kKitchenStep = std::chrono::minutes(3);

void kitchen_moves_orders_along(PlatformDouble& platform) {
  const auto now = Clock::now();
  for (const auto& order : platform.orders().all()) {
    const std::string status = order.value("status", "");
    if (order.value("deliveryType", "") != "PICKUP" || (status != "CONFIRMED" && status != "PREPARING")) continue;
    const auto updated = testing::parse_rfc3339(order.value("updatedAt", ""));
    if (!updated || now - *updated < kKitchenStep) continue;
    const std::string next = status == "CONFIRMED" ? "PREPARING" : "READY_FOR_PICKUP";
    if (platform.orders().move_elsewhere(order.value("id", ""), next, "Oshxona plansheti")) {
      std::printf("order %s: the kitchen's tablet moved it to %s\n",
                  order.value("orderNumber", std::string("?")).c_str(), next.c_str());
      std::fflush(stdout);
    }
  }
}

// A customer who has waited this long for the restaurant's answer gives up and cancels.
constexpr auto kCustomerPatience = std::chrono::minutes(8);

void customers_give_up(PlatformDouble& platform) {
  const auto now = Clock::now();
  for (const auto& order : platform.orders().all()) {
    if (order.value("status", "") != "PENDING") continue;
    const auto created = testing::parse_rfc3339(order.value("createdAt", ""));
    if (!created || now - *created < kCustomerPatience) continue;
    if (platform.orders().cancel_by_customer(order.value("id", ""), "Mijoz kutib qoldi, buyurtmani bekor qildi")) {
      std::printf("order %s cancelled by its customer after %lld minutes of waiting\n",
                  order.value("orderNumber", std::string("?")).c_str(),
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::minutes>(now - *created).count()));
      std::fflush(stdout);
    }
  }
}

// Now and then the platform is slow with an accept: it carries the first step out this long
// after it came, past the desk's time limit, which then tells it as not confirmed yet.
constexpr int kSlowAcceptEvery = 5;
constexpr auto kSlowAccept = std::chrono::seconds(40);

class LivingDesk {
 public:
  explicit LivingDesk(PlatformDouble& platform) : platform_(platform), thread_([this] { run(); }) {}
  ~LivingDesk() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  void run() {
    const auto seed = static_cast<std::uint32_t>(std::time(nullptr));
    demo::OrderFactory factory(1041, seed);
    std::mt19937 random(seed);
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
        const bool slow = ++made_ % kSlowAcceptEvery == 0;
        std::printf("new order %s%s\n", order.value("orderNumber", std::string("?")).c_str(),
                    slow ? " (the platform will carry its accept out 40 s late)" : "");
        std::fflush(stdout);
        if (slow) {
          platform_.script("PATCH", "/api/orders/" + order.value("id", std::string()),
                           testing::Fault::delayed(kSlowAccept).if_body_has(R"("status":"CONFIRMED")"));
        }
        platform_.orders().add(std::move(order));
        next_order = now + std::chrono::seconds(gap(random));
      }
      move_orders_along(platform_);
      kitchen_moves_orders_along(platform_);
      customers_give_up(platform_);
    }
  }

  PlatformDouble& platform_;
  int made_ = 0;  // orders made since start
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is there
};

const char* role_of(const testing::Account& account) {
  if (account.restaurant_role == "MANAGER") return "manager";
  if (account.restaurant_role == "STAFF") return "staff";
  return "not a restaurant account";
}

}  // namespace

void run_demo(PlatformDouble& platform, const StopSignal& stop) {
  std::printf("Tavrena demo platform at %s\n", platform.origin().c_str());
  std::printf("restaurant: %s (%s)\n", demo::kRestaurantName, demo::kRestaurantId);
  for (const auto& account : platform.sessions().accounts()) {
    std::printf("%s: login %s, password %s (%s)\n", role_of(account), account.login.c_str(), account.password.c_str(),
                account.full_name.c_str());
  }
  std::printf("orders: %zu; live events at %s/api/events\n", platform.orders().all().size(), platform.origin().c_str());
  std::printf("Ctrl+C stops it.\n");
  std::fflush(stdout);

  LivingDesk desk(platform);
  stop.wait();
  std::printf("stopping (%s)\n", stop.name());
  std::fflush(stdout);
}

}  // namespace tavrena::platform_program
