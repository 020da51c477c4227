/*
 * Keeps a list of orders as JSON records and answers the restaurant's calls to list, read and move
 * them or restart a courier search. The list stays sorted newest first, which is what paging by
 * cursor relies on. HTTP moves, customer cancellations and moves from other devices all go through
 * one function that locks the list, finds the order and lets a callback edit it. The callback
 * signals a real change by filling in a timestamp, and the refresh event goes out after the lock
 * is released.
 */
#include "order_routes.hpp"

#include <algorithm>
#include <cctype>

#include "http_text.hpp"

namespace tavrena::testing {

namespace {

// The moves the platform allows a restaurant to make.
bool move_allowed(const std::string& from, const std::string& to, const std::string& delivery) {
  if (from == to) return true;  // repeating a move answers the order as it stands
  // Cancelling works from CONFIRMED up to READY_FOR_PICKUP, including the courier states before
  // pickup. A PENDING order can't be cancelled here; the next rule gives it REJECTED instead.
  if (to == "CANCELLED") {
    return from != "DELIVERED" && from != "REJECTED" && from != "CANCELLED" && from != "PICKED_UP" &&
           from != "COURIER_GOING_TO_CUSTOMER" && from != "PENDING" && from != "AWAITING_PAYMENT";
  }
  if (from == "PENDING") return to == "CONFIRMED" || to == "REJECTED";
  if (from == "CONFIRMED") return to == "PREPARING";
  // All these states lead to READY_FOR_PICKUP, so the courier search doesn't hold the kitchen up.
  // COURIER_SEARCHING can be entered from NO_COURIER alone: PREPARING to COURIER_SEARCHING is
  // refused.
  if (from == "PREPARING" || from == "COURIER_SEARCHING" || from == "NO_COURIER" || from == "COURIER_ASSIGNED" ||
      from == "COURIER_GOING_TO_RESTAURANT")
    return to == "READY_FOR_PICKUP" || (from == "NO_COURIER" && to == "COURIER_SEARCHING");
  // The restaurant closes an order itself when the customer collects it; with delivery type
  // DELIVERY this move is refused.
  if (from == "READY_FOR_PICKUP") return to == "DELIVERED" && delivery == "PICKUP";
  return false;
}

// Accepts "milliseconds:id", for example "2000:b" if "b" passes is_id. At most 15 digits may
// precede the colon, so the std::stoll in list() can neither overflow nor meet a non-digit.
bool cursor_valid(std::string_view cursor) {
  auto colon = cursor.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 15) return false;
  auto digits = cursor.substr(0, colon);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
         is_id(cursor.substr(colon + 1));
}

// Takes the record by value, so the empty timeline goes into the answer and not into the stored
// order.
Json with_timeline(Json record) {
  if (!record.contains("timeline")) record["timeline"] = Json::array();
  return record;
}

Answer order_not_found() { return error_answer(404, "Buyurtma topilmadi.", "ORDER_NOT_FOUND"); }

// The stored order with that id in a list of them (const or not), or null.
auto* find_in(auto& orders, const std::string& id) {
  // Taking the type from the list gives Stored* or const Stored*, the same type as &order below; a
  // plain nullptr return would break the deduction of the auto result.
  decltype(&orders.front()) found = nullptr;
  for (auto& order : orders) {
    if (text_of(order.record, "id") == id) return &order;
  }
  return found;
}

}  // namespace

// A page size of 0 is raised to 1. list() depends on this: with a limit of 0 it would build a
// cursor from `last` before any order had been visited.
OrderRoutes::OrderRoutes(RouteTable& routes, EventRoutes& events, const PlatformDoubleOptions& options)
    : events_(events), page_size_(std::max<std::size_t>(1, options.orders_page_size)), rules_(options.order_rules) {
  routes.add("GET", "/api/orders", Access::Staff, [this](const Call& c) { return list(c); });
  routes.add("GET", "/api/orders/{id}", Access::Staff, [this](const Call& c) { return read(c); });
  routes.add("PATCH", "/api/orders/{id}", Access::Staff, [this](const Call& c) { return move(c); });
  routes.add("POST", "/api/orders/{id}/dispatch", Access::Staff, [this](const Call& c) { return dispatch(c); });
}

