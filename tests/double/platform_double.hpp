// A local stand-in for the Tavrena platform: a plain-HTTP server on the loopback interface that
// speaks the platform's REST API as the desk client uses it (sign-in with the staff session
// cookie, the current user, the restaurant state, orders, the day's summary and the live-events
// stream), with failures that a test scripts per request and a journal of everything it received.
//
// Inside, a core (double_server.hpp: the server, the journal, scripted failures, the route table)
// carries one routes file per area (session_routes, restaurant_routes, order_routes,
// summary_routes, event_routes, menu_routes, admin_routes, finance_routes); platform_double.cpp
// puts them together. A test steers each area through its accessor (sessions(), orders(), …),
// whose class that area's routes file declares: include it beside this header.
//
// Every operation is safe to call from any thread, also while requests are being served.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavrena::testing {

class SessionRoutes;
class RestaurantRoutes;
class OrderRoutes;
class SummaryRoutes;
class EventRoutes;
class MenuRoutes;
class AdminRoutes;
class FinanceRoutes;

// Records keep their keys in the order they were written, as the platform sends them.
using Json = nlohmann::ordered_json;
using Clock = std::chrono::system_clock;
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The name of the platform's staff session cookie.
inline constexpr std::string_view kSessionCookie = "qorn_staff";

// One platform account. The user record the platform answers with is built from it.
struct Account {
  std::string login;
  std::string password;
  std::string id;
  std::string role = "RESTAURANT_ADMIN";
  std::string full_name;
  std::optional<std::string> phone;
  std::optional<std::string> restaurant_id;
  std::optional<std::string> restaurant_role;  // "MANAGER", "STAFF"; none is written as null
  // Further keys written into the user record as they are (also to overwrite one of the above
  // with a value of another type).
  Json extra = Json::object();

  // {"id","role","fullName","phone","restaurantId","restaurantRole", ...extra}
  Json user_record() const;
};

// A request as the server received it.
struct RecordedRequest {
  std::uint64_t seq = 0;  // 1 for the first request since start
  std::string method;
  std::string target;  // path with query, as sent
  std::string path;    // the decoded path, without the query
  HeaderList headers;  // every header, names in the case they were sent in
  std::string body;
  Clock::time_point at;  // arrival, after the body was read
  std::string fault;     // the scripted failure that answered it (describe()); empty: none

  // The first header of that name (name compared case-insensitively).
  std::optional<std::string> header(std::string_view name) const;
  // How many headers of that name were sent.
  std::size_t header_count(std::string_view name) const;
  // A cookie's value from the Cookie header(s).
  std::optional<std::string> cookie(std::string_view name) const;
};

// A scripted failure: how one request is answered instead of (or after) the normal handling.
struct Fault {
  enum class Kind {
    Pass,      // the normal answer, after `delay`
    Respond,   // status, body, content type and headers as given
    Drop,      // the connection is closed without any answer
    Truncate,  // the head announces a Content-Length larger than the bytes that follow, then close
    Stall,     // the head at once; the body only at release_stalled() or after `longest_stall`
  };

  Kind kind = Kind::Pass;
  // Whether the request is really handled first (the change is made, a session is issued). With
  // Respond, the real answer's headers (Set-Cookie, ETag, ...) are kept beneath the fault's own.
  bool apply = false;
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  HeaderList headers;                  // added to the answer (Retry-After, Set-Cookie, ETag, ...)
  std::chrono::milliseconds delay{0};  // waited before anything else happens
  // Pass: the request waits for release_held() before it is handled (a frozen platform). Drop:
  // the answer is lost at once, and the request is carried out at release_held().
  bool hold = false;
  // Drop: the answer is lost at once, and the request is carried out this long after it came.
  std::chrono::milliseconds made_after{0};
  // Only a request whose body holds this text takes the fault; empty: any request.
  std::string body_has;
  std::chrono::milliseconds longest_stall{10000};

  // An answer with a JSON body (null: no body).
  static Fault respond(int status, const Json& body, HeaderList headers = {});
  // An answer with the body exactly as given.
  static Fault raw(int status, std::string body, std::string content_type = "application/json",
                   HeaderList headers = {});
  // A 200 answer whose JSON body breaks off.
  static Fault malformed(std::string body = R"({"user": )");
  // The normal answer, late.
  static Fault delayed(std::chrono::milliseconds delay);
  // The request is lost: nothing is changed and no answer comes.
  static Fault drop();
  // The request is carried out, but its answer is lost.
  static Fault apply_then_drop();
  // The request waits until release_held(), then is carried out and answered (to a client that
  // may have given up long before); if the server stops first it is dropped.
  static Fault held();
  // The answer is lost at once (the connection closes), yet the platform carries the request
  // out all the same, `later` after it came.
  static Fault lost_then_made(std::chrono::milliseconds later);
  // The same, carried out at release_held().
  static Fault lost_then_made_at_release();
  // The normal answer (the request is carried out), cut after half of its body.
  static Fault truncated();
  // The given answer, cut after half of its body; nothing is carried out.
  static Fault truncated(int status, std::string body, std::string content_type = "application/json");
  // The head of the given answer at once; its body waits for release_stalled() (or for
  // `longest_stall`, so a client that reads on gets the whole body and a test sees it).
  static Fault stalled(int status, std::string body, std::string content_type);

  Fault& after(std::chrono::milliseconds wait);
  Fault& applied(bool on = true);
  Fault& with_header(std::string name, std::string value);
  Fault& if_body_has(std::string text);

