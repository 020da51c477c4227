/*
 * Builds a repeatable order history for a demo restaurant, derives a commission ledger from it,
 * and turns both into a sales report, a finance page and an Excel workbook. The constructor
 * simulates day by day and books the ledger; take_today can later swap the current day for given
 * records. Ledger lines point at orders by index, so orders stay grouped by ascending day and only
 * the tail is ever replaced. Both paths end in chain_balances, which sorts the lines and
 * recomputes the running balance. The workbook is filled from the two JSON results and depends on
 * their key names.
 */
#include "finance_book.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include <xlsxwriter.h>

#include "demo_data.hpp"
#include "http_text.hpp"

namespace tavrena::testing::finance_demo {

namespace {

using namespace std::chrono;
using Outcome = FinanceBook::Order::Outcome;

// In basis points: 1250 is 12.5 per cent, so a base of 57000 gives 57000 * 1250 / 10000 = 7125.
// The ledger and finance() both use this integer division and must go on agreeing.
constexpr std::int64_t kRateBps = 1250;
// Both end days count, so the last day lies at most 91 days after the first. The refusal text in
// resolve_period spells out 92 itself.
constexpr int kMaxPeriodDays = 92;
constexpr std::size_t kLedgerPage = 300;
constexpr std::int64_t kOpeningBalance = 1500000;

struct Method {
  const char* key;
  const char* label;
  bool integrated;
  int weight;  // share of orders, per cent
};
// The weights add up to 100 to match a draw from 0 to 99; with a smaller sum, some orders would
// get no method. The report and the finance page list methods in this order.
constexpr Method kMethods[] = {
    {"cash", "Naqd pul", true, 50}, {"card", "Karta (terminal)", true, 18}, {"payme", "Payme", true, 22},
    {"click", "Click", true, 10},   {"uzum", "Uzum Bank", false, 0},
};

struct Promo {
  const char* code;
  int percent;          // 0: a fixed amount
  std::int64_t amount;  // the fixed amount, or the cap of a percentage
};
constexpr Promo kPromos[] = {{"YOZ20", 20, 15000}, {"BIRINCHI", 0, 10000}};

const char* const kRules[] = {
    "Komissiya faqat yetkazilgan buyurtmalarning taom summasidan olinadi; yetkazish haqi va chegirma kirmaydi.",
    "Naqd va terminal orqali to'lovlar restoranda qoladi, komissiya balansdan yechiladi.",
    "Onlayn to'lovlar (Payme, Click) ertasi kuni hisob-kitob qilinadi.",
    "Bekor qilingan onlayn buyurtmaning puli mijozga qaytariladi; komissiya olinmaydi.",
    "Balansni faqat Markaziy Admin to'ldiradi yoki tuzatadi.",
};

const char* actor_label(const std::string& actor) {
  if (actor == "restaurant") return "Restoran";
  if (actor == "customer") return "Mijoz";
  return "Tizim";
}

std::string two(unsigned v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// The minute counts from local midnight and may run past 1440. Minute 600 is 10:00 in Tashkent,
// 05:00 UTC; minutes below 300 fall on the UTC date before.
Clock::time_point moment(Day day, int minute) {
  // Tashkent is UTC+5 all year.
  return Clock::time_point(day) + minutes(minute) - hours(5);
}

// Takes a copy because it sorts. It needs at least one sample, which timing() makes sure of. An
// even count averages the middle two: 3, 4.5, 5 and 8 give 4.75.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const auto n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Json timing(std::vector<double> samples) {
  Json t;
  t["median"] = samples.empty() ? Json(nullptr) : Json(median(samples));
  t["count"] = samples.size();
  return t;
}

// Half-minute steps, as the platform rounds its medians.
double half_minutes(std::mt19937& r, int low, int high) {
  return std::uniform_int_distribution<int>(low * 2, high * 2)(r) / 2.0;
}

template <class T>
const T& pick(std::mt19937& r, const std::vector<T>& from) {
  // The list must not be empty. The result refers into it, so a caller passing a temporary has to
  // copy the string within the same statement.
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(r)];
}

// The orders of one day, made from the day's own seed.
std::vector<FinanceBook::Order> simulate_day(Day day, int& number) {
  // The seed makes a day's orders independent of how many days come before; only their numbers and
  // ids follow the running counter. Each draw advances the generator, so adding or removing one
  // shifts everything drawn later that day.
  const auto day_number = day.time_since_epoch().count();
  std::mt19937 r(static_cast<std::uint32_t>(day_number * 7919 + 17));
  const unsigned wd = weekday(day).c_encoding();  // Sunday is 0
  const int base = wd == 5 ? 32 : wd == 6 ? 38 : wd == 0 ? 34 : 26;
  const int count = base + std::uniform_int_distribution<int>(-4, 8)(r);
  std::vector<FinanceBook::Order> out;
  const auto menu = demo::menu();
  for (int i = 0; i < count; ++i) {
    FinanceBook::Order o;
    o.day = day;
    const int slot = std::uniform_int_distribution<int>(0, 99)(r);
    o.minute = slot < 35   ? std::uniform_int_distribution<int>(11 * 60 + 30, 14 * 60 + 30)(r)
               : slot < 80 ? std::uniform_int_distribution<int>(17 * 60 + 30, 21 * 60 + 30)(r)
                           : std::uniform_int_distribution<int>(10 * 60, 23 * 60 + 30)(r);
    ++number;
    o.number = "TV-" + std::to_string(number);
    o.id = "ord_h" + std::to_string(number);
    o.pickup = std::uniform_int_distribution<int>(0, 99)(r) < 15;
    int m = std::uniform_int_distribution<int>(0, 99)(r);
    // Walks the weights by subtraction. A draw of 75 passes cash and becomes 25, passes card and
    // becomes 7, and 7 is below 22, so payme is chosen. A weight of 0 can never match.
    for (const auto& method : kMethods) {
      if (m < method.weight) {
        o.method = method.key;
        break;
      }
      m -= method.weight;
    }
    // A main dish or two, often a side or a drink.
    const int mains = std::uniform_int_distribution<int>(0, 99)(r) < 70 ? 1 : 2;
    // The index ranges rely on the order of demo::menu(): 0 to 4 here, 5 to 7 for the next line
    // and 8 to the end for the last, so the menu needs at least nine dishes.
    for (int k = 0; k < mains; ++k) {
      o.lines.emplace_back(std::uniform_int_distribution<std::size_t>(0, 4)(r),
                           std::uniform_int_distribution<int>(0, 99)(r) < 75 ? 1 : 2);
    }
    if (std::uniform_int_distribution<int>(0, 99)(r) < 55)
      o.lines.emplace_back(std::uniform_int_distribution<std::size_t>(5, 7)(r), 1);
    if (std::uniform_int_distribution<int>(0, 99)(r) < 60) {
      o.lines.emplace_back(std::uniform_int_distribution<std::size_t>(8, menu.size() - 1)(r),
                           std::uniform_int_distribution<int>(1, 2)(r));
    }
    for (const auto& [dish, quantity] : o.lines) o.subtotal += menu[dish].price * quantity;
    o.fee = o.pickup ? 0 : 8000 + 1000 * std::uniform_int_distribution<int>(0, 4)(r);
    if (std::uniform_int_distribution<int>(0, 99)(r) < 7) {
      const auto& promo = kPromos[std::uniform_int_distribution<int>(0, 1)(r)];
      o.promo = promo.code;
      // A percentage is rounded down to whole thousands, then capped. With 20 per cent and a cap
      // of 15000, a subtotal of 57000 gives 11400, hence 11000, and one of 90000 gives 18000,
      // hence 15000.
      o.discount =
          promo.percent == 0 ? promo.amount : std::min(promo.amount, o.subtotal * promo.percent / 100 / 1000 * 1000);
    }
    o.accept = half_minutes(r, 1, 4);
    o.kitchen = half_minutes(r, 11, 24);
    o.delivery_leg = o.pickup ? 0 : half_minutes(r, 14, 34);
    o.total_minutes = o.accept + o.kitchen + half_minutes(r, 2, 8) + o.delivery_leg;

    // One draw out of a thousand decides the outcome, so the limits must stay in rising order.
    // Online orders fail to pay on 0 to 39 and are rejected on 40 to 69; others are rejected on 0
    // to 69. Then come cancellations up to 129 and, for deliveries only, a missing courier up to
    // 139. The rest are delivered.
    const int fate = std::uniform_int_distribution<int>(0, 999)(r);
    if (o.online() && fate < 40) {
      o.outcome = Outcome::Cancelled;
      o.payment_failed = true;
      o.reason = "To'lov amalga oshmadi";
      o.actor = "system";
    } else if (fate < 70) {
      o.outcome = Outcome::Rejected;
      o.reason = pick(r, std::vector<std::string>{"Taom tugagan", "Oshxona band", "Restoran yopilmoqda"});
      o.actor = "restaurant";
    } else if (fate < 130) {
      o.outcome = Outcome::Cancelled;
      const bool by_customer = std::uniform_int_distribution<int>(0, 99)(r) < 70;
      o.actor = by_customer ? "customer" : "restaurant";
      o.reason = by_customer ? pick(r, std::vector<std::string>{"Mijoz fikridan qaytdi", "Yetkazish juda uzoq"})
                             : "Mahsulot tugadi";
    } else if (!o.pickup && fate < 140) {
      o.outcome = Outcome::NoCourier;
    } else {
      o.outcome = Outcome::Delivered;
      // Now and then a complaint: the online payment is paid back.
      if (o.online() && std::uniform_int_distribution<int>(0, 99)(r) < 3) o.refunded = true;
    }
    // A failed payment took no money, so there is nothing to return; other cancelled online orders
    // are paid back.
    if (o.outcome == Outcome::Cancelled && o.online() && !o.payment_failed) o.refunded = true;
    out.push_back(std::move(o));
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.minute < b.minute; });
  return out;
}

