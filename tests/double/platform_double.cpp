#include "platform_double.hpp"

#include "admin_routes.hpp"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <iomanip>
#include <list>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tavrena::testing {

namespace {

using namespace std::chrono_literals;

// --- small text helpers ----------------------------------------------------------------------

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  while (true) {
    auto at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

bool is_id(std::string_view s) {
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

// Cookie values from every Cookie header of a request.
std::optional<std::string> cookie_from(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (!iequals(key, "Cookie")) continue;
    for (auto part : split(value, ';')) {
      part = trim(part);
      auto eq = part.find('=');
      if (eq == std::string_view::npos) continue;
      if (trim(part.substr(0, eq)) == name) return std::string(trim(part.substr(eq + 1)));
    }
  }
  return std::nullopt;
}

// A strong ETag over a body (FNV-1a, 64 bits).
std::string etag_of(std::string_view body) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : body) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  std::ostringstream out;
  out << '"' << std::hex << std::setw(16) << std::setfill('0') << hash << '-' << std::dec
      << body.size() << '"';
  return out.str();
}

// If-None-Match compares weakly: W/"x" matches "x"; "*" matches anything.
bool etag_matches(std::string_view if_none_match, std::string_view etag) {
  auto bare = [](std::string_view t) {
    t = trim(t);
    if (t.substr(0, 2) == "W/") t.remove_prefix(2);
    return t;
  };
  for (auto candidate : split(if_none_match, ',')) {
    auto c = trim(candidate);
    if (c == "*" || (!c.empty() && bare(c) == bare(etag))) return true;
  }
  return false;
}

std::string random_token() {
  static std::mutex mu;
  static std::mt19937_64 engine{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  std::lock_guard lock(mu);
  std::ostringstream out;
  for (int i = 0; i < 4; ++i) out << std::hex << std::setw(16) << std::setfill('0') << engine();
  return out.str();
}

std::int64_t epoch_ms(Clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

// Headers the server library adds to a request for its own use; never sent by a client.
bool is_library_header(std::string_view name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

int port_of(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET)
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

// Closes the connection a request came on without a byte of answer. The server library does not
// hand the socket to handlers, so it is found among this process's descriptors by its two ports;
// the handler still runs on it, so the descriptor cannot be closed or reused meanwhile. The
// library's own write of the answer then fails and it closes the socket.
bool shut_connection(int local_port, int remote_port) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t local_len = sizeof local;
    socklen_t peer_len = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) != 0) continue;
    if (port_of(local) != local_port) continue;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) continue;
    if (port_of(peer) != remote_port) continue;
    return ::shutdown(fd, SHUT_RDWR) == 0;
  }
  return false;
}

// --- answers -----------------------------------------------------------------------------------

struct Stream {
  std::deque<std::string> chunks;
  bool end = false;    // finish cleanly once the chunks are out
  bool abort = false;  // break the connection
};

struct Answer {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  HeaderList headers;
  std::shared_ptr<Stream> stream;  // a live-events stream instead of a body
};

Answer json_answer(int status, const Json& body) {
  Answer answer;
  answer.status = status;
  answer.body = body.dump();
  return answer;
}

Answer error_answer(int status, std::string_view message, std::string_view code = {}) {
  Json body = {{"error", message}};
  if (!code.empty()) body["code"] = code;
  return json_answer(status, body);
}

Answer not_found() { return error_answer(404, "Topilmadi."); }

Answer unauthorized() {
  return error_answer(401, "Sessiya tugagan. Qaytadan kiring.", "UNAUTHORIZED");
}

Answer forbidden() { return error_answer(403, "Bu amal uchun ruxsat yo'q.", "FORBIDDEN"); }

Answer method_not_allowed(std::string_view allow) {
  auto answer = error_answer(405, "Bu so'rov usuli qo'llanilmaydi.", "METHOD_NOT_ALLOWED");
  answer.headers.emplace_back("Allow", std::string(allow));
  return answer;
}

Answer bad_request(std::string_view message = "So'rov noto'g'ri.") {
  return error_answer(400, message, "VALIDATION_ERROR");
}

// --- orders ------------------------------------------------------------------------------------

struct StoredOrder {
  std::int64_t created_ms = 0;
  Json record;
};

bool newer(const StoredOrder& a, const StoredOrder& b) {
  if (a.created_ms != b.created_ms) return a.created_ms > b.created_ms;
  return a.record.value("id", "") > b.record.value("id", "");
}

std::string text_of(const Json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The moves the platform allows a restaurant to make.
bool move_allowed(const std::string& from, const std::string& to, const std::string& delivery) {
  if (from == to) return true;  // repeating a move answers the order as it stands
  if (to == "CANCELLED") {
    return from != "DELIVERED" && from != "REJECTED" && from != "CANCELLED" &&
           from != "PICKED_UP" && from != "COURIER_GOING_TO_CUSTOMER" && from != "PENDING" &&
           from != "AWAITING_PAYMENT";
  }
  if (from == "PENDING") return to == "CONFIRMED" || to == "REJECTED";
  if (from == "CONFIRMED") return to == "PREPARING";
  if (from == "PREPARING" || from == "COURIER_SEARCHING" || from == "NO_COURIER" ||
      from == "COURIER_ASSIGNED" || from == "COURIER_GOING_TO_RESTAURANT")
    return to == "READY_FOR_PICKUP" || (from == "NO_COURIER" && to == "COURIER_SEARCHING");
  if (from == "READY_FOR_PICKUP") return to == "DELIVERED" && delivery == "PICKUP";
  return false;
}

bool cursor_valid(std::string_view cursor) {
  auto colon = cursor.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 15) return false;
  auto digits = cursor.substr(0, colon);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
         is_id(cursor.substr(colon + 1));
}

std::string cursor_of(const StoredOrder& order) {
  return std::to_string(order.created_ms) + ":" + order.record.value("id", "");
}

}  // namespace

// --- public small types ------------------------------------------------------------------------

Json Account::user_record() const {
  Json user = {
      {"id", id},
      {"role", role},
      {"fullName", full_name},
      {"phone", phone ? Json(*phone) : Json(nullptr)},
      {"restaurantId", restaurant_id ? Json(*restaurant_id) : Json(nullptr)},
      {"restaurantRole", restaurant_role ? Json(*restaurant_role) : Json(nullptr)},
  };
  if (extra.is_object()) {
    for (const auto& [key, value] : extra.items()) user[key] = value;
  }
  return user;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return std::nullopt;
}

