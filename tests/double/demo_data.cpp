/*
 * Turns small static tables and short order plans into the JSON records of a sample restaurant and
 * loads them into a PlatformDouble. A plan names its dishes, customer, courier and place by table
 * index; build_order() works out prices and payment, takes the steps behind the status from
 * path_to(), and walks them to fill the timeline and time fields. orders() and OrderFactory both
 * go through build_order(), so their orders share one shape. Times are counted from the `now`
 * passed in, so a fixed `now` gives repeatable sample records. seed() does the loading;
 * make_living() is a separate step.
 */
#include "demo_data.hpp"

#include "admin_routes.hpp"
#include "finance_routes.hpp"
#include "order_routes.hpp"
#include "restaurant_routes.hpp"
#include "session_routes.hpp"

#include <array>
#include <cstdio>
#include <optional>
#include <utility>

namespace tavrena::testing::demo {

namespace {

using std::chrono::minutes;

struct Dish {
  const char* id;
  const char* name;
  long price;
};

// Order plans refer to dishes by position, so inserting or moving a row changes what the sample
// orders contain. The ids, names and prices also stand in kDishes in demo_menu.cpp, and a change
// here needs the same change there.
constexpr std::array<Dish, 10> kMenu = {{
    {"dsh_lavash_tovuq", "Lavash tovuqli", 32000},
    {"dsh_lavash_mol", "Lavash mol go'shtli", 36000},
    {"dsh_lavash_pishloq", "Pishloqli lavash", 38000},
    {"dsh_shaurma", "Shaurma klassik", 30000},
    {"dsh_donar", "Donar kabob", 42000},
    {"dsh_xotdog", "Xot-dog", 18000},
    {"dsh_fri", "Fri kartoshkasi", 15000},
    {"dsh_salat", "Achichuk salati", 12000},
    {"dsh_kola", "Coca-Cola 0,5 l", 9000},
    {"dsh_ayron", "Ayron", 7000},
}};

struct Extra {
  const char* group;
  const char* name;
  long delta;
};

// The delta is added to the price of one portion, before the quantity is applied. An extra with
// delta 0 changes no price but is still listed among the item's modifiers.
constexpr std::array<Extra, 4> kExtras = {{
    {"Qo'shimchalar", "Pishloq", 5000},
    {"Qo'shimchalar", "Jalapeno", 3000},
    {"Sous", "Achchiq sous", 0},
    {"Non", "Qalin lavash", 2000},
}};

struct Person {
  const char* name;
  const char* phone;
};

constexpr std::array<Person, 8> kCustomers = {{
    {"Aziz Rahimov", "+998 97 111 22 33"},
    {"Malika Yusupova", "+998 99 444 55 66"},
    {"Sardor Qodirov", "+998 90 777 88 99"},
    {"Nodira Ismoilova", "+998 93 210 43 65"},
    {"Otabek Nazarov", "+998 94 505 60 70"},
    {"Gulnora Xolmatova", "+998 91 333 21 12"},
    {"Rustam Ergashev", "+998 88 120 30 40"},
    {"Shahnoza Tursunova", "+998 95 600 70 80"},
}};

struct Courier {
  const char* id;
  const char* name;
  const char* phone;
  const char* transport;
};

// The first courier has the name and phone of the courier account in accounts(), but the ids
// differ: orders carry the `cur_` id and the account has a `usr_` one.
constexpr std::array<Courier, 3> kCouriers = {{
    {"cur_bekzod", "Bekzod Tursunov", "+998 93 555 12 34", "BICYCLE"},
    {"cur_sherzod", "Sherzod Abdullayev", "+998 90 432 10 98", "CAR"},
    {"cur_javlon", "Javlon Mirzayev", "+998 97 876 54 32", "MOTORBIKE"},
}};

// `apartment`, `entrance`, `floor` and `comment` may be nullptr and become JSON null. `street` and
// `house` must be set, because build_order() joins them into the address line unchecked.
struct Place {
  const char* mahalla;
  const char* street;
  const char* house;
  const char* apartment;
  const char* entrance;
  const char* floor;
  const char* comment;
};

constexpr std::array<Place, 4> kPlaces = {{
    {"Novza", "Bunyodkor shoh ko'chasi", "14", "27", "2", "4", "Domofon ishlamaydi, qo'ng'iroq qiling."},
    {"Qatortol", "Qatortol ko'chasi", "60", "12", "1", "3", nullptr},
    {"Chilonzor-9", "Muqimiy ko'chasi", "7A", "45", "3", "8", "Lift yonidagi eshik."},
    {"Beshqayrag'och", "Lutfiy ko'chasi", "23", nullptr, nullptr, nullptr, "Hovli uyi, darvoza yashil."},
}};

// `dish` is an index into kMenu and `extras` holds indexes into kExtras. build_order() wraps both
// by table size, so a large index picks a row instead of reading past the end.
struct Line {
  std::size_t dish;
  int quantity;
  std::vector<std::size_t> extras;
};

// What a caller has to decide about an order; build_order() derives the rest. `number` has no
// default and must be set. `courier` matters only when the path reaches COURIER_ASSIGNED, `place`
// only for deliveries, and `staff` is the name shown on the restaurant's own steps.
struct OrderPlan {
  int number;
  std::string status;
  bool pickup = false;
  std::size_t customer = 0;
  std::vector<Line> lines;
  std::string payment = "cash";  // "cash", "card", "online"
  int minutes_ago = 0;           // when it was placed
  std::size_t courier = 0;
  std::size_t place = 0;
  std::string reason;
  std::string promo;
  std::string staff = "Dilnoza Karimova";
};

// A JSON string can't be built from a null char pointer, so the missing case is turned into JSON
// null first.
Json text_or_null(const char* text) { return text ? Json(text) : Json(nullptr); }

// The id depends on the number alone, so the same order has the same id in each run. The mask
// keeps six hex digits, which with the terminator fit the eight-byte buffer. The multiplier is
// odd, so two numbers less than 2^24 apart never share a suffix. Example: 1041 gives suffix 95d8c1
// and id ord_104195d8c1.
std::string order_id(int number) {
  char suffix[8];
  std::snprintf(suffix, sizeof suffix, "%06x",
                static_cast<unsigned>((static_cast<unsigned long long>(number) * 2654435761ull) & 0xffffffu));
  return "ord_" + std::to_string(number) + suffix;
}

// The steps an order went through to reach its status.
std::vector<std::string> path_to(const std::string& status, bool pickup) {
  // Each test returns the path that ends at the asked status, so the tests must stay in the order
  // in which an order moves.
  if (status == "PENDING") return {"PENDING"};
  if (status == "REJECTED") return {"PENDING", "REJECTED"};
  if (status == "CONFIRMED") return {"PENDING", "CONFIRMED"};
  // A cancelled order was confirmed first and so gets a confirmedAt; a rejected one goes straight
  // from PENDING and keeps it null.
  if (status == "CANCELLED") return {"PENDING", "CONFIRMED", "CANCELLED"};
  std::vector<std::string> path = {"PENDING", "CONFIRMED", "PREPARING"};
  if (status == "PREPARING") return path;
  // Pickup has no courier steps. A status other than DELIVERED ends at READY_FOR_PICKUP here, so a
  // pickup plan must not use a courier status: its timeline would end on a different step than its
  // status.
  if (pickup) {
    path.push_back("READY_FOR_PICKUP");
    if (status == "DELIVERED") path.push_back("DELIVERED");
    return path;
  }
  path.push_back("COURIER_SEARCHING");
  if (status == "COURIER_SEARCHING") return path;
  // A side branch: the search ended without a courier, so the path stops here and the order never
  // gets courier data.
  if (status == "NO_COURIER") {
    path.push_back("NO_COURIER");
    return path;
  }
  path.push_back("COURIER_ASSIGNED");
  if (status == "COURIER_ASSIGNED") return path;
  path.push_back("COURIER_GOING_TO_RESTAURANT");
  if (status == "COURIER_GOING_TO_RESTAURANT") return path;
  // For a delivery the food becomes ready after the courier has set out for the restaurant, unlike
  // pickup, where this follows PREPARING directly.
  path.push_back("READY_FOR_PICKUP");
  if (status == "READY_FOR_PICKUP") return path;
  path.push_back("PICKED_UP");
  if (status == "PICKED_UP") return path;
  path.push_back("COURIER_GOING_TO_CUSTOMER");
  if (status == "COURIER_GOING_TO_CUSTOMER") return path;
  // The fallthrough case. A delivery status that matched none of the tests above, a misspelt one
  // included, also gets this full ten-step path.
  path.push_back("DELIVERED");
  return path;
}

// Works in three passes: add up the items and settle the payment, lay out the record with null in
// fields not reached yet, then replay the path to fill those fields. The amounts must come first
// because the record takes them over.
Json build_order(const OrderPlan& plan, Clock::time_point now) {
  const auto placed = now - minutes(plan.minutes_ago);
  // The remainder lets callers count upwards freely: customer 81 with eight rows is row 1.
  const auto& customer = kCustomers[plan.customer % kCustomers.size()];
  const auto& courier = kCouriers[plan.courier % kCouriers.size()];
  const auto path = path_to(plan.status, plan.pickup);
  const bool finished = plan.status == "DELIVERED";
  const bool refused = plan.status == "REJECTED" || plan.status == "CANCELLED";

  Json items = Json::array();
  long subtotal = 0;
  int line_no = 0;
  // Adds the extras to the dish price before multiplying. Order 1040 has two of dish 0 with extra
  // 0, (32000 + 5000) * 2 = 74000, then 15000 and 2 * 9000, a subtotal of 107000.
  for (const auto& line : plan.lines) {
    const auto& dish = kMenu[line.dish % kMenu.size()];
    Json modifiers = Json::array();
    long unit = dish.price;
    for (auto e : line.extras) {
      const auto& extra = kExtras[e % kExtras.size()];
      modifiers.push_back({{"group", extra.group}, {"name", extra.name}, {"priceDelta", extra.delta}});
      unit += extra.delta;
    }
    // Item numbers start at 1 within an order, so the ids stay distinct even when two lines name
    // the same dish.
    items.push_back({{"id", "itm_" + std::to_string(plan.number) + "_" + std::to_string(++line_no)},
                     {"name", dish.name},
                     {"quantity", line.quantity},
                     {"unitPrice", unit},
                     {"basePrice", dish.price},
                     {"modifiers", std::move(modifiers)}});
    subtotal += unit * line.quantity;
  }
  // A delivery costs a flat 12000 and any promo code takes off 5000. Order 1037 comes to 150000 +
  // 12000 - 5000 = 157000. The cheapest dish costs 7000, so an order with at least one item can't
  // go below zero.
  const long fee = plan.pickup ? 0 : 12000;
  const long discount = plan.promo.empty() ? 0 : 5000;
  const long total = subtotal + fee - discount;

  Json payment;
  // Cash stays PENDING until delivery, and the courier has the total to collect only while the
  // order is open: 119000 for order 1040, 0 once it is delivered, rejected or cancelled.
  if (plan.payment == "cash") {
    payment = {{"method", "cash"},    {"status", finished ? "PAID" : "PENDING"},
               {"label", "Naqd pul"}, {"collectOnDelivery", finished || refused ? 0 : total},
               {"refundedAmount", 0}, {"providerLabel", nullptr}};
  } else {
    // Card and online orders count as PAID from the moment they are placed, and a refused one is
    // refunded in full. Order 1031 gets back 4 * 38000 + 12000 = 164000. A payment value other
    // than "cash" or "card" takes the online labels.
    const bool card = plan.payment == "card";
    payment = {{"method", plan.payment},
               {"status", refused ? "REFUNDED" : "PAID"},
               {"label", card ? "Karta orqali" : "Onlayn to'lov"},
               {"collectOnDelivery", 0},
               {"refundedAmount", refused ? total : 0},
               {"providerLabel", card ? "Uzcard" : "Payme"}};
  }

  // Keys are present from the start, with null for what hasn't happened, so readers find the same
  // shape at each status. `items` and `payment` are moved in and must not be read below this
  // point.
  Json order = {
      {"id", order_id(plan.number)},
      {"orderNumber", std::to_string(plan.number)},
      {"status", plan.status},
      {"statusReason", plan.reason.empty() ? Json(nullptr) : Json(plan.reason)},
      {"deliveryType", plan.pickup ? "PICKUP" : "DELIVERY"},
      {"restaurantId", kRestaurantId},
      {"customer", {{"fullName", customer.name}, {"phone", customer.phone}}},
      {"address", nullptr},
      {"items", std::move(items)},
      {"subtotal", subtotal},
      {"deliveryFee", fee},
      {"discount", discount},
      {"promoCode", plan.promo.empty() ? Json(nullptr) : Json(plan.promo)},
      {"total", total},
      {"paymentMethod", plan.payment},
      {"payment", std::move(payment)},
      {"courierId", nullptr},
      {"courier", nullptr},
      {"preparationTimeMinutes", nullptr},
      {"estimatedReadyAt", nullptr},
      {"confirmedAt", nullptr},
      {"readyAt", nullptr},
      {"courierArrivedAt", nullptr},
      {"pickedUpAt", nullptr},
      {"deliveredAt", nullptr},
      {"createdAt", rfc3339(placed)},
      {"updatedAt", rfc3339(placed)},
      {"reassignment", {{"state", "NONE"}, {"count", 0}, {"afterPickup", false}}},
      {"timeline", Json::array()},
  };
  // A pickup order keeps the null address set above. For a delivery the one-line form leaves out
  // the apartment part when there is none, while the separate fields carry null.
  if (!plan.pickup) {
    const auto& place = kPlaces[plan.place % kPlaces.size()];
    std::string line = std::string("Toshkent, Chilonzor tumani, ") + place.street + ", " + place.house + "-uy";
    if (place.apartment) line += ", " + std::string(place.apartment) + "-xonadon";
    order["address"] = {{"line", line},
                        {"mahalla", place.mahalla},
                        {"city", "Toshkent"},
                        {"district", "Chilonzor tumani"},
                        {"street", place.street},
                        {"house", place.house},
                        {"apartment", text_or_null(place.apartment)},
                        {"entrance", text_or_null(place.entrance)},
                        {"floor", text_or_null(place.floor)},
                        {"comment", text_or_null(place.comment)}};
  }

  // Each step a few minutes after the one before; the clock never passes `now`.
  const int steps = static_cast<int>(path.size());
  // Spreads the steps over the order's age, between one and six minutes apart. Order 1036 has five
  // steps and is 18 minutes old: 18 / 4 gives 4, so its last step is 2 minutes ago. With a single
  // step the gap is 0, which also avoids dividing by zero.
  const int gap = steps > 1 ? std::max(1, std::min(6, plan.minutes_ago / (steps - 1))) : 0;
  Clock::time_point at = placed;
  int index = 0;
  for (const auto& step : path) {
    // The one-minute minimum could otherwise run ahead of `now` when an order has more steps than
    // minutes behind it; the late steps then share the time `now`.
    if (index > 0) at = std::min(now, at + minutes(gap));
    const auto when = rfc3339(at);
    // The restaurant is the default actor, and the branches below replace it for the customer, the
    // system and the courier. A new status that is not the restaurant's doing needs a branch of
    // its own.
    Json event = {{"id", "tl_" + std::to_string(plan.number) + "_" + std::to_string(index + 1)},
                  {"status", step},
                  {"actorKind", "RESTAURANT"},
                  {"actorName", plan.staff},
                  {"note", nullptr},
                  {"at", when}};
    if (step == "PENDING") {
      event["actorKind"] = "CUSTOMER";
      event["actorName"] = customer.name;
    } else if (step == "COURIER_SEARCHING" || step == "NO_COURIER") {
      event["actorKind"] = "SYSTEM";
      event["actorName"] = nullptr;
    } else if (step == "COURIER_ASSIGNED" || step == "COURIER_GOING_TO_RESTAURANT" || step == "PICKED_UP" ||
               step == "COURIER_GOING_TO_CUSTOMER" || (step == "DELIVERED" && !plan.pickup)) {
      event["actorKind"] = "COURIER";
      event["actorName"] = courier.name;
    }
    if (step == "REJECTED" || step == "CANCELLED") event["note"] = plan.reason;

    // The time fields are copied from the step that causes them, so they agree with the timeline.
    // The estimate is the confirmation time plus the fixed 20 minutes, whatever the actual ready
    // time turns out to be.
    if (step == "CONFIRMED") {
      order["confirmedAt"] = when;
      order["preparationTimeMinutes"] = 20;
      order["estimatedReadyAt"] = rfc3339(at + minutes(20));
    } else if (step == "COURIER_ASSIGNED") {
      // The only place where a courier is attached, so orders that stopped earlier, or at
      // NO_COURIER, keep both fields null.
      order["courierId"] = courier.id;
      order["courier"] = {{"fullName", courier.name}, {"phone", courier.phone}, {"transportType", courier.transport}};
    } else if (step == "READY_FOR_PICKUP") {
      order["readyAt"] = when;
      // There is no arrival step in the path, so the courier is taken to arrive the moment the
      // food is ready.
      if (!plan.pickup) order["courierArrivedAt"] = when;
    } else if (step == "PICKED_UP") {
      order["pickedUpAt"] = when;
    } else if (step == "DELIVERED") {
      order["deliveredAt"] = when;
      // Pickup has no PICKED_UP step; handing over is both events, so both fields get the same
      // time.
      if (plan.pickup) order["pickedUpAt"] = when;
    }
    order["timeline"].push_back(std::move(event));
    // Overwritten on each round, which leaves the time of the last step.
    order["updatedAt"] = when;
    ++index;
  }
  return order;
}

}  // namespace

// The name, hours, status and open state are repeated in restaurant_profile(); change them
// together or the two records disagree.
Json restaurant_state(Clock::time_point now) {
  return {
      {"restaurantId", kRestaurantId},
      {"name", kRestaurantName},
      {"status", "ACTIVE"},
      {"openState", "OPEN"},
      {"openStateChangedAt", rfc3339(now - std::chrono::hours(3))},
      {"acceptingOrders", true},
      {"availability", "AVAILABLE"},
      {"hoursSet", true},
      {"workingHours", "Har kuni 09:00 dan 23:00 gacha"},
      {"timeZone", "Asia/Tashkent"},
      {"opensAt", "09:00"},
      {"closesAt", "23:00"},
      {"pushEnabled", true},
  };
}

// The manager's and the cashier's names also appear as `staff` in the order plans and as actors in
// the journal, so renaming one here means renaming it there. The courier gets no restaurant_id and
// no restaurant_role, which is what sets that account apart.
std::vector<Account> accounts() {
  Account manager;
  manager.login = kManagerLogin;
  manager.password = kPassword;
  manager.id = "usr_dilnoza_k";
  manager.full_name = "Dilnoza Karimova";
  manager.phone = "+998 90 123 45 67";
  manager.restaurant_id = kRestaurantId;
  manager.restaurant_role = "MANAGER";

  Account staff;
  staff.login = kStaffLogin;
  staff.password = kPassword;
  staff.id = "usr_jasur_a";
  staff.full_name = "Jasur Aliyev";
  staff.phone = "+998 91 765 43 21";
  staff.restaurant_id = kRestaurantId;
  staff.restaurant_role = "STAFF";

  Account courier;
  courier.login = kCourierLogin;
  courier.password = kPassword;
  courier.id = "usr_bekzod_t";
  courier.role = "COURIER";
  courier.full_name = "Bekzod Tursunov";
  courier.phone = "+998 93 555 12 34";

  return {manager, staff, courier};
}

// Lists the newest order first, with numbers falling from 1040 to 1001 as age rises: twelve
// hand-written orders and 28 generated ones. OrderFactory's default first number, 1041, continues
// from the top, so new rows must not reach it.
std::vector<Json> orders(Clock::time_point now) {
  // Fills the fields that each hand-written order needs. The others are set through plans.back(),
  // so such a line must directly follow the push_back it belongs to.
  auto make = [](int number, const char* status, std::size_t customer, std::vector<Line> lines, const char* payment,
                 int minutes_ago) {
    OrderPlan made;
    made.number = number;
    made.status = status;
    made.customer = customer;
    made.lines = std::move(lines);
    made.payment = payment;
    made.minutes_ago = minutes_ago;
    return made;
  };
  std::vector<OrderPlan> plans;
  // In a line such as {0, 2, {0}} the numbers are the dish index, the quantity and the list of
  // extra indexes.
  plans.push_back(make(1040, "PENDING", 0, {{0, 2, {0}}, {6, 1, {}}, {8, 2, {}}}, "cash", 1));
  plans.push_back(make(1039, "PENDING", 1, {{2, 1, {2}}, {9, 1, {}}}, "online", 3));
  plans.back().pickup = true;
  plans.push_back(make(1038, "CONFIRMED", 2, {{4, 1, {}}, {7, 1, {}}}, "card", 6));
  plans.back().place = 1;
  plans.push_back(make(1037, "PREPARING", 3, {{1, 3, {1, 3}}, {8, 3, {}}}, "cash", 12));
  plans.back().place = 2;
  plans.back().promo = "YANGI5";
  plans.push_back(make(1036, "COURIER_ASSIGNED", 4, {{3, 2, {}}, {6, 2, {}}}, "online", 18));
  plans.back().place = 3;
  plans.push_back(make(1035, "READY_FOR_PICKUP", 5, {{5, 2, {}}, {9, 2, {}}}, "cash", 24));
  plans.back().pickup = true;
  plans.back().staff = "Jasur Aliyev";
  plans.push_back(make(1034, "NO_COURIER", 6, {{0, 1, {2}}}, "card", 30));
  plans.back().place = 1;
  plans.push_back(make(1033, "COURIER_GOING_TO_CUSTOMER", 7, {{1, 1, {}}, {2, 1, {0}}, {8, 2, {}}}, "cash", 38));
  plans.back().courier = 1;
  plans.back().place = 2;
  plans.push_back(make(1032, "DELIVERED", 0, {{4, 2, {}}}, "online", 55));
  plans.back().courier = 2;
  plans.push_back(make(1031, "REJECTED", 2, {{2, 4, {}}}, "card", 70));
  plans.back().place = 3;
  plans.back().reason = "Pishloq tugab qoldi, buyurtmani bajara olmaymiz.";
  plans.push_back(make(1030, "CANCELLED", 4, {{3, 1, {}}, {7, 1, {}}}, "cash", 85));
  plans.back().place = 1;
  plans.back().reason = "Mijoz buyurtmani bekor qilishni so'radi.";
  plans.back().staff = "Jasur Aliyev";
  plans.push_back(make(1029, "DELIVERED", 1, {{0, 1, {}}, {9, 1, {}}}, "cash", 110));
  plans.back().pickup = true;
  plans.back().staff = "Jasur Aliyev";
  // The previous day: delivered orders every forty minutes from the evening backwards.
  for (int i = 0; i < 28; ++i) {
    OrderPlan plan;
    plan.number = 1028 - i;
    // Cancels the orders with i = 4, 13 and 22; the other 25 are delivered.
    plan.status = i % 9 == 4 ? "CANCELLED" : "DELIVERED";
    plan.pickup = i % 4 == 1;
    // Steps of three through eight customers visit all of them before one repeats.
    plan.customer = static_cast<std::size_t>(i * 3);
    // The first line walks the whole menu, wrapped in build_order(), and the second adds a side or
    // a drink from rows 6 to 9. Both can name the same dish: i = 17 gives row 7 twice, as two
    // separate items.
    plan.lines = {{static_cast<std::size_t>(i), 1 + i % 3, {}}, {static_cast<std::size_t>(6 + i % 4), 1, {}}};
    plan.payment = i % 3 == 0 ? "cash" : (i % 3 == 1 ? "card" : "online");
    // Ages run from 840 minutes (14 hours) to 840 + 27 * 40 = 1920 minutes (32 hours), older than
    // the 110 minutes of the last hand-written order.
    plan.minutes_ago = 14 * 60 + i * 40;
    plan.courier = static_cast<std::size_t>(i);
    plan.place = static_cast<std::size_t>(i);
    if (plan.status == "CANCELLED") plan.reason = "Mijoz telefonni ko'tarmadi.";
    plans.push_back(std::move(plan));
  }
  std::vector<Json> list;
  list.reserve(plans.size());
  for (const auto& plan : plans) list.push_back(build_order(plan, now));
  return list;
}

// One seed gives one series of orders with a given standard library; the distribution's results
// may differ between libraries.
OrderFactory::OrderFactory(int first_number, std::uint32_t seed) : number_(first_number), random_(seed) {}

// Each call uses up a number and several random draws without locking, so callers on different
// threads must take turns. Adding, removing or reordering a draw changes the later orders for the
// same seed.
Json OrderFactory::pending_order(Clock::time_point now) {
  // Returns an index from 0 to n - 1. `n` must be at least 1, since n - 1 would wrap round for 0.
  auto pick = [&](std::size_t n) {
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random_));
  };
  OrderPlan plan;
  plan.number = number_++;
  plan.status = "PENDING";
  // One order in four, on average, is a pickup. A place is drawn for it as well, though
  // build_order() then ignores it.
  plan.pickup = pick(4) == 0;
  plan.customer = pick(kCustomers.size());
  plan.place = pick(kPlaces.size());
  const std::size_t lines = 1 + pick(3);
  for (std::size_t i = 0; i < lines; ++i) {
    // Braces evaluate their values from left to right, so the dish is drawn before the quantity; a
    // call with parentheses would not promise that order. The quantity is 1 to 3, and about one
    // line in three gets an extra.
    Line line{pick(kMenu.size()), 1 + static_cast<int>(pick(3)), {}};
    if (pick(3) == 0) line.extras.push_back(pick(kExtras.size()));
    plan.lines.push_back(std::move(line));
  }
  static constexpr std::array<const char*, 3> kPayments = {"cash", "card", "online"};
  plan.payment = kPayments[pick(kPayments.size())];
  // minutes_ago stays 0, so the timeline holds the single PENDING step at `now`.
  return build_order(plan, now);
}

