// The finance page of one period as the platform answers it, with the payment-method
// switches, read strictly and handed to the interface unchanged. Amounts are whole so'm.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/records.hpp"

namespace tavrena::finance {

using records::field;
using records::read_record;
using records::to_json;
using records::write_record;

// The period as the platform resolved it.
struct Period {
  std::string from;
  std::string to;
  std::int64_t days = 0;
  static constexpr auto fields() {
    return std::tuple{field("from", &Period::from), field("to", &Period::to), field("days", &Period::days)};
  }
  bool operator==(const Period&) const = default;
};

struct MethodRow {
  std::string key;
  std::string label;
  bool integrated = false;
  std::int64_t delivered_orders = 0;
  std::int64_t takings = 0;
  std::int64_t cancelled_orders = 0;
  std::int64_t failed_payments = 0;
  std::int64_t refunds = 0;
  std::int64_t net = 0;
  static constexpr auto fields() {
    using R = MethodRow;
    return std::tuple{field("key", &R::key),
                      field("label", &R::label),
                      field("integrated", &R::integrated),
                      field("deliveredOrders", &R::delivered_orders),
                      field("takings", &R::takings),
                      field("cancelledOrders", &R::cancelled_orders),
                      field("failedPayments", &R::failed_payments),
                      field("refunds", &R::refunds),
                      field("net", &R::net)};
  }
};

// The period's ledger sums by kind.
struct LedgerTotals {
  std::int64_t top_ups = 0;
  std::int64_t commissions = 0;
  std::int64_t reversals = 0;
  std::int64_t adjustments = 0;
  static constexpr auto fields() {
    using R = LedgerTotals;
    return std::tuple{field("topUps", &R::top_ups), field("commissions", &R::commissions),
                      field("reversals", &R::reversals), field("adjustments", &R::adjustments)};
  }
};

struct RestaurantFinance {
  std::int64_t current_rate_bps = 0;  // hundredths of a per cent
  std::int64_t delivered_orders = 0;
  std::int64_t cancelled_orders = 0;
  std::int64_t gross = 0;
  std::int64_t settled_orders = 0;
  std::int64_t commissionable_base = 0;
  std::int64_t commission = 0;
  std::int64_t restaurant_share = 0;
  std::int64_t unsettled_delivered = 0;
  std::int64_t refunds = 0;
  std::vector<MethodRow> methods;
  std::int64_t balance = 0;  // the current balance, whatever the period; may be below 0
  LedgerTotals ledger;
  static constexpr auto fields() {
    using R = RestaurantFinance;
    return std::tuple{field("currentRateBps", &R::current_rate_bps),
                      field("deliveredOrders", &R::delivered_orders),
                      field("cancelledOrders", &R::cancelled_orders),
                      field("gross", &R::gross),
                      field("settledOrders", &R::settled_orders),
                      field("commissionableBase", &R::commissionable_base),
                      field("commission", &R::commission),
                      field("restaurantShare", &R::restaurant_share),
                      field("unsettledDelivered", &R::unsettled_delivered),
                      field("refunds", &R::refunds),
                      field("methods", &R::methods),
                      field("balance", &R::balance),
                      field("ledger", &R::ledger)};
  }
};

// One balance-ledger line; `kind` is the platform's word, passed through.
struct LedgerLine {
  std::string id;
  std::string kind;
  std::int64_t amount = 0;
  std::optional<std::int64_t> balance_before;
  std::optional<std::int64_t> balance_after;
  std::optional<std::string> reverses_id;
  std::optional<std::string> reversed_by;
  std::optional<std::string> order_id;
  std::optional<std::string> order_number;
  std::optional<std::int64_t> rate_bps;
  std::optional<std::int64_t> base_amount;
  std::optional<std::string> reason;
  std::optional<std::string> actor_name;
  std::string created_at;
  static constexpr auto fields() {
    using R = LedgerLine;
    return std::tuple{field("id", &R::id),
                      field("kind", &R::kind),
                      field("amount", &R::amount),
                      field("balanceBefore", &R::balance_before),
                      field("balanceAfter", &R::balance_after),
                      field("reversesId", &R::reverses_id),
                      field("reversedBy", &R::reversed_by),
                      field("orderId", &R::order_id),
                      field("orderNumber", &R::order_number),
                      field("rateBps", &R::rate_bps),
                      field("baseAmount", &R::base_amount),
                      field("reason", &R::reason),
                      field("actorName", &R::actor_name),
                      field("createdAt", &R::created_at)};
  }
};

// A payment method's switch.
struct Switch {
  std::string id;
  bool available = false;
  static constexpr auto fields() {
    return std::tuple{field("id", &Switch::id), field("available", &Switch::available)};
  }
};

// The body of GET "/api/payments/methods".
struct PaymentStatus {
  std::vector<Switch> methods;  // "cash" and "card"
  std::vector<Switch> catalog;  // every other method
  static constexpr auto fields() {
    return std::tuple{field("methods", &PaymentStatus::methods), field("catalog", &PaymentStatus::catalog)};
  }
};

// The body of GET "/api/restaurant/finance?…" and the answer of `finance_load`.
struct Finance {
  Period period;
  std::vector<std::string> rules;
  std::optional<RestaurantFinance> restaurant;
  std::vector<LedgerLine> ledger;
  // In the answer: the payment switches read by the second request; a value in the finance
  // body is read and then replaced.
  std::optional<PaymentStatus> payment_status;
  static constexpr auto fields() {
    using R = Finance;
    return std::tuple{field("period", &R::period), field("rules", &R::rules), field("restaurant", &R::restaurant),
                      field("ledger", &R::ledger), field("paymentStatus", &R::payment_status)};
  }
};

}  // namespace tavrena::finance