std::size_t RecordedRequest::header_count(std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(
      headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); }));
}

std::optional<std::string> RecordedRequest::cookie(std::string_view name) const {
  return cookie_from(headers, name);
}

Fault Fault::respond(int status, const Json& body, HeaderList headers) {
  Fault fault;
  fault.kind = Kind::Respond;
  fault.status = status;
  fault.body = body.is_null() ? std::string() : body.dump();
  fault.headers = std::move(headers);
  return fault;
}

Fault Fault::raw(int status, std::string body, std::string content_type, HeaderList headers) {
  Fault fault;
  fault.kind = Kind::Respond;
  fault.status = status;
  fault.body = std::move(body);
  fault.content_type = std::move(content_type);
  fault.headers = std::move(headers);
  return fault;
}

Fault Fault::malformed(std::string body) { return raw(200, std::move(body)); }

Fault Fault::delayed(std::chrono::milliseconds delay) {
  Fault fault;
  fault.kind = Kind::Pass;
  fault.delay = delay;
  return fault;
}

Fault Fault::drop() {
  Fault fault;
  fault.kind = Kind::Drop;
  return fault;
}

Fault Fault::apply_then_drop() {
  Fault fault = drop();
  fault.apply = true;
  return fault;
}

Fault Fault::truncated() {
  Fault fault;
  fault.kind = Kind::Truncate;
  fault.apply = true;
  return fault;
}

Fault Fault::truncated(int status, std::string body, std::string content_type) {
  Fault fault;
  fault.kind = Kind::Truncate;
  fault.status = status;
  fault.body = std::move(body);
  fault.content_type = std::move(content_type);
  return fault;
}

Fault& Fault::after(std::chrono::milliseconds wait) {
  delay = wait;
  return *this;
}

Fault& Fault::applied(bool on) {
  apply = on;
  return *this;
}

Fault& Fault::with_header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

std::string Fault::describe() const {
  std::string text;
  switch (kind) {
    case Kind::Pass: text = "pass"; break;
    case Kind::Respond: text = "respond " + std::to_string(status); break;
    case Kind::Drop: text = "drop"; break;
    case Kind::Truncate: text = "truncate"; break;
  }
  if (apply && kind != Kind::Pass) text = "apply+" + text;
  if (delay.count() > 0) text += " after " + std::to_string(delay.count()) + "ms";
  return text;
}

// --- time ----------------------------------------------------------------------------------------

std::string rfc3339(Clock::time_point at) {
  const auto ms = epoch_ms(at);
  auto seconds = static_cast<std::time_t>(ms / 1000);
  auto millis = ms % 1000;
  if (millis < 0) {
    millis += 1000;
    seconds -= 1;
  }
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(millis));
  return text;
}