Json restaurant_profile() {
  return {
      {"id", kRestaurantId},
      {"name", kRestaurantName},
      {"phone", "+998 71 200 14 14"},
      {"address", "Toshkent, Chilonzor tumani, Bunyodkor ko'chasi 9"},
      {"description", "Tandir lavash, shaurma va milliy taomlar. Halol."},
      {"workingHours", "Har kuni 09:00 dan 23:00 gacha"},
      {"deliveryTime", "30–45 daqiqa"},
      {"deliveryFee", 9000},
      {"freeDelivery", false},
      {"status", "ACTIVE"},
      {"openState", "OPEN"},
      {"telegramChatId", "-1001987654321"},
  };
}

// Proposals stand newest first, and only the pending one has no decidedAt. The decided ones were
// settled a day after they were made, 9 days to 8 and 40 to 39, so keep the creation time the
// older of the two.
Json delivery_tariff(Clock::time_point now) {
  using std::chrono::hours;
  return {
      {"source", "ZONE"},
      {"current",
       {{"mode", "DISTANCE"},
        {"fixedFee", nullptr},
        {"pricePerKm", 1500},
        {"freeDistanceMeters", nullptr},
        {"includedDistanceMeters", 2000},
        {"baseFee", 9000},
        {"minFee", 9000},
        {"maxFee", 30000},
        {"maxDistanceMeters", 8000}}},
      {"proposals", Json::array({
                        {{"id", "trf_3"},
                         {"status", "PENDING"},
                         {"note", "Kechki soatlarda arzonroq"},
                         {"decisionNote", nullptr},
                         {"createdAt", rfc3339(now - hours(20))},
                         {"decidedAt", nullptr}},
                        {{"id", "trf_2"},
                         {"status", "REJECTED"},
                         {"note", "Bepul 3 km"},
                         {"decisionNote", "Hudud tarifidan past bo'lmasin"},
                         {"createdAt", rfc3339(now - hours(24 * 9))},
                         {"decidedAt", rfc3339(now - hours(24 * 8))}},
                        {{"id", "trf_1"},
                         {"status", "APPROVED"},
                         {"note", nullptr},
                         {"decisionNote", "Tasdiqlandi"},
                         {"createdAt", rfc3339(now - hours(24 * 40))},
                         {"decidedAt", rfc3339(now - hours(24 * 39))}},
                    })},
      {"zoneActive", true},
  };
}