// The platform's error text for a period it refuses.
constexpr const char* kBadDate = "Sana noto'g'ri.";

Json method_label_row(const Method& m) {
  Json row;
  row["method"] = m.key;
  row["label"] = m.label;
  return row;
}

}  // namespace

std::string day_text(Day day) {
  const year_month_day d(day);
  return std::to_string(static_cast<int>(d.year())) + "-" + two(static_cast<unsigned>(d.month())) + "-" +
         two(static_cast<unsigned>(d.day()));
}

std::optional<Day> parse_day(std::string_view text) {
  // Checking length and dashes first lets the loops index the text without bounds checks.
  // "2024-3-05" fails here with nine characters, while "2024-02-30" passes the digit loop and is
  // refused by ok().
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p) {
    for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      parts[p] = parts[p] * 10 + (text[i] - '0');
    }
  }
  const year_month_day d{year(parts[0]), month(static_cast<unsigned>(parts[1])),
                         std::chrono::day(static_cast<unsigned>(parts[2]))};
  if (!d.ok()) return std::nullopt;
  return sys_days(d);
}

Day tashkent_day(Clock::time_point at) { return floor<days>(at + hours(5)); }

// Gives either a period with both end days included or the text of the refusal. A preset and
// explicit dates exclude each other.
std::variant<Period, std::string> resolve_period(const std::optional<std::string>& preset,
                                                 const std::optional<std::string>& from,
                                                 const std::optional<std::string>& to, Day today) {
  if (preset) {
    if (from || to) return std::string("Davrni yoki sanalarni tanlang, ikkalasini emas.");
    const year_month_day t(today);
    if (*preset == "today") return Period{today, today};
    if (*preset == "yesterday") return Period{today - days(1), today - days(1)};
    if (*preset == "last7") return Period{today - days(6), today};
    if (*preset == "last30") return Period{today - days(29), today};
    if (*preset == "thisMonth") return Period{sys_days(t.year() / t.month() / 1), today};
    if (*preset == "lastMonth") {
      const auto first = t.year() / t.month() / 1;
      // The day before the first of this month ends the previous month, whatever its length. In
      // January that is 31 December of the year before.
      const auto previous = sys_days(first) - days(1);
      const year_month_day p(previous);
      return Period{sys_days(p.year() / p.month() / 1), previous};
    }
    return std::string("Davr noto'g'ri.");
  }
  if (!from) return std::string("Boshlanish sanasini tanlang.");
  const auto first = parse_day(*from);
  if (!first) return std::string(kBadDate);
  // Without an end date the period runs to today or to its full length, whichever is earlier: from
  // 2024-01-01 it reaches at most 2024-04-01. A start after today puts the end before the start,
  // which is refused below.
  Day last = std::min(today, *first + days(kMaxPeriodDays - 1));
  if (to) {
    const auto given = parse_day(*to);
    if (!given) return std::string(kBadDate);
    last = *given;
  }
  if (last < *first) return std::string("Tugash sanasi boshlanishdan oldin bo'lmasin.");
  if ((last - *first).count() >= kMaxPeriodDays) return std::string("Davr 92 kundan oshmasin.");
  return Period{*first, last};
}