std::optional<Clock::time_point> parse_rfc3339(std::string_view text) {
  auto number = [&](std::size_t at, std::size_t len) -> std::optional<int> {
    if (at + len > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + len; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
  auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' ||
      text[7] != '-' || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') ||
      text[13] != ':' || text[16] != ':')
    return std::nullopt;
  std::size_t at = 19;
  long long millis = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    int digits = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      if (digits < 3) millis = millis * 10 + (text[at] - '0');
      ++digits;
      ++at;
    }
    if (digits == 0) return std::nullopt;
    for (int i = digits; i < 3; ++i) millis *= 10;
  }
  long long offset_minutes = 0;
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    auto oh = number(at + 1, 2), om = number(at + 4, 2);
    if (!oh || !om || at + 3 >= text.size() || text[at + 3] != ':') return std::nullopt;
    offset_minutes = (*oh * 60 + *om) * (text[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  std::tm parts{};
  parts.tm_year = *year - 1900;
  parts.tm_mon = *month - 1;
  parts.tm_mday = *day;
  parts.tm_hour = *hour;
  parts.tm_min = *minute;
  parts.tm_sec = *second;
  const auto seconds = static_cast<long long>(::timegm(&parts)) - offset_minutes * 60;
  return Clock::time_point(std::chrono::milliseconds(seconds * 1000 + millis));
}

// --- the server --------------------------------------------------------------------------------

struct PlatformDouble::Impl final : AccountBook {
  explicit Impl(PlatformDoubleOptions o)
      : options(std::move(o)), max_age(options.session_max_age) {}

  PlatformDoubleOptions options;
  httplib::Server server;
  std::thread listener;
  std::atomic<bool> started{false};
  std::atomic<bool> stopping{false};
  std::atomic<int> bound_port{0};

  // Accounts, sessions, the restaurant and its orders.
  struct Session {
    std::string login;
    std::optional<Clock::time_point> expires;
  };
  mutable std::mutex data_mu;
  std::vector<Account> accounts;
  std::map<std::string, Session> sessions;
  std::optional<std::chrono::seconds> max_age;
  Json state = Json::object();
  std::vector<StoredOrder> orders;  // newest first
  std::uint64_t timeline_seq = 0;

  // Scripted failures.
  struct Script {
    std::string method;
    std::string prefix;
    Fault fault;
    int left = 1;
  };
  mutable std::mutex script_mu;
  std::deque<Script> scripts;

  // The journal.
  mutable std::mutex journal_mu;
  mutable std::condition_variable journal_cv;
  std::vector<RecordedRequest> journal;
  std::uint64_t seq = 0;

  // Live-events streams.
  mutable std::mutex stream_mu;
  mutable std::condition_variable stream_cv;
  std::list<std::shared_ptr<Stream>> streams;
  std::vector<std::string> preamble{": live events\n\n"};
  std::uint64_t event_seq = 0;

  // Delayed answers wait here; stop() wakes them.
  std::mutex wait_mu;
  std::condition_variable wait_cv;

  // The restaurant's administration; its staff accounts are the accounts above.
  Administration admin{*this};
  std::vector<Account> all_accounts() const override {
    std::lock_guard lock(data_mu);
    return accounts;
  }
  void put_account(Account account) override {
    std::lock_guard lock(data_mu);
    auto it = std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.login == account.login; });
    if (it == accounts.end()) {
      accounts.push_back(std::move(account));
    } else {
      *it = std::move(account);
    }
  }
  std::size_t sessions_of(const std::string& login) const override {
    std::lock_guard lock(data_mu);
    const auto now = Clock::now();
    return static_cast<std::size_t>(std::count_if(sessions.begin(), sessions.end(), [&](const auto& s) {
      return s.second.login == login && (!s.second.expires || *s.second.expires > now);
    }));
  }
  void end_sessions_of(const std::string& login) override {
    std::lock_guard lock(data_mu);
    std::erase_if(sessions, [&](const auto& s) { return s.second.login == login; });
  }
  Answer route_admin(const httplib::Request& req, const std::string& method, const HeaderList& headers,
                     const std::string& body);

  // ---- helpers under data_mu ----

  const Account* account_locked(const std::string& login) const {
    for (const auto& account : accounts) {
      if (account.login == login) return &account;
    }
    return nullptr;
  }

  std::string issue_locked(const std::string& login) {
    auto token = random_token();
    Session session{login, std::nullopt};
    if (max_age) session.expires = Clock::now() + *max_age;
    sessions[token] = session;
    return token;
  }

  // The signed-in account of a request (by its session cookie).
  std::optional<Account> user_of(const HeaderList& headers) {
    auto token = cookie_from(headers, kSessionCookie);
    if (!token) return std::nullopt;
    std::lock_guard lock(data_mu);
    auto it = sessions.find(*token);
    if (it == sessions.end()) return std::nullopt;
    if (it->second.expires && *it->second.expires <= Clock::now()) {
      sessions.erase(it);
      return std::nullopt;
    }
    const Account* account = account_locked(it->second.login);
    if (!account) return std::nullopt;
    return *account;
  }

  // Whether the account works for the restaurant this platform holds.
  bool serves_restaurant(const Account& account) {
    if (account.role != "RESTAURANT_ADMIN" || !account.restaurant_id) return false;
    std::lock_guard lock(data_mu);
    auto id = state.find("restaurantId");
    return id == state.end() || !id->is_string() || *id == *account.restaurant_id;
  }

  std::string set_cookie(const std::string& token) const {
    std::string cookie = std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly";
    if (max_age) cookie += "; Max-Age=" + std::to_string(max_age->count());
    return cookie;
  }

  void insert_order_locked(Json record) {
    StoredOrder stored;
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
    std::erase_if(orders, [&](const StoredOrder& o) { return text_of(o.record, "id") == id; });
    orders.insert(std::upper_bound(orders.begin(), orders.end(), stored, newer), std::move(stored));
  }

  StoredOrder* order_locked(const std::string& id) {
    for (auto& order : orders) {
      if (text_of(order.record, "id") == id) return &order;
    }
    return nullptr;
  }

  // ---- streams ----

  void broadcast(std::string chunk) {
    {
      std::lock_guard lock(stream_mu);
      for (auto& stream : streams) stream->chunks.push_back(chunk);
    }
    stream_cv.notify_all();
  }

  // Numbered and queued under one lock, so every stream gets the frames in the order of their ids.
  void push_event(const std::string& event, const Json& data) {
    {
      std::lock_guard lock(stream_mu);
      const auto frame = "event: " + event + "\nid: " + std::to_string(++event_seq) +
                         "\ndata: " + data.dump() + "\n\n";
      for (auto& stream : streams) stream->chunks.push_back(frame);
    }
    stream_cv.notify_all();
  }

  void nudge(const std::string& reason, const std::string& at) {
    if (!options.nudge_on_order_change) return;
    push_event("refresh", Json{{"type", "refresh"}, {"reason", reason}, {"offer", nullptr},
                               {"at", at}});
  }

  // ---- scripted failures ----

  std::optional<Fault> take_fault(const std::string& method, const std::string& target) {
    std::lock_guard lock(script_mu);
    for (auto it = scripts.begin(); it != scripts.end(); ++it) {
      const bool method_ok = it->method.empty() || it->method == "*" || iequals(it->method, method);
      if (!method_ok || target.compare(0, it->prefix.size(), it->prefix) != 0) continue;
      Fault fault = it->fault;
      if (it->left > 0 && --it->left == 0) scripts.erase(it);
      return fault;
    }
    return std::nullopt;
  }

  // Waits, unless the server stops first (then false).
  bool pause(std::chrono::milliseconds wait) {
    std::unique_lock lock(wait_mu);
    return !wait_cv.wait_for(lock, wait, [&] { return stopping.load(); });
  }

  // ---- the journal ----

  void record(const httplib::Request& req, const std::string& body, const std::string& fault) {
    RecordedRequest entry;
    entry.method = req.method;
    entry.target = req.target;
    entry.path = req.path;
    for (const auto& [name, value] : req.headers) {
      if (!is_library_header(name)) entry.headers.emplace_back(name, value);
    }
    entry.body = body;
    entry.at = Clock::now();
    entry.fault = fault;
    {
      std::lock_guard lock(journal_mu);
      entry.seq = ++seq;
      journal.push_back(std::move(entry));
    }
    journal_cv.notify_all();
  }

  // ---- routing ----

  void serve(const httplib::Request& req, httplib::Response& res, const std::string& body);
  Answer route(const httplib::Request& req, const std::string& body);
  Answer route_login(const std::string& body);
  Answer route_me(const HeaderList& headers);
  Answer route_logout(const HeaderList& headers);
  Answer route_state(const std::string& method, const HeaderList& headers, const std::string& body);
  Answer route_summary(const HeaderList& headers);
  Answer route_orders(const httplib::Request& req, const HeaderList& headers);
  Answer route_order(const std::string& method, const std::string& id, const HeaderList& headers,
                     const std::string& body);
  Answer route_dispatch(const std::string& id, const HeaderList& headers);
  Answer route_events(const HeaderList& headers);
  void write(httplib::Response& res, Answer answer);
  void write_truncated(httplib::Response& res, Answer answer);
  void log(const httplib::Request& req, const std::string& outcome) const;
};

