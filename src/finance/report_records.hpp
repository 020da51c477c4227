// The sales report of one period as the platform answers it (order counts, money, and the
// breakdowns: timings, closed orders, days, dishes, promo codes), read strictly and handed to
// the interface unchanged. Amounts are whole so'm; rows keep the platform's order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "finance/finance_records.hpp"

namespace tavrena::finance {

// Order counts of the period. Nothing here adds the parts up or compares them with `orders`; the
// figures stand as the platform counted them.
struct Totals {
  std::int64_t orders = 0;
  std::int64_t delivered = 0;
  std::int64_t cancelled = 0;
  std::int64_t rejected = 0;
  std::int64_t no_courier = 0;
  std::int64_t active = 0;
  static constexpr auto fields() {
    using R = Totals;
    // The strings are the platform's spelling and the members are ours, so `no_courier` travels as
    // `noCourier`. The compiler checks the member but not the string: a misspelt key still builds.
    return std::tuple{field("orders", &R::orders),        field("delivered", &R::delivered),
                      field("cancelled", &R::cancelled),  field("rejected", &R::rejected),
                      field("noCourier", &R::no_courier), field("active", &R::active)};
  }
};

// One row per payment method. `method` is plain text, not an enum, so a method this program has no
// name for still passes through with its label.
struct ByMethod {
  std::string method;
  std::string label;
  std::int64_t orders = 0;
  std::int64_t total = 0;
  static constexpr auto fields() {
    using R = ByMethod;
    return std::tuple{field("method", &R::method), field("label", &R::label), field("orders", &R::orders),
                      field("total", &R::total)};
  }
};

// A number of items with their sum in so'm, held by value inside `Online`.
struct CountAmount {
  std::int64_t count = 0;
  std::int64_t amount = 0;
  static constexpr auto fields() {
    return std::tuple{field("count", &CountAmount::count), field("amount", &CountAmount::amount)};
  }
};

// One online payment provider's share. `net` is read as a figure of its own and is not worked out
// from `paid` and `refunded`, so a change to either leaves it as it was.
struct ProviderRow {
  std::string provider;
  std::string label;
  std::int64_t orders = 0;
  std::int64_t paid = 0;
  std::int64_t refunded = 0;
  std::int64_t net = 0;
  static constexpr auto fields() {
    using R = ProviderRow;
    return std::tuple{field("provider", &R::provider), field("label", &R::label),       field("orders", &R::orders),
                      field("paid", &R::paid),         field("refunded", &R::refunded), field("net", &R::net)};
  }
};

// The online part of the money: the same paid, refunded and net figures as in a provider row, then
// the split by provider. No code here checks that the rows sum to the totals.
struct Online {
  std::int64_t paid = 0;
  std::int64_t refunded = 0;
  std::int64_t net = 0;
  // Kept apart from `refunded`, as an object with its own count and amount, so both parts reach
  // the interface.
  CountAmount refunds_pending;
  std::vector<ProviderRow> by_provider;
  static constexpr auto fields() {
    using R = Online;
    return std::tuple{field("paid", &R::paid), field("refunded", &R::refunded), field("net", &R::net),
                      field("refundsPending", &R::refunds_pending), field("byProvider", &R::by_provider)};
  }
};

// The money block gathers flat sums, the rows by method and the nested online block. Whole so'm
// fit `std::int64_t`, so no amount goes through a floating-point type.
struct Money {
  std::int64_t delivered_subtotal = 0;
  std::int64_t delivered_delivery_fee = 0;
  std::int64_t delivered_discount = 0;
  std::int64_t delivered_total = 0;  // takings: delivered orders only
  // Arrives as a whole number. It is not divided out here, so a period with no delivered orders
  // brings no division by zero.
  std::int64_t average_check = 0;
  std::vector<ByMethod> by_method;
  std::int64_t cash_by_courier = 0;
  std::int64_t cash_at_counter = 0;
  Online online;
  static constexpr auto fields() {
    using R = Money;
    return std::tuple{field("deliveredSubtotal", &R::delivered_subtotal),
                      field("deliveredDeliveryFee", &R::delivered_delivery_fee),
                      field("deliveredDiscount", &R::delivered_discount),
                      field("deliveredTotal", &R::delivered_total),
                      field("averageCheck", &R::average_check),
                      field("byMethod", &R::by_method),
                      field("cashByCourier", &R::cash_by_courier),
                      field("cashAtCounter", &R::cash_at_counter),
                      field("online", &R::online)};
  }
};

// One measured stage: the median in minutes (null: no data) and the platform's count.
struct Timing {
  // A fraction is possible because the median of an even count lies between two values: 12 and 15
  // minutes give 13.5. Null must stay distinct from 0, which would be a real measurement.
  std::optional<double> median;
  std::int64_t count = 0;
  static constexpr auto fields() {
    return std::tuple{field("median", &Timing::median), field("count", &Timing::count)};
  }
};

// The stages are held by value, so all four are present in the struct even for a period without
// data; an empty stage shows itself by its null median.
struct Timings {
  Timing accept;
  Timing kitchen;
  Timing delivery_leg;
  Timing total;
  static constexpr auto fields() {
    using R = Timings;
    return std::tuple{field("accept", &R::accept), field("kitchen", &R::kitchen),
                      field("deliveryLeg", &R::delivery_leg), field("total", &R::total)};
  }
};

// `reason` is carried as text and is not matched against a list.
struct ReasonRow {
  std::string reason;
  std::int64_t count = 0;
  static constexpr auto fields() {
    return std::tuple{field("reason", &ReasonRow::reason), field("count", &ReasonRow::count)};
  }
};

// Cancellations and rejections are counted separately for one actor, with `label` as the text
// beside the `actor` word.
struct ActorRow {
  std::string actor;
  std::string label;
  std::int64_t cancelled = 0;
  std::int64_t rejected = 0;
  static constexpr auto fields() {
    using R = ActorRow;
    return std::tuple{field("actor", &R::actor), field("label", &R::label), field("cancelled", &R::cancelled),
                      field("rejected", &R::rejected)};
  }
};

// Two independent breakdowns of closed orders. A reason row does not name an actor, so the two
// lists cannot be joined.
struct Closed {
  std::vector<ActorRow> by_actor;
  std::vector<ReasonRow> reasons;
  static constexpr auto fields() {
    return std::tuple{field("byActor", &Closed::by_actor), field("reasons", &Closed::reasons)};
  }
};

// One day of the period. `cash` and `online_net` stand beside `delivered_total` as separate
// figures, with no sum enforced between them.
struct DayRow {
  // Kept as the platform's text; it is not turned into a `CivilDate`.
  std::string day;
  std::int64_t orders = 0;
  std::int64_t delivered = 0;
  std::int64_t cancelled = 0;
  std::int64_t rejected = 0;
  std::int64_t delivered_total = 0;
  std::int64_t cash = 0;
  std::int64_t online_net = 0;
  static constexpr auto fields() {
    using R = DayRow;
    return std::tuple{field("day", &R::day),
                      field("orders", &R::orders),
                      field("delivered", &R::delivered),
                      field("cancelled", &R::cancelled),
                      field("rejected", &R::rejected),
                      field("deliveredTotal", &R::delivered_total),
                      field("cash", &R::cash),
                      field("onlineNet", &R::online_net)};
  }
};

// Sales of one dish over the period, with pieces sold in `quantity` and the number of orders in
// `orders`; an order with three pieces can add 3 to one and 1 to the other.
struct DishRow {
  // May be null, so a row cannot be looked up by this id alone; `name` is the member without an
  // optional.
  std::optional<std::string> food_id;
  std::string name;
  std::int64_t quantity = 0;
  std::int64_t amount = 0;
  std::int64_t orders = 0;
  static constexpr auto fields() {
    using R = DishRow;
    return std::tuple{field("foodId", &R::food_id), field("name", &R::name), field("quantity", &R::quantity),
                      field("amount", &R::amount), field("orders", &R::orders)};
  }
};

// Use of one promo code: how many orders carried it and the discount in so'm.
struct PromoRow {
  std::string code;
  std::int64_t orders = 0;
  std::int64_t discount = 0;
  static constexpr auto fields() {
    return std::tuple{field("code", &PromoRow::code), field("orders", &PromoRow::orders),
                      field("discount", &PromoRow::discount)};
  }
};

// The answer of `report_load`.
struct Report {
  Period period;
  // Passed on as text, without parsing or a change of time zone.
  std::string generated_at;
  Totals totals;
  Money money;
  // The member and its key are singular although the type is `Timings`; both names are part of the
  // field list below.
  Timings timing;
  Closed closed;
  std::vector<DayRow> days;
  std::vector<DishRow> dishes;
  std::vector<PromoRow> promos;
  static constexpr auto fields() {
    using R = Report;
    // Nested records and vectors are listed like plain members, so a new block needs its own
    // `fields()` and one entry here.
    return std::tuple{field("period", &R::period), field("generatedAt", &R::generated_at),
                      field("totals", &R::totals), field("money", &R::money),
                      field("timing", &R::timing), field("closed", &R::closed),
                      field("days", &R::days),     field("dishes", &R::dishes),
                      field("promos", &R::promos)};
  }
};

// The platform's answer {"report": Report}; `report` is required.
std::optional<Report> read_report_response(const nlohmann::json& value);

}  // namespace tavrena::finance
