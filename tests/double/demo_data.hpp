// Sample data for the platform double: one Tashkent restaurant, its two staff accounts and a
// desk's worth of orders. Used by the demo platform and by tests that want realistic records.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "demo_menu.hpp"
#include "platform_double.hpp"

namespace tavrena::testing::demo {

inline constexpr const char* kRestaurantId = "rst_lavash_chilonzor";
inline constexpr const char* kRestaurantName = "Tavrena Lavash — Chilonzor";
inline constexpr const char* kManagerLogin = "menejer";
inline constexpr const char* kStaffLogin = "kassir";
// A platform account that belongs to no restaurant.
inline constexpr const char* kCourierLogin = "kuryer";
inline constexpr const char* kPassword = "demo1234";

// The restaurant's state record: switched on, open, taking orders.
Json restaurant_state(Clock::time_point now);

// The manager, the cashier, and a courier account (refused by the desk).
std::vector<Account> accounts();

// Orders around `now`: two waiting, some in the kitchen and on the road, finished, rejected and
// cancelled ones, and the previous day's history (more than one page of the list).
std::vector<Json> orders(Clock::time_point now);

// Makes new orders the way customers place them, numbered on from the sample orders. A live order
// generator draws from it.
class OrderFactory {
 public:
  explicit OrderFactory(int first_number = 1041, std::uint32_t seed = 20250514);
  // A new delivery or pickup order waiting for the restaurant (status PENDING), placed at `now`.
  Json pending_order(Clock::time_point now);
  int next_number() const { return number_; }

 private:
  int number_;
  std::mt19937 random_;
};

// The restaurant's dishes: five mains, three sides, two drinks, in this order.
struct MenuDish {
  const char* id;
  const char* name;
  long price;  // so'm
};
std::vector<MenuDish> menu();

// The restaurant's profile as the platform keeps it (with its Telegram chat), its delivery tariff
// with three proposals, and a journal of a few pages, oldest first.
Json restaurant_profile();
Json delivery_tariff(Clock::time_point now);
std::vector<Json> journal(Clock::time_point now);

// Puts the restaurant state, the accounts, the orders, the menu and the administration into
// the double.
void seed(PlatformDouble& platform, Clock::time_point now = Clock::now());

// What the demo platform (tavrena-platform --demo) adds to the sample restaurant: the update
// check finds no update (204, as the platform answers when the running version is the newest),
// and today's finance figures are those of the desk's own orders as they come and move on, so
// the reports and the balance agree with the dashboard.
void make_living(PlatformDouble& platform);

}  // namespace tavrena::testing::demo