namespace {

HeaderList request_headers(const httplib::Request& req) {
  HeaderList headers;
  for (const auto& [name, value] : req.headers) {
    if (!is_library_header(name)) headers.emplace_back(name, value);
  }
  return headers;
}

// The fault's headers replace the real answer's headers of the same name.
HeaderList merge_headers(const HeaderList& real, const HeaderList& fault) {
  HeaderList merged;
  for (const auto& header : real) {
    const bool replaced = std::any_of(fault.begin(), fault.end(), [&](const auto& f) {
      return iequals(f.first, header.first);
    });
    if (!replaced) merged.push_back(header);
  }
  merged.insert(merged.end(), fault.begin(), fault.end());
  return merged;
}

}  // namespace

void PlatformDouble::Impl::log(const httplib::Request& req, const std::string& outcome) const {
  if (!options.log_requests) return;
  std::fprintf(stderr, "%s %s -> %s\n", req.method.c_str(), req.target.c_str(), outcome.c_str());
}

void PlatformDouble::Impl::serve(const httplib::Request& req, httplib::Response& res,
                                 const std::string& body) {
  auto fault = take_fault(req.method, req.target);
  record(req, body, fault ? fault->describe() : std::string());

  if (fault && fault->delay.count() > 0 && !pause(fault->delay)) {
    // Stopping: the delayed answer is never given.
    shut_connection(req.local_port > 0 ? req.local_port : bound_port.load(), req.remote_port);
    return;
  }
  if (!fault) {
    auto answer = route(req, body);
    log(req, std::to_string(answer.status));
    write(res, std::move(answer));
    return;
  }

  Answer real;
  const bool run = fault->apply || fault->kind == Fault::Kind::Pass;
  if (run) real = route(req, body);

  switch (fault->kind) {
    case Fault::Kind::Pass:
      log(req, std::to_string(real.status) + " (" + fault->describe() + ")");
      write(res, std::move(real));
      return;
    case Fault::Kind::Respond: {
      Answer answer;
      answer.status = fault->status;
      answer.body = fault->body;
      answer.content_type = fault->content_type;
      answer.headers = merge_headers(run ? real.headers : HeaderList{}, fault->headers);
      log(req, std::to_string(answer.status) + " (" + fault->describe() + ")");
      write(res, std::move(answer));
      return;
    }
    case Fault::Kind::Drop:
      log(req, "dropped (" + fault->describe() + ")");
      if (!shut_connection(req.local_port > 0 ? req.local_port : bound_port.load(),
                           req.remote_port)) {
        std::fprintf(stderr, "platform double: the connection of %s %s was not found to drop\n",
                     req.method.c_str(), req.target.c_str());
      }
      res.status = 500;
      return;
    case Fault::Kind::Truncate: {
      Answer answer;
      if (run) {
        answer = std::move(real);
        answer.stream.reset();
      } else {
        answer.status = fault->status;
        answer.body = fault->body;
        answer.content_type = fault->content_type;
      }
      answer.headers = merge_headers(answer.headers, fault->headers);
      log(req, std::to_string(answer.status) + " (" + fault->describe() + ")");
      write_truncated(res, std::move(answer));
      return;
    }
  }
}

Answer PlatformDouble::Impl::route(const httplib::Request& req, const std::string& body) {
  const std::string method = req.method == "HEAD" ? "GET" : req.method;
  const auto headers = request_headers(req);
  const std::string& path = req.path;
  Answer answer;

  static const std::string kOrders = "/api/orders/";
  if (path == "/api/auth/login") {
    answer = method == "POST" ? route_login(body) : method_not_allowed("POST");
  } else if (path == "/api/auth/me") {
    answer = method == "GET" ? route_me(headers) : method_not_allowed("GET");
  } else if (path == "/api/auth/logout") {
    answer = method == "POST" ? route_logout(headers) : method_not_allowed("POST");
  } else if (path == "/api/restaurant/state") {
    answer = method == "GET" || method == "PATCH" ? route_state(method, headers, body)
                                                  : method_not_allowed("GET, PATCH");
  } else if (path == "/api/restaurant/summary") {
    answer = method == "GET" ? route_summary(headers) : method_not_allowed("GET");
  } else if (path == "/api/orders") {
    answer = method == "GET" ? route_orders(req, headers) : method_not_allowed("GET");
  } else if (path.compare(0, kOrders.size(), kOrders) == 0) {
    auto rest = std::string_view(path).substr(kOrders.size());
    auto parts = split(rest, '/');
    if (parts.size() == 1 && is_id(parts[0])) {
      answer = method == "GET" || method == "PATCH"
                   ? route_order(method, std::string(parts[0]), headers, body)
                   : method_not_allowed("GET, PATCH");
    } else if (parts.size() == 2 && is_id(parts[0]) && parts[1] == "dispatch") {
      answer = method == "POST" ? route_dispatch(std::string(parts[0]), headers)
                                : method_not_allowed("POST");
    } else {
      answer = not_found();
    }
  } else if (path == "/api/events") {
    answer = method == "GET" ? route_events(headers) : method_not_allowed("GET");
  } else if (Administration::handles(path)) {
    answer = route_admin(req, method, headers, body);
  } else {
    answer = not_found();
  }

  // Every JSON record read with GET carries a strong ETag over its body, and a request that
  // already holds it gets 304 without a body.
  if (method == "GET" && answer.status == 200 && !answer.stream &&
      answer.content_type == "application/json") {
    const auto etag = etag_of(answer.body);
    answer.headers.emplace_back("ETag", etag);
    if (req.has_header("If-None-Match") &&
        etag_matches(req.get_header_value("If-None-Match"), etag)) {
      answer.status = 304;
      answer.body.clear();
    }
  }
  return answer;
}

Answer PlatformDouble::Impl::route_login(const std::string& body) {
  auto request = Json::parse(body, nullptr, false);
  if (request.is_discarded() || !request.is_object() || !request.contains("login") ||
      !request.contains("password") || !request["login"].is_string() ||
      !request["password"].is_string()) {
    return bad_request("Login va parolni kiriting.");
  }
  const auto login = request["login"].get<std::string>();
  const auto password = request["password"].get<std::string>();
  std::lock_guard lock(data_mu);
  const Account* account = account_locked(login);
  if (!account || account->password != password) {
    return error_answer(401, "Login yoki parol noto'g'ri.", "INVALID_CREDENTIALS");
  }
  auto answer = json_answer(200, Json{{"user", account->user_record()}});
  answer.headers.emplace_back("Set-Cookie", set_cookie(issue_locked(login)));
  return answer;
}