// Repeats eight events in turn to fill 46 entries: five full rounds and six more. The distance to
// `now` shrinks by 95 minutes per entry, from 46 * 95 = 4370 minutes for the first to 95 for the
// last, which gives the oldest-first order.
std::vector<Json> journal(Clock::time_point now) {
  struct Event {
    const char* actor;
    const char* role;
    const char* action;
    const char* target;
    const char* summary;
    const char* reason;
  };
  static constexpr std::array<Event, 8> kEvents = {{
      {"Dilnoza Karimova", "MANAGER", "MENU_ITEM_UPDATED", "MENU_ITEM", "Menyu: «Tandir lavash» narxi o'zgartirildi",
       nullptr},
      {"Jasur Aliyev", "STAFF", "MENU_AVAILABILITY", "MENU_ITEM", "Menyu: «Qovurma lag'mon» vaqtincha tugadi", nullptr},
      {"Dilnoza Karimova", "MANAGER", "OPEN_STATE_CHANGED", "RESTAURANT", "Restoran holati: Tanaffus",
       "Tushlik tanaffusi"},
      {"Dilnoza Karimova", "MANAGER", "OPEN_STATE_CHANGED", "RESTAURANT", "Restoran holati: Ishlayapti", nullptr},
      {"Markaziy Admin", "ADMIN", "MENU_ITEM_APPROVED", "MENU_ITEM",
       "Markaziy Admin yangi taomni tasdiqladi: «Shaurma XL»", nullptr},
      {"Markaziy Admin", "ADMIN", "MENU_ITEM_REJECTED", "MENU_ITEM", "Markaziy Admin rasmni rad etdi: «Somsa»",
       "Rasm sifati past"},
      {"Dilnoza Karimova", "MANAGER", "STAFF_UPDATED", "STAFF", "Xodim Jasur Aliyev: telefon", nullptr},
      {"Jasur Aliyev", "STAFF", "MENU_AVAILABILITY", "MENU_ITEM", "Menyu: «Qovurma lag'mon» yana sotuvda", nullptr},
  }};
  std::vector<Json> out;
  constexpr int kCount = 46;
  for (int i = 0; i < kCount; ++i) {
    const auto& e = kEvents[static_cast<std::size_t>(i) % kEvents.size()];
    Json entry = {{"at", rfc3339(now - std::chrono::minutes(95 * (kCount - i)))},
                  {"actor", e.actor},
                  {"actorRole", e.role},
                  {"action", e.action},
                  {"targetType", e.target},
                  {"summary", e.summary},
                  {"reason", e.reason ? Json(e.reason) : Json(nullptr)}};
    out.push_back(std::move(entry));
  }
  return out;
}