void OrderRoutes::add(Json order) {
  std::string at;
  {
    std::lock_guard lock(mu_);
    insert_locked(std::move(order));
    at = rfc3339(Clock::now());
  }
  // Sent after the lock is released, so the event stream never runs while the orders are locked.
  events_.nudge("order", at);
}

std::optional<Json> OrderRoutes::get(const std::string& id) const {
  std::lock_guard lock(mu_);
  auto* order = find_locked(id);
  if (!order) return std::nullopt;
  return order->record;
}

bool OrderRoutes::update(const std::string& id, const std::function<void(Json&)>& change) {
  std::string at;
  {
    std::lock_guard lock(mu_);
    auto* order = find_locked(id);
    if (!order) return false;
    // The callback edits a copy, so the stored order stays as it was if it throws. The copy is
    // then inserted anew, which moves the order to its right place when "createdAt" was changed.
    Json record = order->record;
    change(record);
    at = rfc3339(Clock::now());
    record["updatedAt"] = at;
    insert_locked(std::move(record));
  }
  events_.nudge("order", at);
  return true;
}

std::vector<Json> OrderRoutes::all() const {
  std::vector<Json> list;
  for_each([&](const Json& record) { list.push_back(record); });
  return list;
}

void OrderRoutes::clear() {
  std::lock_guard lock(mu_);
  orders_.clear();
}

// The callback runs with the non-recursive mutex held, so it must not call back into methods of
// this object that lock.
void OrderRoutes::for_each(const std::function<void(const Json&)>& visit) const {
  std::lock_guard lock(mu_);
  for (const auto& order : orders_) visit(order.record);
}

bool OrderRoutes::cancel_by_customer(const std::string& id, const std::string& reason) {
  bool cancelled = false;
  // The answers returned here are discarded; `cancelled` carries the result. Leaving `at` empty on
  // the early return means no event is sent.
  change(id, [&](Json& o, std::string& at) {
    const auto from = text_of(o, "status");
    if (from != "PENDING" && from != "AWAITING_PAYMENT" && from != "CONFIRMED") return Answer{};
    at = rfc3339(Clock::now());
    o["status"] = "CANCELLED";
    o["updatedAt"] = at;
    o["statusReason"] = reason;
    const bool named = o.contains("customer") && o["customer"].is_object();
    const std::string customer = named ? o["customer"].value("fullName", "Mijoz") : "Mijoz";
    add_to_timeline_locked(o, "CANCELLED", "CUSTOMER", customer, reason, at);
    cancelled = true;
    return Answer{};
  });
  return cancelled;
}

void OrderRoutes::set_page_size(std::size_t size) {
  std::lock_guard lock(mu_);
  steered_page_size_ = size;
}

void OrderRoutes::rewrite_lists(ListRewrite rewrite) {
  std::lock_guard lock(mu_);
  rewrite_ = std::move(rewrite);
}

// The caller holds mu_. A "createdAt" that is missing, not a string or unparsable is replaced by
// the current time, so the sort key and the record agree.
void OrderRoutes::insert_locked(Json record) {
  Stored stored;
  auto created = record.contains("createdAt") && record["createdAt"].is_string()
                     ? parse_rfc3339(record["createdAt"].get<std::string>())
                     : std::nullopt;
  if (!created) {
    created = Clock::now();
    record["createdAt"] = rfc3339(*created);
  }
  stored.created_ms = epoch_ms(*created);
  const auto id = text_of(record, "id");
  stored.record = std::move(record);
  // The old record with this id goes first, so a replaced order appears once even when its
  // creation time differs.
  std::erase_if(orders_, [&](const Stored& o) { return text_of(o.record, "id") == id; });
  // Equal times are ordered by id, descending, which gives a strict order. list() compares cursors
  // by the same two keys, so the two must change together.
  auto newer = [](const Stored& a, const Stored& b) {
    if (a.created_ms != b.created_ms) return a.created_ms > b.created_ms;
    return a.record.value("id", "") > b.record.value("id", "");
  };
  orders_.insert(std::upper_bound(orders_.begin(), orders_.end(), stored, newer), std::move(stored));
}