Answer PlatformDouble::Impl::route_me(const HeaderList& headers) {
  auto user = user_of(headers);
  if (!user) return unauthorized();
  return json_answer(200, Json{{"user", user->user_record()}});
}

Answer PlatformDouble::Impl::route_logout(const HeaderList& headers) {
  if (auto token = cookie_from(headers, kSessionCookie)) {
    std::lock_guard lock(data_mu);
    sessions.erase(*token);
  }
  auto answer = json_answer(200, Json{{"ok", true}});
  answer.headers.emplace_back("Set-Cookie",
                              std::string(kSessionCookie) + "=; Path=/; HttpOnly; Max-Age=0");
  return answer;
}

Answer PlatformDouble::Impl::route_state(const std::string& method, const HeaderList& headers,
                                         const std::string& body) {
  auto user = user_of(headers);
  if (!user) return unauthorized();
  if (!serves_restaurant(*user)) return forbidden();
  if (method == "GET") {
    std::lock_guard lock(data_mu);
    return json_answer(200, Json{{"state", state}});
  }
  auto request = Json::parse(body, nullptr, false);
  if (request.is_discarded() || !request.is_object() || !request.contains("openState") ||
      !request["openState"].is_string()) {
    return bad_request("Noma'lum holat.");
  }
  const auto open_state = request["openState"].get<std::string>();
  if (open_state != "OPEN" && open_state != "PAUSED" && open_state != "CLOSED") {
    return bad_request("Noma'lum holat.");
  }
  Json changed;
  {
    std::lock_guard lock(data_mu);
    if (text_of(state, "openState") != open_state) {
      state["openState"] = open_state;
      state["openStateChangedAt"] = rfc3339(Clock::now());
    }
    state["acceptingOrders"] = open_state == "OPEN" && text_of(state, "status") == "ACTIVE";
    state["availability"] = open_state == "OPEN" ? "AVAILABLE" : open_state;
    changed = state;
  }
  admin.state_changed(*user, open_state);
  return json_answer(200, Json{{"state", changed}});
}

Answer PlatformDouble::Impl::route_admin(const httplib::Request& req, const std::string& method,
                                         const HeaderList& headers, const std::string& body) {
  auto user = user_of(headers);
  if (!user) return unauthorized();
  if (!serves_restaurant(*user)) return forbidden();
  AdminRequest request{method, req.path, std::nullopt, std::nullopt, body, *user, {}};
  if (req.has_param("limit")) request.limit = req.get_param_value("limit");
  if (req.has_param("before")) request.before = req.get_param_value("before");
  {
    std::lock_guard lock(data_mu);
    request.restaurant_id = text_of(state, "restaurantId");
  }
  auto reply = admin.answer(request);
  if (reply.status == 405) return method_not_allowed(reply.body.value("error", ""));
  return json_answer(reply.status, reply.body);
}

// The day's counters, from the orders the double holds. The day is the Tashkent date (UTC+5).
Answer PlatformDouble::Impl::route_summary(const HeaderList& headers) {
  auto user = user_of(headers);
  if (!user) return unauthorized();
  if (!serves_restaurant(*user)) return forbidden();
  const auto local = Clock::now() + std::chrono::hours(5);
  const std::string day = rfc3339(local).substr(0, 10);
  std::int64_t today_orders = 0, revenue = 0, fresh = 0, preparing = 0, ready = 0, awaiting = 0, total_revenue = 0;
  std::lock_guard lock(data_mu);
  for (const auto& stored : orders) {
    const Json& o = stored.record;
    const std::string status = text_of(o, "status");
    const auto created = parse_rfc3339(text_of(o, "createdAt"));
    const bool today = created && rfc3339(*created + std::chrono::hours(5)).substr(0, 10) == day;
    const bool counted = status != "REJECTED" && status != "CANCELLED" && status != "AWAITING_PAYMENT";
    const std::int64_t total = o.contains("total") && o["total"].is_number_integer() ? o["total"].get<std::int64_t>() : 0;
    if (today) ++today_orders;
    if (today && counted) revenue += total;
    if (counted) total_revenue += total;
    if (status == "PENDING") ++fresh;
    if (status == "CONFIRMED" || status == "PREPARING") ++preparing;
    if (status == "READY_FOR_PICKUP") ++ready;
    if (status == "COURIER_SEARCHING" || status == "NO_COURIER") ++awaiting;
  }
  return json_answer(200, Json{{"summary",
                                {{"day", day},
                                 {"todayOrders", today_orders},
                                 {"todayRevenue", revenue},
                                 {"newOrders", fresh},
                                 {"preparing", preparing},
                                 {"ready", ready},
                                 {"awaitingCourier", awaiting},
                                 {"totalOrders", static_cast<std::int64_t>(orders.size())},
                                 {"totalRevenue", total_revenue}}}});
}

Answer PlatformDouble::Impl::route_orders(const httplib::Request& req, const HeaderList& headers) {
  auto user = user_of(headers);
  if (!user) return unauthorized();
  if (!serves_restaurant(*user)) return forbidden();

  const bool with_timeline = !req.has_param("timeline") || req.get_param_value("timeline") != "0";
  std::optional<std::pair<std::int64_t, std::string>> before;
  if (req.has_param("before")) {
    const auto cursor = req.get_param_value("before");
    if (!cursor_valid(cursor)) return bad_request("Kursor noto'g'ri.");
    const auto colon = cursor.find(':');
    before.emplace(std::stoll(cursor.substr(0, colon)), cursor.substr(colon + 1));
  }
  std::size_t limit = std::max<std::size_t>(1, options.orders_page_size);
  if (req.has_param("limit")) {
    const auto text = req.get_param_value("limit");
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoul(text) == 0 || std::stoul(text) > 100)
      return bad_request();
    limit = std::stoul(text);
  }

  Json list = Json::array();
  Json next = nullptr;
  const StoredOrder* last = nullptr;
  std::lock_guard lock(data_mu);
  for (const auto& order : orders) {
    if (before) {
      const auto id = text_of(order.record, "id");
      const bool older = order.created_ms < before->first ||
                         (order.created_ms == before->first && id < before->second);
      if (!older) continue;
    }
    if (list.size() == limit) {
      next = cursor_of(*last);  // there are older orders beyond this page
      break;
    }
    last = &order;
    Json record = order.record;
    if (!with_timeline) {
      record.erase("timeline");
    } else if (!record.contains("timeline")) {
      record["timeline"] = Json::array();
    }
    list.push_back(std::move(record));
  }
  return json_answer(200, Json{{"orders", std::move(list)}, {"nextCursor", next}});
}