// history_days includes today, so 1 means today alone. first_ is computed from today_, so the
// class has to declare today_ first, as members are initialised in declaration order.
FinanceBook::FinanceBook(Clock::time_point now, int history_days)
    : now_(now), today_(tashkent_day(now)), first_(today_ - days(history_days - 1)) {
  const int now_minute = static_cast<int>(duration_cast<minutes>(now + hours(5) - Clock::time_point(today_)).count());
  int number = 4000;
  for (Day d = first_; d <= today_; d += days(1)) {
    for (auto& o : simulate_day(d, number)) {
      if (d == today_) {
        // Orders later than now are dropped, though they have used up their numbers. At 14:00,
        // minute 840, a delivered order from minute 781 onwards becomes active again, while one
        // from minute 780 stays delivered.
        if (o.minute > now_minute) continue;
        // What was placed in the last hour is still on its way.
        if (o.minute > now_minute - 60 && o.outcome == Outcome::Delivered) {
          o.outcome = Outcome::Active;
          o.refunded = false;
        }
      }
      orders_.push_back(std::move(o));
    }
  }

  // The ledger: a commission line for each delivered order, a reversal when its payment was
  // paid back, the Central Admin's top-up each Monday (last week's commissions, rounded up to
  // 100 000 so'm) and a small adjustment on the 15th of each month.
  std::int64_t week_commission = 0;
  auto add = [&](LedgerLine line) {
    line.id = "led_" + std::to_string(++line_number_);
    ledger_.push_back(std::move(line));
  };
  // One cursor passes through all orders as the days advance, which works only because orders_ is
  // grouped by ascending day.
  std::size_t next = 0;
  for (Day d = first_; d <= today_; d += days(1)) {
    const year_month_day ymd(d);
    if (weekday(d) == Monday && d != first_ && moment(d, 10 * 60) <= now_) {
      LedgerLine top_up;
      top_up.kind = "TOP_UP";
      // Adding 99999 before dividing rounds up: 312500 becomes 400000, 300000 stays, and 0 books
      // no line. Monday's own orders are booked after this step, so they count towards the next
      // top-up.
      top_up.amount = (week_commission + 99999) / 100000 * 100000;
      top_up.reason = "Bank o'tkazmasi";
      top_up.actor_name = "Nilufar Saidova (Markaziy Admin)";
      top_up.at = moment(d, 10 * 60);
      if (top_up.amount > 0) add(std::move(top_up));
      week_commission = 0;
    }
    if (ymd.day() == std::chrono::day(15) && moment(d, 16 * 60) <= now_) {
      LedgerLine adjustment;
      adjustment.kind = "ADJUSTMENT";
      adjustment.amount = -25000;
      adjustment.reason = "Qadoqlash materiallari (oylik)";
      adjustment.actor_name = "Nilufar Saidova (Markaziy Admin)";
      adjustment.at = moment(d, 16 * 60);
      add(std::move(adjustment));
    }
    for (; next < orders_.size() && orders_[next].day == d; ++next) {
      const Order& o = orders_[next];
      if (o.outcome != Outcome::Delivered) continue;
      // The cast drops a half minute, so 41.5 becomes 41. A slow or late order can be delivered
      // after now_ or after midnight; its line is booked all the same, and readers skip it until
      // now_ reaches it.
      add_commission(next, moment(d, o.minute) + minutes(static_cast<int>(o.total_minutes)), week_commission);
    }
  }
  chain_balances();
}