  // "respond 503", "drop", "apply+drop", "truncate", "pass", "hold" and "drop, made at release"
  // or "drop, made after 500ms", with " after 200ms" when delayed.
  std::string describe() const;
};

struct PlatformDoubleOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: a free port is chosen
  // Max-Age of the session cookie and lifetime of a session; none: a session cookie without
  // Max-Age whose session never ends on its own.
  std::optional<std::chrono::seconds> session_max_age = std::chrono::hours(8);
  // Kept at the platform's own 20 (the demo and the walk too): a busy hour then runs past the
  // first page, as it does at a restaurant.
  std::size_t orders_page_size = 20;
  // An idle live-events stream gets a comment line this often.
  std::chrono::milliseconds stream_heartbeat{15000};
  // The server ends a live-events stream after this long (the client reconnects).
  std::chrono::milliseconds stream_max_duration{std::chrono::minutes(10)};
  // A change to an order (by a request or through this class) sends a "refresh" frame.
  bool nudge_on_order_change = true;
  // How long an idle keep-alive connection is held open.
  std::chrono::seconds keep_alive_timeout{2};
  // Each request gets one line on standard error.
  bool log_requests = false;
  // How many requests one connection may carry; 0: as many as the client sends. With 1, a
  // dropped answer is never retried by a client on a connection it believes reusable.
  std::size_t requests_per_connection = 0;
  // Requests without a valid session are served as this account (tests of one area that do not
  // sign in); none: they are answered 401.
  std::optional<Account> signed_out_user;
  // Whether order moves and courier searches follow the platform's rules. Without them every
  // move is applied as asked and every courier search is offered with the order unchanged (tests
  // of the client's own sequence of calls).
  bool order_rules = true;
};

class PlatformDouble {
 public:
  // Scripted failures with this count stay until clear_script().
  static constexpr int kUntilCleared = -1;

  explicit PlatformDouble(PlatformDoubleOptions options = {});
  ~PlatformDouble();  // stops the server
  PlatformDouble(const PlatformDouble&) = delete;
  PlatformDouble& operator=(const PlatformDouble&) = delete;

  // Binds the port and starts serving; answers the port. Throws std::runtime_error when the port
  // cannot be bound or the server was already started.
  int start();
  // Ends open streams and delayed answers, stops serving and waits for the server's threads.
  // Harmless when not running.
  void stop();
  bool running() const;
  int port() const;            // 0 before start()
  std::string origin() const;  // "http://127.0.0.1:<port>"

  // --- Sign-in ----------------------------------------------------------------------------
  // The accounts and the sessions they were issued (session_routes.hpp).
  SessionRoutes& sessions();

  // --- Restaurant -------------------------------------------------------------------------
  // The profile, tariff, journal and staff routes (admin_routes.hpp).
  AdminRoutes& administration();

  // The state record (restaurant_routes.hpp).
  RestaurantRoutes& restaurant();

  // --- Orders -----------------------------------------------------------------------------
  // The restaurant's orders (order_routes.hpp).
  OrderRoutes& orders();

  // --- The day's summary ------------------------------------------------------------------
  // The counters the summary answers with (summary_routes.hpp).
  SummaryRoutes& summary();

  // --- Live events ------------------------------------------------------------------------
  // The frames sent to the open live-events streams (event_routes.hpp).
  EventRoutes& events();

  // --- Scripted failures ------------------------------------------------------------------
  // The next `count` requests whose method matches (empty or "*": any) and whose target (path
  // with query) starts with `path_prefix` get `fault`. Scripts are used in the order they were
  // given; a request takes the first one that matches.
  void script(std::string method, std::string path_prefix, Fault fault, int count = 1);
  void clear_script();
  // Takes away only the scripts given with exactly this method and prefix (a steered refusal
  // ending while others stay); answers how many went.
  std::size_t clear_script(const std::string& method, const std::string& path_prefix);
  std::size_t scripted_left() const;  // scripts not used up (an unlimited one counts as one)
  // Sends the bodies of the stalled answers held back now; how many stalled bodies went out so
  // far (released, or their longest stall over).
  void release_stalled();
  std::size_t stalled_bodies_sent() const;
  // Lets the requests held now (Fault::held, Fault::lost_then_made_at_release) go on; answers
  // how many. A request that comes later waits for the next release.
  std::size_t release_held();

  // --- Menu -------------------------------------------------------------------------------
  // The dishes, sections, photos and add-ons (menu_routes.hpp).
  MenuRoutes& menu();

  // --- Finance ----------------------------------------------------------------------------
  // The sample restaurant's money: the finance page, the report and the workbook of any period
  // (finance_routes.hpp).
  FinanceRoutes& finance();

  // --- Journal ----------------------------------------------------------------------------
  std::vector<RecordedRequest> journal() const;
  // One line a request: "PATCH /api/orders/o1 {"status":"CONFIRMED"}", "GET /api/orders/o1".
  std::vector<std::string> journal_lines() const;
  void clear_journal();
  // Called with each request once it is recorded, before it is answered (on the server's thread).
  void on_request(std::function<void(const RecordedRequest&)> hook);
  // The first recorded request (already there or arriving later) that fulfils the predicate, or
  // none when the time runs out.
  std::optional<RecordedRequest> wait_for_request(const std::function<bool(const RecordedRequest&)>& predicate,
                                                  std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// RFC 3339 UTC text with milliseconds ("2025-05-14T09:12:33.120Z").
std::string rfc3339(Clock::time_point at);
// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)"; none when it does not read.
std::optional<Clock::time_point> parse_rfc3339(std::string_view text);

}  // namespace tavrena::testing