Answer PlatformDouble::Impl::route_order(const std::string& method, const std::string& id,
                                         const HeaderList& headers, const std::string& body) {
  auto user = user_of(headers);
  if (!user) return unauthorized();
  if (!serves_restaurant(*user)) return forbidden();

  auto not_found_order = [] { return error_answer(404, "Buyurtma topilmadi.", "ORDER_NOT_FOUND"); };
  auto with_timeline = [](Json record) {
    if (!record.contains("timeline")) record["timeline"] = Json::array();
    return record;
  };

  if (method == "GET") {
    std::lock_guard lock(data_mu);
    auto* order = order_locked(id);
    if (!order) return not_found_order();
    return json_answer(200, Json{{"order", with_timeline(order->record)}});
  }

  auto request = Json::parse(body, nullptr, false);
  if (request.is_discarded() || !request.is_object() || !request.contains("status") ||
      !request["status"].is_string() ||
      (request.contains("reason") && !request["reason"].is_string())) {
    return bad_request();
  }
  static const std::vector<std::string> kTargets = {"CONFIRMED", "REJECTED", "PREPARING",
                                                    "COURIER_SEARCHING", "READY_FOR_PICKUP",
                                                    "CANCELLED", "DELIVERED"};
  const auto target = request["status"].get<std::string>();
  if (std::find(kTargets.begin(), kTargets.end(), target) == kTargets.end()) {
    return bad_request("Noma'lum holat.");
  }
  const auto reason = request.contains("reason")
                          ? std::string(trim(request["reason"].get<std::string>()))
                          : std::string();
  if ((target == "REJECTED" || target == "CANCELLED") && reason.empty()) {
    return error_answer(400, "Sababni ko'rsating.", "REASON_REQUIRED");
  }
  if (reason.size() > 1200) return bad_request("Sabab juda uzun.");

  Json result;
  std::string at;
  {
    std::lock_guard lock(data_mu);
    auto* order = order_locked(id);
    if (!order) return not_found_order();
    Json& o = order->record;
    const auto from = text_of(o, "status");
    const auto delivery = o.contains("deliveryType") ? text_of(o, "deliveryType") : "DELIVERY";
    if (!move_allowed(from, target, delivery)) {
      return error_answer(409, "Buyurtmani bu holatga o'tkazib bo'lmaydi.", "INVALID_TRANSITION");
    }
    if (from == target) return json_answer(200, Json{{"order", with_timeline(o)}});

    const auto now = Clock::now();
    at = rfc3339(now);
    o["status"] = target;
    o["updatedAt"] = at;
    if (target == "CONFIRMED") {
      o["confirmedAt"] = at;
      if (!o.contains("preparationTimeMinutes") || !o["preparationTimeMinutes"].is_number_integer())
        o["preparationTimeMinutes"] = 20;
      o["estimatedReadyAt"] =
          rfc3339(now + std::chrono::minutes(o["preparationTimeMinutes"].get<int>()));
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
      if (o.contains("payment") && o["payment"].is_object() &&
          text_of(o["payment"], "status") == "PAID") {
        o["payment"]["status"] = "REFUNDED";
        o["payment"]["refundedAmount"] = o.value("total", 0);
      }
    }
    if (!o.contains("timeline") || !o["timeline"].is_array()) o["timeline"] = Json::array();
    o["timeline"].push_back(Json{{"id", "tl_" + id + "_" + std::to_string(++timeline_seq)},
                                 {"status", target},
                                 {"actorKind", "RESTAURANT"},
                                 {"actorName", user->full_name},
                                 {"note", reason.empty() ? Json(nullptr) : Json(reason)},
                                 {"at", at}});
    result = o;
  }
  nudge("order", at);
  return json_answer(200, Json{{"order", std::move(result)}});
}

Answer PlatformDouble::Impl::route_dispatch(const std::string& id, const HeaderList& headers) {
  auto user = user_of(headers);
  if (!user) return unauthorized();
  if (!serves_restaurant(*user)) return forbidden();
  Json result;
  std::string at;
  {
    std::lock_guard lock(data_mu);
    auto* order = order_locked(id);
    if (!order) return error_answer(404, "Buyurtma topilmadi.", "ORDER_NOT_FOUND");
    Json& o = order->record;
    if (text_of(o, "deliveryType") == "PICKUP") {
      return error_answer(409, "Olib ketiladigan buyurtmaga kuryer kerak emas.", "NOT_DELIVERY");
    }
    const auto status = text_of(o, "status");
    if (status == "COURIER_SEARCHING") {
      return json_answer(200, Json{{"outcome", "ALREADY_SEARCHING"},
                                   {"reason", "Kuryer qidirilmoqda."},
                                   {"order", o}});
    }
    if (status != "NO_COURIER") {
      return error_answer(409, "Kuryer qidiruvini hozir qayta boshlab bo'lmaydi.",
                          "INVALID_TRANSITION");
    }
    at = rfc3339(Clock::now());
    o["status"] = "COURIER_SEARCHING";
    o["updatedAt"] = at;
    if (!o.contains("reassignment") || !o["reassignment"].is_object()) {
      o["reassignment"] = Json{{"state", "NONE"}, {"count", 0}, {"afterPickup", false}};
    }
    o["reassignment"]["state"] = "SEARCHING";
    o["reassignment"]["count"] = o["reassignment"].value("count", 0) + 1;
    if (!o.contains("timeline") || !o["timeline"].is_array()) o["timeline"] = Json::array();
    o["timeline"].push_back(Json{{"id", "tl_" + id + "_" + std::to_string(++timeline_seq)},
                                 {"status", "COURIER_SEARCHING"},
                                 {"actorKind", "RESTAURANT"},
                                 {"actorName", user->full_name},
                                 {"note", nullptr},
                                 {"at", at}});
    result = Json{{"outcome", "OFFERED"}, {"reason", nullptr}, {"order", o}};
  }
  nudge("order", at);
  return json_answer(200, result);
}

