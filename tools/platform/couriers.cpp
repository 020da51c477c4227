/*
 * Works out a delivery order's next courier status from its current one, then writes that single
 * step into the platform's orders.
 */
#include "couriers.hpp"

#include "order_routes.hpp"

namespace tavrena::platform_program {

std::string courier_next(const testing::Json& order) {
  const std::string status = order.value("status", "");
  // Only here does the delivery type matter: a ready pickup order gets no courier.
  if (status == "READY_FOR_PICKUP" && order.value("deliveryType", "") == "DELIVERY") return "PICKED_UP";
  if (status == "PICKED_UP") return "COURIER_GOING_TO_CUSTOMER";
  if (status == "COURIER_GOING_TO_CUSTOMER") return "DELIVERED";
  // DELIVERED lands here too, which ends the chain.
  return {};
}

std::string move_courier_on(testing::PlatformDouble& platform, const std::string& id) {
  const auto order = platform.orders().get(id);
  const std::string next = order ? courier_next(*order) : std::string();
  if (next.empty()) return next;
  const std::string at = testing::rfc3339(testing::Clock::now());
  platform.orders().update(id, [&](testing::Json& o) {
    o["status"] = next;
    // COURIER_GOING_TO_CUSTOMER, the middle step, sets no time of its own.
    if (next == "PICKED_UP") o["pickedUpAt"] = at;
    if (next == "DELIVERED") o["deliveredAt"] = at;
  });
  return next;
}

}  // namespace tavrena::platform_program