// The same `now` goes to every builder, so ages in the orders, the menu, the tariff and the
// journal fit together. The lists are temporaries made for this call, so their elements can be
// moved out.
void seed(PlatformDouble& platform, Clock::time_point now) {
  platform.restaurant().set_state(restaurant_state(now));
  for (auto& account : accounts()) platform.sessions().add_account(std::move(account));
  for (auto& order : orders(now)) platform.orders().add(std::move(order));
  seed_menu(platform.menu(), now);
  auto& admin = platform.administration();
  admin.set_profile(restaurant_profile());
  admin.set_tariff(delivery_tariff(now));
  for (auto& entry : journal(now)) admin.add_entry(std::move(entry));
}

// seed() doesn't call this, so a double that was only seeded has neither the scripted update
// answer nor finance following the orders.
void make_living(PlatformDouble& platform) {
  platform.script("GET", "/api/desktop/update", Fault::raw(204, ""), PlatformDouble::kUntilCleared);
  platform.finance().follow_orders(true);
}

// Keeps the order of kMenu, so a position in the result is also a valid Line::dish. The pointers
// refer to string literals and stay valid after the vector is gone.
std::vector<MenuDish> menu() {
  std::vector<MenuDish> out;
  for (const auto& dish : kMenu) out.push_back({dish.id, dish.name, dish.price});
  return out;
}

}  // namespace tavrena::testing::demo