// The caller holds mu_, and the pointer is good only until orders_ next changes, since inserting
// or erasing moves the vector's elements.
OrderRoutes::Stored* OrderRoutes::find_locked(const std::string& id) { return find_in(orders_, id); }

const OrderRoutes::Stored* OrderRoutes::find_locked(const std::string& id) const { return find_in(orders_, id); }

void OrderRoutes::add_to_timeline_locked(Json& order, const std::string& status, const std::string& actor_kind,
                                         const std::string& actor, const std::string& note, const std::string& at) {
  if (!order.contains("timeline") || !order["timeline"].is_array()) order["timeline"] = Json::array();
  // The counter is shared by all orders and clear() doesn't reset it, so entry ids don't repeat:
  // the first entry, on order "o7", is "tl_o7_1", and the next on any order ends in "_2". An empty
  // note is stored as null.
  order["timeline"].push_back(Json{{"id", "tl_" + text_of(order, "id") + "_" + std::to_string(++timeline_seq_)},
                                   {"status", status},
                                   {"actorKind", actor_kind},
                                   {"actorName", actor},
                                   {"note", note.empty() ? Json(nullptr) : Json(note)},
                                   {"at", at}});
}

Answer OrderRoutes::list(const Call& call) const {
  const auto timeline = call.param("timeline");
  // Timelines are left out for exactly "0"; any other value, or none, keeps them.
  const bool with_timelines = !timeline || *timeline != "0";
  std::optional<std::pair<std::int64_t, std::string>> before;
  if (const auto cursor = call.param("before")) {
    if (!cursor_valid(*cursor)) return bad_request("Kursor noto'g'ri.");
    const auto colon = cursor->find(':');
    before.emplace(std::stoll(cursor->substr(0, colon)), cursor->substr(colon + 1));
  }
  std::optional<std::size_t> asked;
  if (const auto text = call.param("limit")) {
    // The length check comes before std::stoul so that a long number can't overflow it. Accepted
    // values are 1 to 100.
    if (text->empty() || text->size() > 3 ||
        !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoul(*text) == 0 || std::stoul(*text) > 100)
      return bad_request();
    asked = std::stoul(*text);
  }

  Json answer;
  ListRewrite rewrite;
  {
    std::lock_guard lock(mu_);
    // The request's own limit wins, then the size set by set_page_size, then the one from
    // construction. Each is at least 1 here.
    const std::size_t limit = asked.value_or(steered_page_size_ != 0 ? steered_page_size_ : page_size_);
    Json list = Json::array();
    Json next = nullptr;
    const Stored* last = nullptr;
    for (const auto& order : orders_) {
      if (before) {
        const auto id = text_of(order.record, "id");
        // Compares by value, so paging goes on even if the cursor's order is gone. With orders
        // (3000,c), (2000,b), (2000,a) and limit 2, the first page is c, b with cursor "2000:b";
        // the next skips c as newer and b as equal, and starts at a.
        const bool older =
            order.created_ms < before->first || (order.created_ms == before->first && id < before->second);
        if (!older) continue;
      }
      // Checked on meeting one order more than fits, so a list that ends exactly at the limit
      // gives a null cursor, not an empty last page.
      if (list.size() == limit) {
        // There are older orders beyond this page.
        next = std::to_string(last->created_ms) + ":" + last->record.value("id", "");
        break;
      }
      last = &order;
      Json record = order.record;
      if (!with_timelines) {
        record.erase("timeline");
      } else if (!record.contains("timeline")) {
        record["timeline"] = Json::array();
      }
      list.push_back(std::move(record));
    }
    answer = Json{{"orders", std::move(list)}, {"nextCursor", next}};
    rewrite = rewrite_;
  }
  // Runs on a copy of the callback after the lock is released, so it may use this object's public
  // methods, for instance to add an order between pages.
  if (rewrite) {
    const auto cursor = call.param("before");
    rewrite(cursor ? std::optional<std::string>(*cursor) : std::nullopt, answer);
  }
  return json_answer(200, answer);
}