Answer PlatformDouble::Impl::route_events(const HeaderList& headers) {
  auto user = user_of(headers);
  if (!user) return unauthorized();
  if (!serves_restaurant(*user)) return forbidden();
  Answer answer;
  answer.content_type = "text/event-stream";
  answer.headers.emplace_back("Cache-Control", "no-cache");
  answer.stream = std::make_shared<Stream>();
  return answer;
}

void PlatformDouble::Impl::write(httplib::Response& res, Answer answer) {
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
  if (answer.stream) {
    auto stream = answer.stream;
    {
      std::lock_guard lock(stream_mu);
      for (const auto& chunk : preamble) stream->chunks.push_back(chunk);
      streams.push_back(stream);
    }
    stream_cv.notify_all();
    const auto opened = std::chrono::steady_clock::now();
    res.set_chunked_content_provider(
        answer.content_type,
        [this, stream, opened, last = opened](std::size_t, httplib::DataSink& sink) mutable {
          std::unique_lock lock(stream_mu);
          stream_cv.wait_for(lock, 50ms, [&] {
            return stopping.load() || stream->abort || stream->end || !stream->chunks.empty();
          });
          // A stream that ends leaves the list before its last bytes go out, so a client that
          // has seen the end also sees it gone.
          auto retire = [&] {
            streams.remove(stream);
            lock.unlock();
            stream_cv.notify_all();
          };
          if (stopping.load() || stream->abort) {
            retire();
            return false;
          }
          if (!stream->chunks.empty()) {
            auto chunk = std::move(stream->chunks.front());
            stream->chunks.pop_front();
            lock.unlock();
            last = std::chrono::steady_clock::now();
            return chunk.empty() || sink.write(chunk.data(), chunk.size());
          }
          const auto now = std::chrono::steady_clock::now();
          if (stream->end || now - opened >= options.stream_max_duration) {
            retire();
            sink.done();
            return true;
          }
          lock.unlock();
          if (now - last >= options.stream_heartbeat) {
            last = now;
            static const std::string kPing = ": ping\n\n";
            return sink.write(kPing.data(), kPing.size());
          }
          return true;
        },
        [this, stream](bool) {
          {
            std::lock_guard lock(stream_mu);
            streams.remove(stream);
          }
          stream_cv.notify_all();
        });
    return;
  }
  if (answer.status == 304 || answer.status == 204 || (answer.body.empty() && answer.status >= 300))
    return;
  res.set_content(answer.body, answer.content_type);
}

void PlatformDouble::Impl::write_truncated(httplib::Response& res, Answer answer) {
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
  const std::size_t sent = answer.body.size() / 2;
  const std::size_t announced = std::max(answer.body.size(), sent + 1);
  auto part = std::make_shared<std::string>(answer.body.substr(0, sent));
  // The provider sends what there is and then gives up, which makes the server close the
  // connection short of the announced length.
  res.set_content_provider(announced, answer.content_type,
                           [part](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             if (offset == 0 && !part->empty()) {
                               sink.write(part->data(), part->size());
                             }
                             return false;
                           });
}

// --- PlatformDouble ----------------------------------------------------------------------------

PlatformDouble::PlatformDouble(PlatformDoubleOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
  auto& server = impl_->server;
  Impl* impl = impl_.get();
  auto plain = [impl](const httplib::Request& req, httplib::Response& res) {
    impl->serve(req, res, req.body);
  };
  auto reading = [impl](const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& reader) {
    std::string body;
    reader([&](const char* data, std::size_t length) {
      body.append(data, length);
      return true;
    });
    impl->serve(req, res, body);
  };
  server.Get(".*", plain);
  server.Options(".*", plain);
  server.Post(".*", reading);
  server.Put(".*", reading);
  server.Patch(".*", reading);
  server.Delete(".*", reading);
  // Streams and delayed answers hold a worker each; the default pool is small.
  server.new_task_queue = [] { return new httplib::ThreadPool(64); };
  server.set_keep_alive_timeout(impl_->options.keep_alive_timeout.count());
  server.set_tcp_nodelay(true);
}

PlatformDouble::~PlatformDouble() { stop(); }

int PlatformDouble::start() {
  if (impl_->started.exchange(true)) throw std::runtime_error("platform double already started");
  auto& server = impl_->server;
  int port = impl_->options.port;
  if (port == 0) {
    port = server.bind_to_any_port(impl_->options.host);
    if (port <= 0) throw std::runtime_error("platform double: no free port");
  } else if (!server.bind_to_port(impl_->options.host, port)) {
    throw std::runtime_error("platform double: cannot bind " + impl_->options.host + ":" +
                             std::to_string(port));
  }
  impl_->bound_port = port;
  impl_->listener = std::thread([this] {
    // A client that goes away makes the server's next write fail with SIGPIPE; the server's
    // threads (created from this one, so they inherit the mask) keep it blocked.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    impl_->server.listen_after_bind();
  });
  // The listening socket accepts already; wait until the loop runs so stop() can end it.
  while (!server.is_running()) std::this_thread::sleep_for(1ms);
  return port;
}

void PlatformDouble::stop() {
  if (!impl_->started.load() || impl_->stopping.exchange(true)) return;
  {
    std::lock_guard lock(impl_->wait_mu);
  }
  impl_->wait_cv.notify_all();
  impl_->stream_cv.notify_all();
  impl_->server.stop();
  if (impl_->listener.joinable()) impl_->listener.join();
}

bool PlatformDouble::running() const {
  return impl_->started.load() && !impl_->stopping.load() && impl_->server.is_running();
}

int PlatformDouble::port() const { return impl_->bound_port.load(); }

std::string PlatformDouble::origin() const {
  return "http://" + impl_->options.host + ":" + std::to_string(port());
}

void PlatformDouble::add_account(Account account) {
  std::lock_guard lock(impl_->data_mu);
  std::erase_if(impl_->accounts, [&](const Account& a) { return a.login == account.login; });
  impl_->accounts.push_back(std::move(account));
}