// Books the commission of one delivered order and, if it was refunded, a reversal three hours
// later. A given id names the commission, and the reversal adds "_r"; with an empty id both take
// running numbers.
void FinanceBook::add_commission(std::size_t order, Clock::time_point delivered_at, std::int64_t& week_commission,
                                 const std::string& id) {
  const Order& o = orders_[order];
  auto add = [&](LedgerLine line) {
    line.id = id.empty() ? "led_" + std::to_string(++line_number_) : id + (line.kind == "REVERSAL" ? "_r" : "");
    line.order = static_cast<int>(order);
    // Amounts are signed: a commission of -7125 raises the week's sum by 7125, and its reversal of
    // 7125 takes that off again.
    week_commission -= line.amount;
    ledger_.push_back(std::move(line));
  };
  LedgerLine commission;
  commission.kind = "RESTAURANT_COMMISSION";
  commission.base_amount = o.commission_base();
  commission.amount = -(o.commission_base() * kRateBps / 10000);
  commission.at = delivered_at;
  add(std::move(commission));
  if (o.refunded) {
    // An index and not a reference, because add() appends to the ledger and may move its elements.
    // It holds only until the ledger is sorted, so both links are set here.
    const std::size_t reversed = ledger_.size() - 1;
    LedgerLine reversal;
    reversal.kind = "REVERSAL";
    reversal.amount = -ledger_[reversed].amount;
    reversal.reverses_id = ledger_[reversed].id;
    reversal.reason = "Mijoz shikoyati: to'lov qaytarildi";
    reversal.actor_name = "Tizim";
    reversal.at = delivered_at + hours(3);
    add(std::move(reversal));
    ledger_[reversed].reversed_by = ledger_.back().id;
  }
}