Answer OrderRoutes::read(const Call& call) const {
  std::lock_guard lock(mu_);
  auto* order = find_locked(call.ids[0]);
  if (!order) return order_not_found();
  return json_answer(200, Json{{"order", with_timeline(order->record)}});
}

Answer OrderRoutes::move(const Call& call) {
  // With exceptions turned off, malformed JSON comes back as a discarded value and is answered as
  // a bad request.
  auto request = Json::parse(call.body, nullptr, false);
  if (request.is_discarded() || !request.is_object() || !request.contains("status") || !request["status"].is_string() ||
      (request.contains("reason") && !request["reason"].is_string())) {
    return bad_request();
  }
  // States outside this list, such as PENDING or NO_COURIER, are refused before the order is
  // looked up, even when the platform's rules are off.
  static const std::vector<std::string> kTargets = {"CONFIRMED",        "REJECTED",  "PREPARING", "COURIER_SEARCHING",
                                                    "READY_FOR_PICKUP", "CANCELLED", "DELIVERED"};
  const auto target = request["status"].get<std::string>();
  if (std::find(kTargets.begin(), kTargets.end(), target) == kTargets.end()) {
    return bad_request("Noma'lum holat.");
  }
  // Trimmed first, so a reason of blanks counts as missing for a rejection or cancellation. The
  // length limit below counts bytes, not characters.
  const auto reason =
      request.contains("reason") ? std::string(trim(request["reason"].get<std::string>())) : std::string();
  if ((target == "REJECTED" || target == "CANCELLED") && reason.empty()) {
    return error_answer(400, "Sababni ko'rsating.", "REASON_REQUIRED");
  }
  if (reason.size() > 1200) return bad_request("Sabab juda uzun.");

  return change(call.ids[0],
                [&](Json& o, std::string& at) { return move_locked(o, at, target, reason, call.user->full_name); });
}

// Skips the request checks in move(), so a rejection or cancellation goes through without a
// reason. Repeating the current status answers 200 and so returns true.
bool OrderRoutes::move_elsewhere(const std::string& id, const std::string& status, const std::string& who) {
  return change(id, [&](Json& o, std::string& at) { return move_locked(o, at, status, "", who); }).status == 200;
}