bool PlatformDouble::remove_account(const std::string& login) {
  std::lock_guard lock(impl_->data_mu);
  return std::erase_if(impl_->accounts, [&](const Account& a) { return a.login == login; }) > 0;
}

Administration& PlatformDouble::administration() { return impl_->admin; }

std::vector<Account> PlatformDouble::accounts() const {
  std::lock_guard lock(impl_->data_mu);
  return impl_->accounts;
}

std::string PlatformDouble::issue_session(const std::string& login) {
  std::lock_guard lock(impl_->data_mu);
  if (!impl_->account_locked(login)) throw std::invalid_argument("no account " + login);
  return impl_->issue_locked(login);
}

void PlatformDouble::revoke_session(const std::string& token) {
  std::lock_guard lock(impl_->data_mu);
  impl_->sessions.erase(token);
}

void PlatformDouble::revoke_all_sessions() {
  std::lock_guard lock(impl_->data_mu);
  impl_->sessions.clear();
}

std::size_t PlatformDouble::session_count() const {
  std::lock_guard lock(impl_->data_mu);
  const auto now = Clock::now();
  return static_cast<std::size_t>(std::count_if(
      impl_->sessions.begin(), impl_->sessions.end(),
      [&](const auto& entry) { return !entry.second.expires || *entry.second.expires > now; }));
}

void PlatformDouble::set_session_max_age(std::optional<std::chrono::seconds> max_age) {
  std::lock_guard lock(impl_->data_mu);
  impl_->max_age = max_age;
}

void PlatformDouble::set_restaurant_state(Json state) {
  std::lock_guard lock(impl_->data_mu);
  impl_->state = std::move(state);
}

void PlatformDouble::patch_restaurant_state(const Json& changes) {
  std::lock_guard lock(impl_->data_mu);
  if (!impl_->state.is_object()) impl_->state = Json::object();
  for (const auto& [key, value] : changes.items()) impl_->state[key] = value;
}

Json PlatformDouble::restaurant_state() const {
  std::lock_guard lock(impl_->data_mu);
  return impl_->state;
}

std::string PlatformDouble::restaurant_state_etag() const {
  std::lock_guard lock(impl_->data_mu);
  return etag_of(Json{{"state", impl_->state}}.dump());
}

void PlatformDouble::add_order(Json order) {
  std::string at;
  {
    std::lock_guard lock(impl_->data_mu);
    impl_->insert_order_locked(std::move(order));
    at = rfc3339(Clock::now());
  }
  impl_->nudge("order", at);
}

std::optional<Json> PlatformDouble::order(const std::string& id) const {
  std::lock_guard lock(impl_->data_mu);
  auto* order = impl_->order_locked(id);
  if (!order) return std::nullopt;
  return order->record;
}

bool PlatformDouble::update_order(const std::string& id, const std::function<void(Json&)>& change) {
  std::string at;
  {
    std::lock_guard lock(impl_->data_mu);
    auto* order = impl_->order_locked(id);
    if (!order) return false;
    Json record = order->record;
    change(record);
    at = rfc3339(Clock::now());
    record["updatedAt"] = at;
    impl_->insert_order_locked(std::move(record));
  }
  impl_->nudge("order", at);
  return true;
}

std::vector<Json> PlatformDouble::orders() const {
  std::lock_guard lock(impl_->data_mu);
  std::vector<Json> list;
  for (const auto& order : impl_->orders) list.push_back(order.record);
  return list;
}

void PlatformDouble::clear_orders() {
  std::lock_guard lock(impl_->data_mu);
  impl_->orders.clear();
}

void PlatformDouble::push_event(const std::string& event, const Json& data) {
  impl_->push_event(event, data);
}

void PlatformDouble::push_refresh(const std::string& reason,
                                  const std::optional<std::string>& offer) {
  impl_->push_event("refresh", Json{{"type", "refresh"},
                                    {"reason", reason},
                                    {"offer", offer ? Json(*offer) : Json(nullptr)},
                                    {"at", rfc3339(Clock::now())}});
}

void PlatformDouble::push_raw(std::string bytes) { impl_->broadcast(std::move(bytes)); }

void PlatformDouble::set_stream_preamble(std::vector<std::string> chunks) {
  std::lock_guard lock(impl_->stream_mu);
  impl_->preamble = std::move(chunks);
}

void PlatformDouble::end_streams(bool cleanly) {
  {
    std::lock_guard lock(impl_->stream_mu);
    for (auto& stream : impl_->streams) (cleanly ? stream->end : stream->abort) = true;
  }
  impl_->stream_cv.notify_all();
}

std::size_t PlatformDouble::open_streams() const {
  std::lock_guard lock(impl_->stream_mu);
  return impl_->streams.size();
}

bool PlatformDouble::wait_for_streams(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->stream_mu);
  return impl_->stream_cv.wait_for(lock, timeout, [&] { return impl_->streams.size() >= count; });
}

void PlatformDouble::script(std::string method, std::string path_prefix, Fault fault, int count) {
  if (count == 0) return;
  std::lock_guard lock(impl_->script_mu);
  impl_->scripts.push_back(
      Impl::Script{std::move(method), std::move(path_prefix), std::move(fault), count});
}

void PlatformDouble::clear_script() {
  std::lock_guard lock(impl_->script_mu);
  impl_->scripts.clear();
}

std::size_t PlatformDouble::scripted_left() const {
  std::lock_guard lock(impl_->script_mu);
  return impl_->scripts.size();
}

std::vector<RecordedRequest> PlatformDouble::journal() const {
  std::lock_guard lock(impl_->journal_mu);
  return impl_->journal;
}

void PlatformDouble::clear_journal() {
  std::lock_guard lock(impl_->journal_mu);
  impl_->journal.clear();
}

std::optional<RecordedRequest> PlatformDouble::wait_for_request(
    const std::function<bool(const RecordedRequest&)>& predicate,
    std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->journal_mu);
  std::optional<RecordedRequest> found;
  impl_->journal_cv.wait_for(lock, timeout, [&] {
    for (const auto& entry : impl_->journal) {
      if (predicate(entry)) {
        found = entry;
        return true;
      }
    }
    return false;
  });
  return found;
}

}  // namespace tavrena::testing