void FinanceBook::chain_balances() {
  // The stable sort keeps lines of the same moment in booking order. Each change to the ledger has
  // to end here, since one line alters the balances of those after it: -7125 first takes 1500000
  // to 1492875, where the next begins.
  std::stable_sort(ledger_.begin(), ledger_.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  // The running balance follows the lines in time order.
  std::int64_t balance = kOpeningBalance;
  for (auto& line : ledger_) {
    line.balance_before = balance;
    balance += line.amount;
    line.balance_after = balance;
  }
}

namespace {

// Whole minutes from `from` to `to` in half-minute steps, as the platform rounds its medians; 0
// when either is missing.
double minutes_between(const Json& record, const char* from, const char* to) {
  const auto a = parse_rfc3339(text_of(record, from));
  const auto b = parse_rfc3339(text_of(record, to));
  if (!a || !b || *b < *a) return 0;
  // The integer division rounds down to half minutes: 100 seconds give 3 steps, or 1.5 minutes.
  return static_cast<double>(duration_cast<seconds>(*b - *a).count() / 30) / 2.0;
}

// Missing, null, text and fractional values count as 0.
std::int64_t amount_of(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

}  // namespace

// Replaces the current day with the given records and books their commissions anew, so it can be
// called again and again. now_ only moves forward, while today_ stays as constructed, and records
// of another day are passed over.
void FinanceBook::take_today(const std::vector<Json>& records, Clock::time_point now) {
  now_ = std::max(now_, now);
  // Today's orders are the last ones; their ledger lines go with them.
  const auto first_today = static_cast<std::size_t>(
      std::find_if(orders_.begin(), orders_.end(), [this](const Order& o) { return o.day == today_; }) -
      orders_.begin());
  // Cutting only the tail leaves the indexes in older ledger lines valid. Without orders today,
  // first_today equals the size and nothing is cut.
  orders_.resize(first_today);
  // A negative order marks a line that belongs to no order, so it stays.
  std::erase_if(ledger_, [&](const LedgerLine& line) { return line.order >= static_cast<int>(first_today); });

  const auto menu = demo::menu();
  std::vector<Order> today;
  for (const auto& record : records) {
    const auto placed = parse_rfc3339(text_of(record, "createdAt"));
    if (!placed || tashkent_day(*placed) != today_) continue;
    Order o;
    o.day = today_;
    o.minute = static_cast<int>(duration_cast<minutes>(*placed + hours(5) - Clock::time_point(today_)).count());
    o.id = text_of(record, "id");
    o.number = text_of(record, "orderNumber");
    o.pickup = text_of(record, "deliveryType") == "PICKUP";
    const std::string method = text_of(record, "paymentMethod");
    o.method = method == "cash" || method == "card" || method == "click" ? method : "payme";
    if (record.contains("items") && record["items"].is_array()) {
      for (const auto& item : record["items"]) {
        const std::string name = text_of(item, "name");
        const auto dish = std::find_if(menu.begin(), menu.end(), [&](const auto& d) { return name == d.name; });
        // A dish not on the menu gets no line, but the order's money stays complete because the
        // subtotal comes from the record.
        if (dish == menu.end()) continue;
        const std::int64_t quantity = amount_of(item, "quantity");
        o.lines.emplace_back(static_cast<std::size_t>(dish - menu.begin()), static_cast<int>(quantity));
        // Pushed together with the line so that both lists share one index. report() prefers this
        // amount and falls back to the menu price when the list has no entry.
        o.line_amounts.push_back(amount_of(item, "unitPrice") * quantity);
      }
    }
    o.subtotal = amount_of(record, "subtotal");
    o.fee = amount_of(record, "deliveryFee");
    o.discount = amount_of(record, "discount");
    o.promo = text_of(record, "promoCode");
    o.reason = text_of(record, "statusReason");
    o.actor = "restaurant";
    const std::string status = text_of(record, "status");
    // A status not named here counts as still active and earns no commission.
    o.outcome = status == "DELIVERED"    ? Outcome::Delivered
                : status == "CANCELLED"  ? Outcome::Cancelled
                : status == "REJECTED"   ? Outcome::Rejected
                : status == "NO_COURIER" ? Outcome::NoCourier
                                         : Outcome::Active;
    // value() falls back only when the key is absent; a payment of null comes through as null,
    // hence the is_object test.
    const Json payment = record.value("payment", Json::object());
    o.refunded = payment.is_object() && text_of(payment, "status") == "REFUNDED";
    o.accept = minutes_between(record, "createdAt", "confirmedAt");
    o.kitchen = minutes_between(record, "confirmedAt", "readyAt");
    o.delivery_leg = o.pickup ? 0 : minutes_between(record, "pickedUpAt", "deliveredAt");
    o.total_minutes = minutes_between(record, "createdAt", "deliveredAt");
    today.push_back(std::move(o));
  }
  std::stable_sort(today.begin(), today.end(), [](const auto& a, const auto& b) { return a.minute < b.minute; });

  // The week's commission only feeds next Monday's top-up, which today's lines never reach.
  std::int64_t week_commission = 0;
  for (auto& o : today) {
    orders_.push_back(std::move(o));
    const std::size_t index = orders_.size() - 1;
    if (orders_[index].outcome != Outcome::Delivered) continue;
    // The order does not keep its delivery time, so the record is looked up again. The search
    // finds one, as the id was copied from these records.
    const auto record = std::find_if(records.begin(), records.end(),
                                     [&](const Json& r) { return text_of(r, "id") == orders_[index].id; });
    // A missing delivery time counts as now_, and a later one is pulled back to it; otherwise the
    // readers would hide the commission of an order already shown as delivered.
    const auto delivered = parse_rfc3339(text_of(*record, "deliveredAt"));
    // Named after the order, so that a line keeps its name from one request to the next.
    add_commission(index, std::min(delivered.value_or(now_), now_), week_commission, "led_" + orders_[index].id);
  }
  chain_balances();
}

// Counts only lines that are due. Later ones sort last, so this equals the balance after the
// newest line due.
std::int64_t FinanceBook::balance() const {
  std::int64_t b = kOpeningBalance;
  for (const auto& line : ledger_) {
    if (line.at <= now_) b += line.amount;
  }
  return b;
}

// Both end days are included. The pointers lead into orders_ and must not be kept across
// take_today.
std::vector<const FinanceBook::Order*> FinanceBook::orders_in(const Period& period) const {
  std::vector<const Order*> out;
  for (const auto& o : orders_) {
    if (o.day >= period.from && o.day <= period.to) out.push_back(&o);
  }
  return out;
}

// Goes through the period's orders once to fill the tallies, then writes them out as JSON.
// Everything after the Delivered check in the loop covers delivered orders only.
Json FinanceBook::report(const Period& period) const {
  const auto orders = orders_in(period);
  const auto menu = demo::menu();
  std::int64_t count = 0, delivered = 0, cancelled = 0, rejected = 0, no_courier = 0, active = 0;
  std::int64_t subtotal = 0, fee = 0, discount = 0, delivered_total = 0, cash_courier = 0, cash_counter = 0;
  std::int64_t paid = 0, refunded = 0, pending_count = 0, pending_amount = 0;
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> by_method;  // orders, total
  std::map<std::string, std::array<std::int64_t, 4>> by_provider;          // orders, paid, refunded, net
  std::vector<double> accept, kitchen, leg, total;
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> by_actor;  // cancelled, rejected
  std::map<std::string, std::int64_t> reasons;
  std::map<std::size_t, std::array<std::int64_t, 3>> dishes;  // quantity, amount, orders
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> promos;
  // The columns are orders, delivered, cancelled, rejected, delivered total, cash and online net.
  // Active orders and those without a courier have no column, so the first can exceed the sum of
  // the next three.
  std::map<Day, std::array<std::int64_t, 7>> day_rows;
  // Each day gets a row up front, so that days without orders appear as zeros.
  for (Day d = period.from; d <= period.to; d += days(1)) day_rows[d] = {};

  for (const Order* o : orders) {
    auto& row = day_rows[o->day];
    ++count;
    ++row[0];
    switch (o->outcome) {
      case Outcome::Delivered: ++delivered; break;
      case Outcome::Cancelled: ++cancelled; break;
      case Outcome::Rejected: ++rejected; break;
      case Outcome::NoCourier: ++no_courier; break;
      case Outcome::Active: ++active; break;
    }
    // Take a refunded order of 60000 with today on 10 May. Placed on 9 May, it counts as paid and
    // pending, and the net stays 60000; placed on 8 May, it counts as refunded, and the net is 0.
    if (o->paid_online() && o->outcome != Outcome::Active && o->outcome != Outcome::NoCourier) {
      paid += o->total();
      auto& p = by_provider[o->method];
      ++p[0];
      p[1] += o->total();
      // A refund of the last two days is still under way.
      if (o->refunded && o->day >= today_ - days(1)) {
        ++pending_count;
        pending_amount += o->total();
      } else if (o->refunded) {
        refunded += o->total();
        p[2] += o->total();
      }
      p[3] = p[1] - p[2];
      row[6] += o->total() - (o->refunded && o->day < today_ - days(1) ? o->total() : 0);
    }
    if (o->outcome == Outcome::Cancelled || o->outcome == Outcome::Rejected) {
      auto& a = by_actor[o->actor];
      (o->outcome == Outcome::Cancelled ? a.first : a.second) += 1;
      ++reasons[o->reason];
      ++row[o->outcome == Outcome::Cancelled ? 2 : 3];
    }
    if (o->outcome != Outcome::Delivered) continue;
    ++row[1];
    row[4] += o->total();
    if (o->method == "cash") row[5] += o->total();
    subtotal += o->subtotal;
    fee += o->fee;
    discount += o->discount;
    delivered_total += o->total();
    auto& m = by_method[o->method];
    ++m.first;
    m.second += o->total();
    if (o->method == "cash") (o->pickup ? cash_counter : cash_courier) += o->total();
    accept.push_back(o->accept);
    kitchen.push_back(o->kitchen);
    // Pickups have no delivery leg, and their zeros would pull the median down.
    if (!o->pickup) leg.push_back(o->delivery_leg);
    total.push_back(o->total_minutes);
    for (std::size_t i = 0; i < o->lines.size(); ++i) {
      const auto [dish, quantity] = o->lines[i];
      auto& d = dishes[dish];
      d[0] += quantity;
      d[1] += i < o->line_amounts.size() ? o->line_amounts[i] : menu[dish].price * quantity;
      ++d[2];
    }
    if (!o->promo.empty()) {
      auto& p = promos[o->promo];
      ++p.first;
      p.second += o->discount;
    }
  }
  Json money;
  money["deliveredSubtotal"] = subtotal;
  money["deliveredDeliveryFee"] = fee;
  money["deliveredDiscount"] = discount;
  money["deliveredTotal"] = delivered_total;
  // Adding half the count rounds to the nearest whole: 200000 over 3 orders gives 200001 / 3 =
  // 66667. Without deliveries the division is avoided.
  money["averageCheck"] = delivered == 0 ? 0 : (delivered_total + delivered / 2) / delivered;
  money["byMethod"] = Json::array();
  for (const auto& method : kMethods) {
    auto it = by_method.find(method.key);
    if (it == by_method.end()) continue;
    Json row = method_label_row(method);
    row["orders"] = it->second.first;
    row["total"] = it->second.second;
    money["byMethod"].push_back(std::move(row));
  }
  money["cashByCourier"] = cash_courier;
  money["cashAtCounter"] = cash_counter;
  Json online;
  online["paid"] = paid;
  online["refunded"] = refunded;
  online["net"] = paid - refunded;
  online["refundsPending"] = {{"count", pending_count}, {"amount", pending_amount}};
  online["byProvider"] = Json::array();
  for (const auto& [provider, p] : by_provider) {
    // Used without a test for the end, because each order's method is a key of kMethods: it is
    // drawn from that table, or take_today maps unknown methods to payme.
    const auto* method =
        std::find_if(std::begin(kMethods), std::end(kMethods), [&](const Method& m) { return provider == m.key; });
    online["byProvider"].push_back({{"provider", provider},
                                    {"label", method->label},
                                    {"orders", p[0]},
                                    {"paid", p[1]},
                                    {"refunded", p[2]},
                                    {"net", p[3]}});
  }
  money["online"] = std::move(online);

  Json closed;
  closed["byActor"] = Json::array();
  for (const auto& [actor, counts] : by_actor) {
    closed["byActor"].push_back(
        {{"actor", actor}, {"label", actor_label(actor)}, {"cancelled", counts.first}, {"rejected", counts.second}});
  }
  // The map hands over the reasons in alphabetical order, and the stable sort keeps that order
  // among equal counts.
  std::vector<std::pair<std::string, std::int64_t>> reason_rows(reasons.begin(), reasons.end());
  std::stable_sort(reason_rows.begin(), reason_rows.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  closed["reasons"] = Json::array();
  for (const auto& [reason, n] : reason_rows) closed["reasons"].push_back({{"reason", reason}, {"count", n}});

  Json day_list = Json::array();
  for (const auto& [d, row] : day_rows) {
    day_list.push_back({{"day", day_text(d)},
                        {"orders", row[0]},
                        {"delivered", row[1]},
                        {"cancelled", row[2]},
                        {"rejected", row[3]},
                        {"deliveredTotal", row[4]},
                        {"cash", row[5]},
                        {"onlineNet", row[6]}});
  }
  std::vector<std::pair<std::size_t, std::array<std::int64_t, 3>>> dish_rows(dishes.begin(), dishes.end());
  std::stable_sort(dish_rows.begin(), dish_rows.end(),
                   [](const auto& a, const auto& b) { return a.second[1] > b.second[1]; });
  Json dish_list = Json::array();
  for (const auto& [dish, d] : dish_rows) {
    dish_list.push_back(
        {{"foodId", menu[dish].id}, {"name", menu[dish].name}, {"quantity", d[0]}, {"amount", d[1]}, {"orders", d[2]}});
  }
  Json promo_list = Json::array();
  for (const auto& [code, p] : promos)
    promo_list.push_back({{"code", code}, {"orders", p.first}, {"discount", p.second}});

  Json report;
  report["period"] = {
      {"from", day_text(period.from)}, {"to", day_text(period.to)}, {"days", (period.to - period.from).count() + 1}};
  report["generatedAt"] = rfc3339(now_);
  report["totals"] = {{"orders", count},      {"delivered", delivered},  {"cancelled", cancelled},
                      {"rejected", rejected}, {"noCourier", no_courier}, {"active", active}};
  report["money"] = std::move(money);
  report["timing"] = {
      {"accept", timing(accept)}, {"kitchen", timing(kitchen)}, {"deliveryLeg", timing(leg)}, {"total", timing(total)}};
  report["closed"] = std::move(closed);
  report["days"] = std::move(day_list);
  report["dishes"] = std::move(dish_list);
  report["promos"] = std::move(promo_list);
  // Wrapped under its own name, which workbook() has to unwrap; finance() returns its page without
  // a wrapper.
  return Json{{"report", std::move(report)}};
}

// Joins two views of the period: the restaurant figures count orders by the day they were placed,
// the ledger sums count lines by the day they were booked. A commission booked after midnight can
// fall outside its order's period, so the two may differ at the edges.
Json FinanceBook::finance(const Period& period) const {
  const auto orders = orders_in(period);
  std::int64_t delivered = 0, cancelled = 0, gross = 0, settled = 0, base = 0, commission = 0, unsettled = 0,
               refunds = 0;
  std::map<std::string, std::array<std::int64_t, 6>> rows;  // delivered, takings, cancelled, failed, refunds, net
  for (const Order* o : orders) {
    auto& row = rows[o->method];
    // An order without a courier counts as cancelled here, whereas report() shows it separately.
    if (o->outcome == Outcome::Cancelled || o->outcome == Outcome::NoCourier) {
      ++cancelled;
      ++row[2];
    }
    if (o->payment_failed) ++row[3];
    // The same limit as in report(): refunds on orders of today and yesterday are not counted yet.
    // The two have to change together.
    if (o->refunded && o->outcome != Outcome::Active && o->day < today_ - days(1)) {
      refunds += o->total();
      row[4] += o->total();
    }
    if (o->outcome != Outcome::Delivered) continue;
    ++delivered;
    gross += o->total();
    base += o->commission_base();
    // A refunded order stays in the base but adds no commission, in line with its two ledger
    // lines, which cancel out. Orders placed before today count as settled, today's as unsettled.
    if (!o->refunded) commission += o->commission_base() * kRateBps / 10000;
    (o->day < today_ ? settled : unsettled) += 1;
    ++row[0];
    row[1] += o->total();
  }
  Json methods = Json::array();
  for (const auto& m : kMethods) {
    // The lookup creates a row of zeros for a method without orders, so the page lists the whole
    // of kMethods.
    const auto row = rows[m.key];
    methods.push_back({{"key", m.key},
                       {"label", m.label},
                       {"integrated", m.integrated},
                       {"deliveredOrders", row[0]},
                       {"takings", row[1]},
                       {"cancelledOrders", row[2]},
                       {"failedPayments", row[3]},
                       {"refunds", row[4]},
                       {"net", row[1] - row[4]}});
  }

  // The period's lines, newest first, at most 300; the sums cover every line of the period.
  std::int64_t top_ups = 0, commissions = 0, reversals = 0, adjustments = 0;
  Json ledger = Json::array();
  for (auto it = ledger_.rbegin(); it != ledger_.rend(); ++it) {
    const auto day = tashkent_day(it->at);
    if (it->at > now_ || day < period.from || day > period.to) continue;
    if (it->kind == "TOP_UP") top_ups += it->amount;
    if (it->kind == "RESTAURANT_COMMISSION") commissions += it->amount;
    if (it->kind == "REVERSAL") reversals += it->amount;
    if (it->kind == "ADJUSTMENT") adjustments += it->amount;
    // Skips the listing but not the loop, since older lines still have to reach the sums above.
    if (ledger.size() >= kLedgerPage) continue;
    // The index stays valid because take_today removes an order's lines together with the order.
    const Order* o = it->order >= 0 ? &orders_[static_cast<std::size_t>(it->order)] : nullptr;
    Json line;
    line["id"] = it->id;
    line["kind"] = it->kind;
    line["amount"] = it->amount;
    line["balanceBefore"] = it->balance_before;
    line["balanceAfter"] = it->balance_after;
    line["reversesId"] = it->reverses_id.empty() ? Json(nullptr) : Json(it->reverses_id);
    line["reversedBy"] = it->reversed_by.empty() ? Json(nullptr) : Json(it->reversed_by);
    line["orderId"] = o ? Json(o->id) : Json(nullptr);
    line["orderNumber"] = o ? Json(o->number) : Json(nullptr);
    line["rateBps"] = it->kind == "RESTAURANT_COMMISSION" ? Json(kRateBps) : Json(nullptr);
    line["baseAmount"] = it->kind == "RESTAURANT_COMMISSION" ? Json(it->base_amount) : Json(nullptr);
    line["reason"] = it->reason.empty() ? Json(nullptr) : Json(it->reason);
    line["actorName"] = it->actor_name.empty() ? Json(nullptr) : Json(it->actor_name);
    line["createdAt"] = rfc3339(it->at);
    ledger.push_back(std::move(line));
  }

  Json restaurant;
  restaurant["currentRateBps"] = kRateBps;
  restaurant["deliveredOrders"] = delivered;
  restaurant["cancelledOrders"] = cancelled;
  restaurant["gross"] = gross;
  restaurant["settledOrders"] = settled;
  restaurant["commissionableBase"] = base;
  restaurant["commission"] = commission;
  restaurant["restaurantShare"] = base - commission;
  restaurant["unsettledDelivered"] = unsettled;
  restaurant["refunds"] = refunds;
  restaurant["methods"] = std::move(methods);
  // The balance as of now_, whatever period was asked for.
  restaurant["balance"] = balance();
  restaurant["ledger"] = {
      {"topUps", top_ups}, {"commissions", commissions}, {"reversals", reversals}, {"adjustments", adjustments}};

  Json page;
  page["period"] = {
      {"from", day_text(period.from)}, {"to", day_text(period.to)}, {"days", (period.to - period.from).count() + 1}};
  page["rules"] = Json::array();
  for (const char* rule : kRules) page["rules"].push_back(rule);
  page["restaurant"] = std::move(restaurant);
  page["ledger"] = std::move(ledger);
  return page;
}

// A fixed answer that uses no state of the book.
Json FinanceBook::payment_methods() {
  return Json{{"methods", {{{"id", "cash"}, {"available", true}}, {{"id", "card"}, {"available", true}}}},
              {"catalog",
               {{{"id", "payme"}, {"available", true}},
                {{"id", "click"}, {"available", false}},
                {{"id", "uzum"}, {"available", false}}}}};
}

std::string FinanceBook::workbook_name(const Period& period) {
  return "tavrena-hisobot_" + day_text(period.from) + "_" + day_text(period.to) + ".xlsx";
}

// Has the library write a temporary file, reads it back and deletes it. An empty string means that
// the file could not be created or that closing the workbook failed.
std::string FinanceBook::workbook(const Period& period) const {
  // The new variable hides the method of the same name, hence this->. Both results are const, so
  // [] cannot add a missing key: one renamed in report() or finance() must be renamed below too.
  const Json report = this->report(period)["report"];
  const Json page = finance(period);
  // mkstemp fills in the X characters in place, so the array must be writable. Only the unique
  // name is needed, and the descriptor is closed at once.
  char path[] = "/tmp/tavrena-workbook-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return {};
  ::close(fd);

  lxw_workbook* book = workbook_new(path);
  // The same period gives the same bytes: the workbook is dated at the end of its last day.
  lxw_doc_properties properties{};
  properties.title = const_cast<char*>("Tavrena — restoran hisoboti");
  properties.company = const_cast<char*>(demo::kRestaurantName);
  // One second before the next local midnight: for a period ending on 31 March, that is 18:59:59
  // UTC on that day.
  properties.created = Clock::to_time_t(moment(period.to + days(1), 0) - seconds(1));
  workbook_set_properties(book, &properties);
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  lxw_format* money = workbook_add_format(book);
  format_set_num_format(money, "#,##0 \"so'm\"");
  lxw_format* title = workbook_add_format(book);
  format_set_bold(title);
  format_set_font_size(title, 14);

  auto header = [&](lxw_worksheet* sheet, std::initializer_list<const char*> names) {
    lxw_col_t col = 0;
    for (const char* name : names) worksheet_write_string(sheet, 0, col++, name, bold);
  };
  auto number = [](lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const Json& v, lxw_format* f = nullptr) {
    worksheet_write_number(sheet, row, col, static_cast<double>(v.get<std::int64_t>()), f);
  };

  lxw_worksheet* summary = workbook_add_worksheet(book, "Umumiy");
  worksheet_set_column(summary, 0, 0, 34, nullptr);
  worksheet_set_column(summary, 1, 1, 18, nullptr);
  worksheet_write_string(summary, 0, 0, "Tavrena — restoran hisoboti", title);
  worksheet_write_string(summary, 1, 0, demo::kRestaurantName, nullptr);
  worksheet_write_string(summary, 2, 0, ("Davr: " + day_text(period.from) + " — " + day_text(period.to)).c_str(),
                         nullptr);
  // The first four entries are counts and the rest are money. The test i >= 4 below relies on that
  // split, so adding a count means moving the limit.
  const std::pair<const char*, Json> lines[] = {
      {"Buyurtmalar", report["totals"]["orders"]},
      {"Yetkazilgan", report["totals"]["delivered"]},
      {"Bekor qilingan", report["totals"]["cancelled"]},
      {"Rad etilgan", report["totals"]["rejected"]},
      {"Taomlar summasi", report["money"]["deliveredSubtotal"]},
      {"Yetkazish haqi", report["money"]["deliveredDeliveryFee"]},
      {"Chegirmalar", report["money"]["deliveredDiscount"]},
      {"Tushum (yetkazilgan)", report["money"]["deliveredTotal"]},
      {"O'rtacha chek", report["money"]["averageCheck"]},
      {"Komissiya", page["restaurant"]["commission"]},
      {"Restoran ulushi", page["restaurant"]["restaurantShare"]},
  };
  lxw_row_t row = 4;
  for (std::size_t i = 0; i < std::size(lines); ++i, ++row) {
    worksheet_write_string(summary, row, 0, lines[i].first, nullptr);
    number(summary, row, 1, lines[i].second, i >= 4 ? money : nullptr);
  }

  lxw_worksheet* days_sheet = workbook_add_worksheet(book, "Kunlar");
  header(days_sheet, {"Kun", "Buyurtmalar", "Yetkazilgan", "Bekor", "Rad", "Tushum", "Naqd", "Onlayn (sof)"});
  worksheet_set_column(days_sheet, 0, 7, 14, nullptr);
  row = 1;
  for (const auto& d : report["days"]) {
    worksheet_write_string(days_sheet, row, 0, d["day"].get<std::string>().c_str(), nullptr);
    lxw_col_t col = 1;
    // Both key lists must follow the order of the titles above: columns 1 to 4 are counts, 5 to 7
    // are money.
    for (const char* key : {"orders", "delivered", "cancelled", "rejected"}) number(days_sheet, row, col++, d[key]);
    for (const char* key : {"deliveredTotal", "cash", "onlineNet"}) number(days_sheet, row, col++, d[key], money);
    ++row;
  }

  lxw_worksheet* dish_sheet = workbook_add_worksheet(book, "Taomlar");
  header(dish_sheet, {"Taom", "Soni", "Buyurtmalar", "Summa"});
  worksheet_set_column(dish_sheet, 0, 0, 26, nullptr);
  worksheet_set_column(dish_sheet, 1, 3, 14, nullptr);
  row = 1;
  for (const auto& d : report["dishes"]) {
    worksheet_write_string(dish_sheet, row, 0, d["name"].get<std::string>().c_str(), nullptr);
    number(dish_sheet, row, 1, d["quantity"]);
    number(dish_sheet, row, 2, d["orders"]);
    number(dish_sheet, row, 3, d["amount"], money);
    ++row;
  }

  lxw_worksheet* method_sheet = workbook_add_worksheet(book, "To'lov usullari");
  header(method_sheet, {"Usul", "Buyurtmalar", "Tushum", "Bekor", "Muvaffaqiyatsiz", "Qaytarilgan", "Sof"});
  worksheet_set_column(method_sheet, 0, 6, 16, nullptr);
  row = 1;
  for (const auto& m : page["restaurant"]["methods"]) {
    worksheet_write_string(method_sheet, row, 0, m["label"].get<std::string>().c_str(), nullptr);
    number(method_sheet, row, 1, m["deliveredOrders"]);
    number(method_sheet, row, 2, m["takings"], money);
    number(method_sheet, row, 3, m["cancelledOrders"]);
    number(method_sheet, row, 4, m["failedPayments"]);
    number(method_sheet, row, 5, m["refunds"], money);
    number(method_sheet, row, 6, m["net"], money);
    ++row;
  }

  // Closing writes the file and frees the workbook with its sheets and formats, so none of them
  // may be used afterwards, and the bytes can be read only from here on.
  const lxw_error closed = workbook_close(book);
  std::string bytes;
  if (closed == LXW_NO_ERROR) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
  }
  ::unlink(path);
  return bytes;
}

}  // namespace tavrena::testing::finance_demo