// The caller holds mu_. A refused or repeated move returns before `at` is set, so it adds no
// timeline entry and sends no event.
Answer OrderRoutes::move_locked(Json& o, std::string& at, const std::string& target, const std::string& reason,
                                const std::string& who) {
  const auto from = text_of(o, "status");
  const auto delivery = o.contains("deliveryType") ? text_of(o, "deliveryType") : "DELIVERY";
  if (rules_ && !move_allowed(from, target, delivery)) {
    return error_answer(409, "Buyurtmani bu holatga o'tkazib bo'lmaydi.", "INVALID_TRANSITION");
  }
  if (from == target) return json_answer(200, Json{{"order", with_timeline(o)}});

  const auto now = Clock::now();
  at = rfc3339(now);
  o["status"] = target;
  o["updatedAt"] = at;
  if (target == "CONFIRMED") {
    o["confirmedAt"] = at;
    // An integer preparation time already on the order is kept; otherwise 20 minutes is stored.
    // Confirmed at 12:00 with 25 minutes, the order is estimated ready at 12:25.
    if (!o.contains("preparationTimeMinutes") || !o["preparationTimeMinutes"].is_number_integer())
      o["preparationTimeMinutes"] = 20;
    o["estimatedReadyAt"] = rfc3339(now + std::chrono::minutes(o["preparationTimeMinutes"].get<int>()));
  } else if (target == "READY_FOR_PICKUP") {
    o["readyAt"] = at;
  } else if (target == "DELIVERED") {
    o["pickedUpAt"] = at;
    o["deliveredAt"] = at;
    if (o.contains("payment") && o["payment"].is_object()) {
      o["payment"]["status"] = "PAID";
      o["payment"]["collectOnDelivery"] = 0;
    }
  } else if (target == "REJECTED" || target == "CANCELLED") {
    o["statusReason"] = reason;
    // Only a payment already marked PAID turns into a refund, for the order's whole total; an
    // unpaid one keeps its status.
    if (o.contains("payment") && o["payment"].is_object() && text_of(o["payment"], "status") == "PAID") {
      o["payment"]["status"] = "REFUNDED";
      o["payment"]["refundedAmount"] = o.value("total", 0);
    }
  }
  // Comes before the answer is built, because the answer copies the order and should include the
  // new entry.
  add_to_timeline_locked(o, target, "RESTAURANT", who, reason, at);
  return json_answer(200, Json{{"order", o}});
}

Answer OrderRoutes::dispatch(const Call& call) {
  return change(call.ids[0], [&](Json& o, std::string& at) {
    // Without the platform's rules every search is offered and the order stays as it is.
    if (!rules_) return json_answer(200, Json{{"outcome", "OFFERED"}, {"reason", nullptr}, {"order", o}});
    // Checked before the status, so a pickup order gets NOT_DELIVERY whatever state it is in.
    if (text_of(o, "deliveryType") == "PICKUP") {
      return error_answer(409, "Olib ketiladigan buyurtmaga kuryer kerak emas.", "NOT_DELIVERY");
    }
    const auto status = text_of(o, "status");
    if (status == "COURIER_SEARCHING") {
      return json_answer(200, Json{{"outcome", "ALREADY_SEARCHING"}, {"reason", "Kuryer qidirilmoqda."}, {"order", o}});
    }
    if (status != "NO_COURIER") {
      return error_answer(409, "Kuryer qidiruvini hozir qayta boshlab bo'lmaydi.", "INVALID_TRANSITION");
    }
    at = rfc3339(Clock::now());
    o["status"] = "COURIER_SEARCHING";
    o["updatedAt"] = at;
    if (!o.contains("reassignment") || !o["reassignment"].is_object()) {
      o["reassignment"] = Json{{"state", "NONE"}, {"count", 0}, {"afterPickup", false}};
    }
    o["reassignment"]["state"] = "SEARCHING";
    // Counts the restarts: an order without a "reassignment" object starts at 0 and becomes 1, and
    // the next restart makes it 2.
    o["reassignment"]["count"] = o["reassignment"].value("count", 0) + 1;
    add_to_timeline_locked(o, "COURIER_SEARCHING", "RESTAURANT", call.user->full_name, "", at);
    return json_answer(200, Json{{"outcome", "OFFERED"}, {"reason", nullptr}, {"order", o}});
  });
}

// `how` edits the stored record in place and the list isn't sorted again, so it must leave
// "createdAt" and "id" alone. It runs under the mutex and must not lock it again. Nothing is
// rolled back, so it should decide on refusal before its first write.
Answer OrderRoutes::change(const std::string& id, const std::function<Answer(Json&, std::string&)>& how) {
  std::string at;
  Answer answer;
  {
    std::lock_guard lock(mu_);
    auto* order = find_locked(id);
    if (!order) return order_not_found();
    answer = how(order->record, at);
  }
  // An empty `at` means nothing changed. The event waits until the lock is gone, as in add() and
  // update().
  if (!at.empty()) events_.nudge("order", at);
  return answer;
}

}  // namespace tavrena::testing
