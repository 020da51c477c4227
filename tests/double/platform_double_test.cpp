// Checks of the platform double itself, through a plain HTTP client and, where the exact bytes
// on the wire matter, through a raw socket.
#include "platform_double.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <stdexcept>
#include <thread>

#include "demo_data.hpp"
#include "finance_book.hpp"
#include "event_routes.hpp"
#include "order_routes.hpp"
#include "restaurant_routes.hpp"
#include "session_routes.hpp"

namespace {

using namespace std::chrono_literals;
using tavrena::testing::Account;
using tavrena::testing::Clock;
using tavrena::testing::Fault;
using tavrena::testing::Json;
using tavrena::testing::PlatformDouble;
using tavrena::testing::PlatformDoubleOptions;
using tavrena::testing::RecordedRequest;
namespace demo = tavrena::testing::demo;

// The credentials of the manager that demo::seed puts into the double. The raw requests take their
// Content-Length from this string's size, so the body can be changed without recounting bytes.
const std::string kLoginBody = R"({"login":"menejer","password":"demo1234"})";

// What came back on a raw connection: the head, the bytes after it, and whether anything came.
struct RawReply {
  // Everything before the blank line, status line included; the whole reply when no blank line
  // came.
  std::string head;
  std::string body;
  // Counts every byte read, the blank line included. It is what tells a connection closed without
  // an answer (0) from an answer with an empty body.
  std::size_t received = 0;
};

// Sends the request byte for byte over a fresh loopback connection and collects what comes back
// until the peer closes or the socket times out. An HTTP client would turn a cut or missing answer
// into a plain failure; here a test can count the bytes. The request has to be complete,
// Content-Length included, since nothing is added to it.
RawReply raw_exchange(int port, const std::string& request) {
  RawReply reply;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Limits each single recv to five seconds, not the exchange as a whole, so a server that keeps
  // the connection open and silent cannot hang the test.
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  // The descriptor is closed on this path too. ADD_FAILURE does not leave the function, hence the
  // explicit return; the empty reply looks like a dropped answer, but the test has already been
  // marked as failed.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    ADD_FAILURE() << "connect failed";
    return reply;
  }
  // MSG_NOSIGNAL matters because the peer may close early: without it a write to a closed
  // connection raises SIGPIPE, which by default ends the whole test process instead of failing one
  // check.
  EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  std::string all;
  char buffer[4096];
  while (true) {
    const auto n = ::recv(fd, buffer, sizeof buffer, 0);
    // Zero is an orderly close, a negative value an error or the time-out. Both end the reading
    // and keep what has arrived so far, which is what a truncated answer needs.
    if (n <= 0) break;
    all.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  reply.received = all.size();
  // The first empty line ends the head. Later ones belong to the body, so only the first match
  // counts.
  const auto split = all.find("\r\n\r\n");
  if (split == std::string::npos) {
    reply.head = all;
  } else {
    reply.head = all.substr(0, split);
    // Skips the four bytes of the separator itself, so the body size can be compared directly with
    // the announced length.
    reply.body = all.substr(split + 4);
  }
  return reply;
}

// Reads the announced length out of a raw head; a head without the header gives 0. The name is
// matched in exactly this case, unlike real header lookup.
std::size_t content_length(const std::string& head) {
  const auto at = head.find("Content-Length: ");
  if (at == std::string::npos) return 0;
  // The searched text is 16 characters long, and stoul stops at the carriage return:
  // "Content-Length: 240\r\n" gives 240.
  return std::stoul(head.substr(at + 16));
}

// GoogleTest makes a new fixture object for each test, so each starts with its own server, port,
// sessions, orders and journal. Tests may therefore change the seeded data freely and rely on
// exact counts.
class PlatformDoubleTest : public ::testing::Test {
 protected:
  // Runs before each test body with the default options. A test that needs others calls start()
  // again, which replaces this platform and client.
  void SetUp() override { start({}); }

  // Can be called again within a test: the assignment destroys the earlier platform, whose
  // destructor stops its server. Cookies obtained before that belong to the old platform, so sign
  // in after the call.
  void start(PlatformDoubleOptions options) {
    platform_ = std::make_unique<PlatformDouble>(options);
    // Seeding comes before the server starts, so no request can meet a half-filled platform.
    demo::seed(*platform_);
    platform_->start();
    // The client can only be made after start(): with port 0 in the options the real port is
    // chosen there, and origin() contains it.
    client_ = std::make_unique<httplib::Client>(platform_->origin());
    // Five seconds, no microseconds. An unexpected hang then shows as a failed result rather than
    // a test that never ends.
    client_->set_read_timeout(5, 0);
  }

  // Signs the manager in; answers the Cookie header value.
  std::string sign_in() {
    auto res = client_->Post("/api/auth/login", kLoginBody, "application/json");
    EXPECT_TRUE(res);
    // EXPECT_TRUE records a failure but goes on, and ASSERT cannot be used in a function that
    // returns a value. Without this check the next line would dereference an empty result.
    if (!res) return {};
    EXPECT_EQ(res->status, 200);
    const auto set_cookie = res->get_header_value("Set-Cookie");
    // Keeps only the name and value and cuts the attributes: "qorn_staff=abc; Path=/" becomes
    // "qorn_staff=abc", the form a Cookie header takes.
    return set_cookie.substr(0, set_cookie.find(';'));
  }

  // Returns a fresh header map, so a test can add If-None-Match to its copy without affecting
  // other requests.
  httplib::Headers with_cookie(const std::string& cookie) { return {{"Cookie", cookie}}; }

  // Declared before the client, and members are destroyed in reverse order: the client goes first,
  // then the platform stops its server.
  std::unique_ptr<PlatformDouble> platform_;
  std::unique_ptr<httplib::Client> client_;
};

// --- sign-in, current user, logout ---------------------------------------------------------------

TEST_F(PlatformDoubleTest, LoginAnswersTheUserAndSetsTheSessionCookie) {
  auto res = client_->Post("/api/auth/login", kLoginBody, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // Compared as a whole, so an added charset parameter would fail here.
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
  const auto set_cookie = res->get_header_value("Set-Cookie");
  // rfind with position 0 can match only at the very start, which makes it a prefix test; the same
  // idiom is used throughout these tests.
  EXPECT_EQ(set_cookie.rfind("qorn_staff=", 0), 0u) << set_cookie;
  EXPECT_NE(set_cookie.find("; Path=/"), std::string::npos);
  EXPECT_NE(set_cookie.find("; HttpOnly"), std::string::npos);
  // The default session_max_age of eight hours in seconds: 8 × 3600 = 28800.
  EXPECT_NE(set_cookie.find("; Max-Age=28800"), std::string::npos);
  // The double speaks plain HTTP, and a cookie marked Secure is not sent back over it by a client
  // that follows the cookie rules.
  EXPECT_EQ(set_cookie.find("Secure"), std::string::npos);
  // The position of the first semicolon is the length of name, equals sign and token. The prefix
  // has 11 characters, so it must exceed 27, which means a token of at least 17 characters.
  EXPECT_GT(set_cookie.find(';'), std::string("qorn_staff=").size() + 16);  // a long token

  const auto body = Json::parse(res->body);
  // Json keeps its keys in order and compares them in order too, so this checks the sequence of
  // the keys as well as their values.
  EXPECT_EQ(body["user"], Json::parse(R"({"id":"usr_dilnoza_k","role":"RESTAURANT_ADMIN",
                "fullName":"Dilnoza Karimova","phone":"+998 90 123 45 67",
                "restaurantId":"rst_lavash_chilonzor","restaurantRole":"MANAGER"})"));
  EXPECT_EQ(platform_->sessions().count(), 1u);
}

// A second sign-in by the same account adds a session and leaves the earlier one in place: the
// tokens differ and the count reaches two.
TEST_F(PlatformDoubleTest, EachLoginIssuesItsOwnSession) {
  const auto first = sign_in();
  const auto second = sign_in();
  EXPECT_NE(first, second);
  EXPECT_EQ(platform_->sessions().count(), 2u);
}

TEST_F(PlatformDoubleTest, WrongPasswordIsRefused) {
  // The seeded password with one character added, so a comparison that looked only at the
  // beginning would let it through.
  auto res = client_->Post("/api/auth/login", R"({"login":"menejer","password":"demo12345"})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
  EXPECT_EQ(Json::parse(res->body),
            Json::parse(R"({"error":"Login yoki parol noto'g'ri.","code":"INVALID_CREDENTIALS"})"));
  // A refusal must leave no trace: neither a cookie for the client nor a session in the double.
  EXPECT_FALSE(res->has_header("Set-Cookie"));
  EXPECT_EQ(platform_->sessions().count(), 0u);
}

TEST_F(PlatformDoubleTest, StaffAndOtherRolesAreAnsweredAsTheyAre) {
  auto res = client_->Post("/api/auth/login", R"({"login":"kassir","password":"demo1234"})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(Json::parse(res->body)["user"]["restaurantRole"], "STAFF");

  Account odd;
  odd.login = "odd";
  odd.password = "x";
  odd.id = "usr_odd";
  odd.role = "CUSTOMER";
  // These keys are written into the user record over the regular ones. restaurant_role is left
  // unset, which alone would give null, yet the answer below carries "manager"; "avatar" is a key
  // the record does not otherwise have.
  odd.extra = {{"restaurantRole", "manager"}, {"avatar", {{"url", "x"}}}};
  // Accounts can be added while the server is running; the next login already finds this one.
  platform_->sessions().add_account(odd);
  res = client_->Post("/api/auth/login", R"({"login":"odd","password":"x"})", "application/json");
  ASSERT_TRUE(res);
  const auto user = Json::parse(res->body)["user"];
  EXPECT_EQ(user["role"], "CUSTOMER");
  // An unset optional appears in the record as a null value, which differs from a missing key for
  // a client that reads it.
  EXPECT_EQ(user["restaurantId"], nullptr);
  EXPECT_EQ(user["restaurantRole"], "manager");
  EXPECT_TRUE(user.contains("avatar"));
}

TEST_F(PlatformDoubleTest, MeNeedsAValidSessionCookie) {
  auto res = client_->Get("/api/auth/me");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
  EXPECT_TRUE(Json::parse(res->body)["error"].is_string());

  // A well-formed cookie with an unknown token is refused just like no cookie at all.
  res = client_->Get("/api/auth/me", with_cookie("qorn_staff=not-a-session"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);

  const auto cookie = sign_in();
  // Puts another cookie in front, so the session has to be found by its name within the header and
  // not by its position.
  res = client_->Get("/api/auth/me", with_cookie("theme=dark; " + cookie));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(Json::parse(res->body)["user"]["fullName"], "Dilnoza Karimova");
}

TEST_F(PlatformDoubleTest, SessionsEndAfterTheirMaxAge) {
  // Set before signing in, so that the session issued next gets the short lifetime.
  platform_->sessions().set_max_age(std::chrono::seconds(1));
  const auto cookie = sign_in();
  auto res = client_->Get("/api/auth/me", with_cookie(cookie));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // 100 ms beyond the one-second lifetime. The first request above has to be served within that
  // second, the second one after it.
  std::this_thread::sleep_for(1100ms);
  res = client_->Get("/api/auth/me", with_cookie(cookie));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
}

TEST_F(PlatformDoubleTest, WithoutMaxAgeTheCookieHasNone) {
  platform_->sessions().set_max_age(std::nullopt);
  auto res = client_->Post("/api/auth/login", kLoginBody, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->get_header_value("Set-Cookie").find("Max-Age"), std::string::npos);
}

TEST_F(PlatformDoubleTest, LogoutRevokesTheSession) {
  const auto cookie = sign_in();
  auto res = client_->Post("/api/auth/logout?scope=staff", with_cookie(cookie), "", "");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(Json::parse(res->body), Json::parse(R"({"ok":true})"));
  // The session is removed in the double itself. The old cookie, sent again below, is therefore
  // refused even though the client still has it.
  EXPECT_EQ(platform_->sessions().count(), 0u);
  res = client_->Get("/api/auth/me", with_cookie(cookie));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);

  // Logging out without a session still answers 200, so a client whose session has already ended
  // needs no special case.
  res = client_->Post("/api/auth/logout?scope=staff", "", "");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(PlatformDoubleTest, UnknownPathIsNotFound) {
  auto res = client_->Get("/api/nothing/here");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(Json::parse(res->body), Json::parse(R"({"error":"Topilmadi."})"));
  // The path exists but not for this method, which gives 405; the 404 above is for a path that no
  // route knows.
  res = client_->Delete("/api/auth/me");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 405);
}

// --- restaurant state ------------------------------------------------------------------------

TEST_F(PlatformDoubleTest, StateCarriesAStrongEtagAndAnswers304ToIt) {
  const auto cookie = sign_in();
  auto res = client_->Get("/api/restaurant/state", with_cookie(cookie));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const auto state = Json::parse(res->body)["state"];
  // The exact number of keys in the state record. Adding or removing a key there means changing
  // this figure.
  EXPECT_EQ(state.size(), 13u);
  EXPECT_EQ(state["name"], "Tavrena Lavash — Chilonzor");
  EXPECT_EQ(state["status"], "ACTIVE");
  const auto etag = res->get_header_value("ETag");
  ASSERT_FALSE(etag.empty());
  EXPECT_EQ(etag.front(), '"');
  // A weak validator would begin with W/. The tag must also equal the one the restaurant area
  // reports, so tests can take it from either side.
  EXPECT_EQ(etag.rfind("W/", 0), std::string::npos);
  EXPECT_EQ(etag, platform_->restaurant().state_etag());

  // These headers keep the first tag for the rest of the test, so the request after the change
  // shows an outdated tag being answered with the full record.
  auto headers = with_cookie(cookie);
  headers.emplace("If-None-Match", etag);
  res = client_->Get("/api/restaurant/state", headers);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 304);
  EXPECT_TRUE(res->body.empty());
  EXPECT_EQ(res->get_header_value("ETag"), etag);

  // Changes the record directly, without a request. The tag has to follow such changes too, or a
  // polling client would keep getting 304 for outdated data.
  platform_->restaurant().patch_state({{"openState", "PAUSED"}});
  res = client_->Get("/api/restaurant/state", headers);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->get_header_value("ETag"), etag);
  EXPECT_EQ(Json::parse(res->body)["state"]["openState"], "PAUSED");
}

TEST_F(PlatformDoubleTest, StateNeedsARestaurantAccount) {
  auto res = client_->Get("/api/restaurant/state");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
  // Done by hand because sign_in() uses the manager. This account signs in properly but may not
  // read the restaurant state, so the answer is 403 and not the 401 of a request without a
  // session.
  res = client_->Post("/api/auth/login", R"({"login":"kuryer","password":"demo1234"})", "application/json");
  ASSERT_TRUE(res);
  const auto set_cookie = res->get_header_value("Set-Cookie");
  const auto cookie = set_cookie.substr(0, set_cookie.find(';'));
  res = client_->Get("/api/restaurant/state", with_cookie(cookie));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
}

TEST_F(PlatformDoubleTest, OpenStateChangesThroughPatch) {
  const auto cookie = sign_in();
  auto res =
      client_->Patch("/api/restaurant/state", with_cookie(cookie), R"({"openState":"CLOSED"})", "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const auto state = Json::parse(res->body)["state"];
  EXPECT_EQ(state["openState"], "CLOSED");
  // The request named only openState; acceptingOrders follows from it and is changed in the same
  // step.
  EXPECT_EQ(state["acceptingOrders"], false);
  // The values are matched exactly: lower-case "open" is a bad request, not another spelling of a
  // known state.
  res = client_->Patch("/api/restaurant/state", with_cookie(cookie), R"({"openState":"open"})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
}

// --- scripted failures -----------------------------------------------------------------------

TEST_F(PlatformDoubleTest, ScriptedStatusWithHeadersIsOneShotByDefault) {
  // No count is given, so the script serves one request and is then used up. The second login
  // below reaches the normal handling.
  platform_->script("POST", "/api/auth/login",
                    Fault::respond(429, {{"error", "Juda ko'p urinish."}}, {{"Retry-After", "30"}}));
  auto res = client_->Post("/api/auth/login", kLoginBody, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 429);
  EXPECT_EQ(res->get_header_value("Retry-After"), "30");
  EXPECT_EQ(Json::parse(res->body)["error"], "Juda ko'p urinish.");
  EXPECT_EQ(platform_->sessions().count(), 0u);  // not carried out

  res = client_->Post("/api/auth/login", kLoginBody, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(platform_->scripted_left(), 0u);
}

// The five identical requests walk through the scripts in the order given: two take the first
// (503), the third takes the second (500), and the last two fall to the unlimited one (418).
TEST_F(PlatformDoubleTest, ScriptsAreUsedInOrderAndByCount) {
  // A null body means the answer has no body at all, not the text "null".
  platform_->script("GET", "/api/auth/me", Fault::respond(503, nullptr), 2);
  platform_->script("", "/api/auth/", Fault::respond(500, {{"error", "x"}}));
  platform_->script("*", "/api/", Fault::raw(418, "teapot", "text/plain"), PlatformDouble::kUntilCleared);
  std::vector<int> statuses;
  for (int i = 0; i < 5; ++i) {
    auto res = client_->Get("/api/auth/me");
    ASSERT_TRUE(res);
    statuses.push_back(res->status);
  }
  EXPECT_EQ(statuses, (std::vector<int>{503, 503, 500, 418, 418}));
  // Only the unlimited script remains. It counts as one however many requests it has answered.
  EXPECT_EQ(platform_->scripted_left(), 1u);
  // A method that does not match passes the first scripts by.
  platform_->clear_script();
  platform_->script("POST", "/api/auth/me", Fault::respond(500, nullptr));
  auto res = client_->Get("/api/auth/me");
  ASSERT_TRUE(res);
  // The normal answer to a request without a cookie, which shows the fault was not applied. The
  // POST script stays unused and still counts as left.
  EXPECT_EQ(res->status, 401);
  EXPECT_EQ(platform_->scripted_left(), 1u);
}

// Clearing compares the method and prefix as they were given and does not ask which requests they
// would match. The two scripts that are equal in both go together, whatever their counts.
TEST_F(PlatformDoubleTest, ClearingOneMethodAndPrefixLeavesEveryOtherScript) {
  platform_->script("GET", "/api/auth/me", Fault::respond(503, nullptr), PlatformDouble::kUntilCleared);
  platform_->script("GET", "/api/auth/me", Fault::respond(502, nullptr), 3);
  // A shorter prefix, another method and "any method" are other scripts, though they match too.
  platform_->script("GET", "/api/auth/", Fault::respond(500, nullptr), PlatformDouble::kUntilCleared);
  platform_->script("POST", "/api/auth/me", Fault::respond(501, nullptr), PlatformDouble::kUntilCleared);
  platform_->script("*", "/api/auth/me", Fault::respond(504, nullptr), PlatformDouble::kUntilCleared);

  // Counts scripts, not remaining uses: the one with three uses left counts as one, so the answer
  // is 2 of the five given.
  EXPECT_EQ(platform_->clear_script("GET", "/api/auth/me"), 2u);
  EXPECT_EQ(platform_->scripted_left(), 3u);
  auto res = client_->Get("/api/auth/me");
  ASSERT_TRUE(res);
  // Of the three scripts left, the one with the shorter prefix was given first and matches, so its
  // 500 comes before the 504 of the "any method" script.
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(platform_->clear_script("GET", "/api/auth/me"), 0u);
  EXPECT_EQ(platform_->clear_script("GET", "/api/auth/"), 1u);
  res = client_->Get("/api/auth/me");
  ASSERT_TRUE(res);
  // With the shorter prefix gone, the POST script is passed over for a GET and "*" takes the
  // request.
  EXPECT_EQ(res->status, 504);
}

TEST_F(PlatformDoubleTest, AppliedFaultKeepsTheRealHeadersBeneathItsOwn) {
  platform_->script("POST", "/api/auth/login",
                    Fault::respond(500, {{"error", "x"}}).applied().with_header("X-Trace", "1"));
  auto res = client_->Post("/api/auth/login", kLoginBody, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(res->get_header_value("X-Trace"), "1");
  // applied() runs the real login first, so its Set-Cookie survives although the status and body
  // come from the fault. The session count confirms that the login took place.
  EXPECT_EQ(res->get_header_value("Set-Cookie").rfind("qorn_staff=", 0), 0u);
  EXPECT_EQ(platform_->sessions().count(), 1u);
}

TEST_F(PlatformDoubleTest, ScriptedSetCookieReplacesTheRealOne) {
  platform_->script("GET", "/api/auth/me",
                    Fault::respond(401, {{"error", "x"}},
                                   {{"Set-Cookie", "qorn_staff=; Path=/; Max-Age=0"}, {"Set-Cookie", "other=1"}}));
  auto res = client_->Get("/api/auth/me");
  ASSERT_TRUE(res);
  // The header list allows a name to occur more than once, and both lines must reach the client
  // separately; merging them would break cookies.
  EXPECT_EQ(res->get_header_value_count("Set-Cookie"), 2u);
}

TEST_F(PlatformDoubleTest, DelayedAnswerComesLate) {
  platform_->script("GET", "/api/auth/me", Fault::delayed(300ms));
  // The steady clock is not moved by changes to the system time, so the measured wait can be
  // trusted as a lower bound.
  const auto begin = std::chrono::steady_clock::now();
  auto res = client_->Get("/api/auth/me");
  ASSERT_TRUE(res);
  // The delay changes only the time: the answer is the ordinary 401 for a request without a
  // session.
  EXPECT_EQ(res->status, 401);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 300ms);

  // A client that gives up first sees a time-out; the server does not mind the closed socket.
  platform_->script("GET", "/api/auth/me", Fault::respond(200, {{"user", nullptr}}).after(1500ms));
  // The arguments are seconds and microseconds, so this is 0.3 s, well below the 1.5 s delay of
  // the scripted answer.
  client_->set_read_timeout(0, 300000);
  res = client_->Get("/api/auth/me");
  EXPECT_FALSE(res);
  // The client gave up after about 0.3 s. Waiting another 1.5 s passes the moment when the answer
  // is due on the closed socket, so the next request tests the server after that.
  std::this_thread::sleep_for(1500ms);
  client_->set_read_timeout(5, 0);
  res = client_->Get("/api/auth/me");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
}

TEST_F(PlatformDoubleTest, DropClosesWithoutAnswerAndChangesNothing) {
  platform_->script("POST", "/api/auth/login", Fault::drop());
  // Through a raw socket, because only there can the test see that not a single byte came back;
  // the client below merely reports a failure.
  auto reply = raw_exchange(platform_->port(),
                            "POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: "
                            "application/json\r\nContent-Length: " +
                                std::to_string(kLoginBody.size()) + "\r\n\r\n" + kLoginBody);
  EXPECT_EQ(reply.received, 0u);
  EXPECT_EQ(platform_->sessions().count(), 0u);
  // A dropped request is still recorded, with the description of the fault that met it. That is
  // how a test tells "never sent" from "sent but not answered".
  EXPECT_EQ(platform_->journal().back().fault, "drop");

  platform_->script("POST", "/api/auth/login", Fault::drop());
  auto res = client_->Post("/api/auth/login", kLoginBody, "application/json");
  EXPECT_FALSE(res);
}

TEST_F(PlatformDoubleTest, ApplyThenDropCarriesTheRequestOut) {
  platform_->script("POST", "/api/auth/login", Fault::apply_then_drop());
  auto res = client_->Post("/api/auth/login", kLoginBody, "application/json");
  EXPECT_FALSE(res);
  // The session exists although the client never received its cookie, which is the difference from
  // a plain drop.
  EXPECT_EQ(platform_->sessions().count(), 1u);

  // The cookie of the lost answer cannot be recovered, so a second sign-in supplies one for the
  // requests below.
  const auto cookie = sign_in();
  const auto id = platform_->orders().all().front()["id"].get<std::string>();
  // Checked first, since the test depends on the seeded data having an order at the front that has
  // not been moved yet.
  ASSERT_EQ(platform_->orders().get(id).value()["status"], "PENDING");
  platform_->script("PATCH", "/api/orders/", Fault::apply_then_drop());
  res = client_->Patch("/api/orders/" + id, with_cookie(cookie), R"({"status":"CONFIRMED"})", "application/json");
  EXPECT_FALSE(res);
  EXPECT_EQ(platform_->orders().get(id).value()["status"], "CONFIRMED");

  // The connection after it is served normally.
  res = client_->Get("/api/orders/" + id, with_cookie(cookie));
  ASSERT_TRUE(res);
  EXPECT_EQ(Json::parse(res->body)["order"]["status"], "CONFIRMED");
}

// The order's status as the double holds it, once it is `status` or when a generous wait ran out.
std::string status_once(PlatformDouble& platform, const std::string& id, const std::string& status) {
  // Some changes are made on a server thread after the client has lost its answer, so there is
  // nothing to wait on but the order itself. An unknown id ends the wait with an exception from
  // value().
  const auto until = std::chrono::steady_clock::now() + 20s;
  std::string now;
  // The status is read before the clock is looked at, so a change that arrives at the last moment
  // still counts.
  while ((now = platform.orders().get(id).value()["status"].get<std::string>()) != status &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  // Returns the last status seen instead of a yes or no, so a failed comparison prints where the
  // order got stuck.
  return now;
}

TEST_F(PlatformDoubleTest, AHeldMoveWaitsForItsReleaseThenIsMadeAndAnswered) {
  const auto cookie = sign_in();
  const auto id = platform_->orders().all().front()["id"].get<std::string>();
  ASSERT_EQ(platform_->orders().get(id).value()["status"], "PENDING");
  // With nothing held the release lets go of nothing, and it is not remembered: the request that
  // comes later still waits.
  EXPECT_EQ(platform_->release_held(), 0u);
  // Only a request whose body contains this text takes the fault, so another kind of change to the
  // same order would pass normally.
  platform_->script("PATCH", "/api/orders/" + id, Fault::held().if_body_has(R"("status":"CONFIRMED")"));
  // The held request blocks its caller, so it runs on its own thread with its own client; client_
  // stays free to read the order in the meantime. Its 30 s read time-out leaves room for the
  // checks before the release.
  auto moved = std::async(std::launch::async, [&] {
    httplib::Client other(platform_->origin());
    other.set_read_timeout(30, 0);
    return other.Patch("/api/orders/" + id, with_cookie(cookie), R"({"status":"CONFIRMED"})", "application/json");
  });
  // Waits until the server has recorded the PATCH. Reading the journal or the order earlier could
  // pass merely because the request had not arrived.
  ASSERT_TRUE(platform_->wait_for_request([](const RecordedRequest& r) { return r.method == "PATCH"; }, 10s));
  EXPECT_EQ(platform_->journal().back().fault, "hold");
  // Held: nothing is made, and other requests are served meanwhile.
  auto read = client_->Get("/api/orders/" + id, with_cookie(cookie));
  ASSERT_TRUE(read);
  EXPECT_EQ(Json::parse(read->body)["order"]["status"], "PENDING");

  EXPECT_EQ(platform_->release_held(), 1u);
  // Waits for the other thread to finish. Unlike with a dropped answer, the client gets the real
  // result of the move, only later.
  auto res = moved.get();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(Json::parse(res->body)["order"]["status"], "CONFIRMED");
  // The released request is no longer held, so a second release finds none.
  EXPECT_EQ(platform_->release_held(), 0u);
}

TEST_F(PlatformDoubleTest, AMoveWhoseAnswerIsLostCanBeMadeLaterAllTheSame) {
  const auto cookie = sign_in();
  const auto orders = platform_->orders().all();
  const auto first = orders[0]["id"].get<std::string>();
  const auto second = orders[1]["id"].get<std::string>();
  ASSERT_EQ(platform_->orders().get(second).value()["status"], "PENDING");
  auto patch = [&](const std::string& id) {
    return client_->Patch("/api/orders/" + id, with_cookie(cookie), R"({"status":"CONFIRMED"})", "application/json");
  };

  // At its release.
  platform_->script("PATCH", "/api/orders/" + first, Fault::lost_then_made_at_release());
  // The connection closes at once, long before the move is made; the client cannot know whether it
  // will be.
  EXPECT_FALSE(patch(first));
  EXPECT_EQ(platform_->journal().back().fault, "drop, made at release");
  // Nothing changes until the release, so this check does not depend on timing.
  EXPECT_EQ(platform_->orders().get(first).value()["status"], "PENDING");
  // The answer counts the requests let go, not the changes finished. The order may be updated a
  // moment later, hence the polling on the next line.
  EXPECT_EQ(platform_->release_held(), 1u);
  EXPECT_EQ(status_once(*platform_, first, "CONFIRMED"), "CONFIRMED");

  // A while after it came.
  platform_->script("PATCH", "/api/orders/" + second, Fault::lost_then_made(200ms));
  // Here the change comes by itself 200 ms after the request, so the order is only checked for its
  // final status; a check for PENDING in between would depend on the machine's speed.
  EXPECT_FALSE(patch(second));
  EXPECT_EQ(platform_->journal().back().fault, "drop, made after 200ms");
  EXPECT_EQ(status_once(*platform_, second, "CONFIRMED"), "CONFIRMED");
}

TEST_F(PlatformDoubleTest, ACustomerCancelsOnlyWhatTheKitchenHasNotStarted) {
  const auto waiting = platform_->orders().all().front()["id"].get<std::string>();
  ASSERT_EQ(platform_->orders().get(waiting).value()["status"], "PENDING");
  ASSERT_TRUE(platform_->orders().cancel_by_customer(waiting, "Fikrimdan qaytdim"));
  // A copy taken after the cancellation. The reason is kept on the order, and the newest timeline
  // entry, at the back, names the customer as the one who acted.
  const auto cancelled = platform_->orders().get(waiting).value();
  EXPECT_EQ(cancelled["status"], "CANCELLED");
  EXPECT_EQ(cancelled["statusReason"], "Fikrimdan qaytdim");
  EXPECT_EQ(cancelled["timeline"].back()["actorKind"], "CUSTOMER");
  EXPECT_EQ(cancelled["timeline"].back()["status"], "CANCELLED");

  for (const auto& order : platform_->orders().all()) {
    if (order["status"] != "PREPARING") continue;
    // Refusal means false and an unchanged order, which the next line confirms by reading it
    // again.
    EXPECT_FALSE(platform_->orders().cancel_by_customer(order["id"]));
    EXPECT_EQ(platform_->orders().get(order["id"]).value()["status"], "PREPARING");
  }
  EXPECT_FALSE(platform_->orders().cancel_by_customer("no_such_order"));
}

TEST_F(PlatformDoubleTest, AnotherDeviceMovesAnOrderWithinTheRulesAndAsksNothingOfTheDesksRoutes) {
  std::string cooking;
  for (const auto& order : platform_->orders().all()) {
    // A pickup order can go from the kitchen to READY_FOR_PICKUP without involving a courier. If
    // several match, the last one is taken.
    if (order["status"] == "PENDING" && order.value("deliveryType", "") == "PICKUP") cooking = order["id"];
  }
  ASSERT_FALSE(cooking.empty());
  // Compared again at the end: the moves are made inside the double, so the journal, which records
  // only HTTP requests, must not grow.
  const auto requests = platform_->journal().size();

  ASSERT_TRUE(platform_->orders().move_elsewhere(cooking, "CONFIRMED", "Menejer telefoni"));
  EXPECT_EQ(platform_->orders().get(cooking).value()["status"], "CONFIRMED");
  ASSERT_TRUE(platform_->orders().move_elsewhere(cooking, "PREPARING", "Oshxona plansheti"));
  ASSERT_TRUE(platform_->orders().move_elsewhere(cooking, "READY_FOR_PICKUP", "Oshxona plansheti"));
  const auto ready = platform_->orders().get(cooking).value();
  EXPECT_EQ(ready["status"], "READY_FOR_PICKUP");
  // Moves made this way also set the time stamps, so the order looks the same to the client as one
  // moved through the route.
  EXPECT_TRUE(ready.contains("readyAt"));
  EXPECT_EQ(ready["timeline"].back()["actorKind"], "RESTAURANT");
  // The name passed in is written to the timeline, which is how the history shows that another
  // device made the move.
  EXPECT_EQ(ready["timeline"].back()["actorName"], "Oshxona plansheti");

  // A move the rules do not allow is refused and changes nothing; no move reached the routes.
  EXPECT_FALSE(platform_->orders().move_elsewhere(cooking, "CONFIRMED", "Oshxona plansheti"));
  EXPECT_EQ(platform_->orders().get(cooking).value()["status"], "READY_FOR_PICKUP");
  EXPECT_FALSE(platform_->orders().move_elsewhere("no_such_order", "READY_FOR_PICKUP", "Oshxona plansheti"));
  EXPECT_EQ(platform_->journal().size(), requests);
}

TEST_F(PlatformDoubleTest, TruncatedAnswerAnnouncesMoreThanItSends) {
  platform_->script("POST", "/api/auth/login", Fault::truncated());
  // The request does not ask for the connection to be closed, so the read ends when the server
  // cuts the answer off and closes.
  auto reply = raw_exchange(platform_->port(),
                            "POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: "
                            "application/json\r\nContent-Length: " +
                                std::to_string(kLoginBody.size()) + "\r\n\r\n" + kLoginBody);
  EXPECT_EQ(reply.head.rfind("HTTP/1.1 200", 0), 0u) << reply.head;
  EXPECT_NE(reply.head.find("Set-Cookie: qorn_staff="), std::string::npos);
  const auto announced = content_length(reply.head);
  // Makes sure a real user record was announced. With an empty body the half-length check below
  // would hold trivially, since 0 / 2 is 0.
  EXPECT_GT(announced, 100u);
  // Integer division: of an announced 241 bytes, 120 are sent.
  EXPECT_EQ(reply.body.size(), announced / 2);
  // With exceptions turned off, the parser returns a discarded value for incomplete text instead
  // of throwing.
  EXPECT_TRUE(Json::parse(reply.body, nullptr, false).is_discarded());
  // The login was carried out in full; only its answer was cut.
  EXPECT_EQ(platform_->sessions().count(), 1u);

  platform_->script("GET", "/api/auth/me", Fault::truncated(200, R"({"user":null})"));
  auto res = client_->Get("/api/auth/me");
  // The client counts the bytes against Content-Length and reports a failure, never handing over a
  // half body as if it were complete.
  EXPECT_FALSE(res);
}

TEST_F(PlatformDoubleTest, MalformedAndRawBodiesAreSentAsGiven) {
  platform_->script("GET", "/api/auth/me", Fault::malformed());
  auto res = client_->Get("/api/auth/me");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // In contrast to a truncated answer, the transfer itself succeeds. The error appears only when
  // the client parses the text.
  EXPECT_EQ(res->body, R"({"user": )");
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");

  platform_->script("GET", "/api/restaurant/state", Fault::raw(502, "<html>Bad Gateway</html>", "text/html"));
  res = client_->Get("/api/restaurant/state");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 502);
  EXPECT_EQ(res->body, "<html>Bad Gateway</html>");
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/html");
}

// --- the journal -----------------------------------------------------------------------------

TEST_F(PlatformDoubleTest, JournalRecordsWhatWasSent) {
  // Taken from the same clock as the arrival time of the entry, so the two can be compared
  // directly.
  const auto before = Clock::now();
  auto res = client_->Post("/api/auth/login?x=1", {{"X-Qorn-Client", "linux/0.2.7"}, {"accept", "application/json"}},
                           kLoginBody, "application/json");
  ASSERT_TRUE(res);
  const auto journal = platform_->journal();
  ASSERT_EQ(journal.size(), 1u);
  const RecordedRequest& entry = journal.front();
  EXPECT_EQ(entry.seq, 1u);
  EXPECT_EQ(entry.method, "POST");
  // The target keeps the query as it was sent, while the path leaves it out; scripts match against
  // the target, so a prefix may include a query.
  EXPECT_EQ(entry.target, "/api/auth/login?x=1");
  EXPECT_EQ(entry.path, "/api/auth/login");
  EXPECT_EQ(entry.body, kLoginBody);
  EXPECT_GE(entry.at, before);
  // The lookup ignores case although the stored names keep theirs; the loop below checks that the
  // spelling itself survives.
  EXPECT_EQ(entry.header("x-qorn-client"), "linux/0.2.7");
  EXPECT_EQ(entry.header("Content-Type"), "application/json");
  EXPECT_TRUE(entry.fault.empty());
  bool exact_case = false;
  bool lower_case = false;
  for (const auto& [name, value] : entry.headers) {
    exact_case |= name == "X-Qorn-Client";
    lower_case |= name == "accept";
    // The HTTP library can add entries of its own, such as the peer's address, to the headers on
    // the server side. The journal must hold only what the client sent.
    EXPECT_NE(name, "REMOTE_ADDR");
  }
  EXPECT_TRUE(exact_case);
  EXPECT_TRUE(lower_case);

  platform_->clear_journal();
  EXPECT_TRUE(platform_->journal().empty());
  const auto cookie = sign_in();
  res = client_->Get("/api/auth/me", with_cookie(cookie));
  ASSERT_TRUE(res);
  const auto me = platform_->journal().back();
  // cookie() gives the bare value, so the name and equals sign are cut from the expected text.
  EXPECT_EQ(me.cookie("qorn_staff"), cookie.substr(cookie.find('=') + 1));
  EXPECT_EQ(me.seq, 3u);  // the count goes on across clear_journal
}

TEST_F(PlatformDoubleTest, WaitForRequestSeesRequestsFromOtherThreads) {
  auto later = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(100ms);
    httplib::Client other(platform_->origin());
    // The query marks this one request, so the predicate below cannot be met by any other.
    other.Get("/api/restaurant/state?late=1");
  });
  auto seen = platform_->wait_for_request(
      [](const RecordedRequest& r) { return r.target == "/api/restaurant/state?late=1"; }, 5s);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->method, "GET");
  later.get();
  // The opposite case: nothing matches, so the call returns empty after its 50 ms instead of
  // waiting on.
  EXPECT_FALSE(platform_->wait_for_request([](const RecordedRequest& r) { return r.method == "PUT"; }, 50ms));
}

// --- orders and the live-events stream -------------------------------------------------------

TEST_F(PlatformDoubleTest, OrderListPagesWithCursorAndEtag) {
  const auto cookie = sign_in();
  auto res = client_->Get("/api/orders?timeline=0", with_cookie(cookie));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  auto page = Json::parse(res->body);
  // The default orders_page_size. The seeded data must hold more orders than this, or there would
  // be no cursor to follow.
  ASSERT_EQ(page["orders"].size(), 20u);
  // timeline=0 asks for the list without each order's history, which the single-order answers do
  // carry.
  EXPECT_FALSE(page["orders"][0].contains("timeline"));
  EXPECT_EQ(page["orders"][0]["status"], "PENDING");
  ASSERT_TRUE(page["nextCursor"].is_string());
  const auto etag = res->get_header_value("ETag");

  auto headers = with_cookie(cookie);
  headers.emplace("If-None-Match", etag);
  res = client_->Get("/api/orders?timeline=0", headers);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 304);

  // A set counts an order once even if two pages repeat it, so a size equal to the number of
  // orders means that none was skipped.
  std::set<std::string> ids;
  for (const auto& order : page["orders"]) ids.insert(order["id"].get<std::string>());
  std::size_t pages = 1;
  // The last page has no text in nextCursor, which ends the loop. Each cursor is passed on exactly
  // as received.
  while (page["nextCursor"].is_string()) {
    res = client_->Get("/api/orders?timeline=0&before=" + page["nextCursor"].get<std::string>(), with_cookie(cookie));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    page = Json::parse(res->body);
    for (const auto& order : page["orders"]) ids.insert(order["id"].get<std::string>());
    ++pages;
  }
  EXPECT_EQ(ids.size(), platform_->orders().all().size());
  // Two pages of 20 mean the sample has between 21 and 40 orders; seeding more would change this
  // figure.
  EXPECT_EQ(pages, 2u);

  // A cursor the double did not issue is refused, rather than being treated as the start of the
  // list.
  res = client_->Get("/api/orders?timeline=0&before=abc", with_cookie(cookie));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);

  // A new order changes the list and its ETag.
  demo::OrderFactory factory;
  platform_->orders().add(factory.pending_order(Clock::now()));
  // Sends the tag from before the order was added. A 304 here would hide the new order from a
  // polling client.
  res = client_->Get("/api/orders?timeline=0", headers);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(Json::parse(res->body)["orders"][0]["orderNumber"], "1041");
}

TEST_F(PlatformDoubleTest, OrderMovesFollowTheRestaurantFlow) {
  const auto cookie = sign_in();
  const auto id = platform_->orders().all().front()["id"].get<std::string>();
  auto patch = [&](const std::string& body) {
    return client_->Patch("/api/orders/" + id, with_cookie(cookie), body, "application/json");
  };
  // The order is still PENDING, so this skips steps of the flow. The answer is 409: the request is
  // readable but conflicts with the order's status.
  auto res = patch(R"({"status":"READY_FOR_PICKUP"})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 409);
  // This time the request itself is refused, with 400. Neither refusal moves the order, which is
  // why CONFIRMED still works next.
  res = patch(R"({"status":"REJECTED"})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  res = patch(R"({"status":"CONFIRMED"})");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  auto order = Json::parse(res->body)["order"];
  EXPECT_EQ(order["status"], "CONFIRMED");
  EXPECT_TRUE(order["confirmedAt"].is_string());
  // The name comes from the account behind the session, not from anything in the request body.
  EXPECT_EQ(order["timeline"].back()["actorName"], "Dilnoza Karimova");
  res = patch(R"({"status":"PREPARING"})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);

  res = client_->Get("/api/orders/nope_404", with_cookie(cookie));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);

  // The order waiting for a courier can have the search restarted.
  std::string waiting;
  for (const auto& o : platform_->orders().all()) {
    if (o["status"] == "NO_COURIER") waiting = o["id"];
  }
  ASSERT_FALSE(waiting.empty());
  // The search is restarted with an empty body; the order is named by the path alone.
  res = client_->Post("/api/orders/" + waiting + "/dispatch", with_cookie(cookie), "", "");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const auto result = Json::parse(res->body);
  EXPECT_EQ(result["outcome"], "OFFERED");
  EXPECT_EQ(result["order"]["status"], "COURIER_SEARCHING");
}

// --- the living demo ------------------------------------------------------------------------------

TEST_F(PlatformDoubleTest, TheDemoFindsNoUpdateAndCountsTodaysOrdersInItsMoney) {
  // Before make_living the update path answers 404, so the 204 checked below comes from that call
  // and not from the seeding.
  EXPECT_EQ(client_->Get("/api/desktop/update?channel=stable&target=linux&arch=x86_64&current=0.2.7")->status, 404);
  demo::make_living(*platform_);
  // Each figure is counted anew from the whole history: give a loaded machine time for it.
  client_->set_read_timeout(60, 0);
  for (int i = 0; i < 2; ++i) {  // every check, not the first only
    auto update = client_->Get("/api/desktop/update?channel=stable&target=linux&arch=x86_64&current=0.2.7");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->status, 204);
    EXPECT_TRUE(update->body.empty());
  }

  const auto cookie = sign_in();
  struct Figures {
    Json report, finance, summary;
  };
  // Fetches the three reports one after another, so that a snapshot from before a change can be
  // compared with one from after it.
  auto figures = [&] {
    Figures f;
    for (auto [path, into] : {std::pair{"/api/restaurant/report?preset=today", &f.report},
                              std::pair{"/api/restaurant/finance?preset=today", &f.finance},
                              std::pair{"/api/restaurant/summary", &f.summary}}) {
      auto res = client_->Get(path, with_cookie(cookie));
      // ASSERT cannot be used in a lambda that returns a value. After a failure the figure stays
      // null, and the path in the message tells which request it was.
      EXPECT_TRUE(res && res->status == 200) << path;
      if (res) *into = Json::parse(res->body);
    }
    return f;
  };
  auto number = [](const Json& j) { return j.get<std::int64_t>(); };

  // Only the days of yesterday's report are kept, as the proof that today's changes do not reach
  // back into the past.
  auto yesterday = [&] {
    auto res = client_->Get("/api/restaurant/report?preset=yesterday", with_cookie(cookie));
    return res ? Json::parse(res->body)["report"]["days"] : Json();
  };
  const Json yesterday_before = yesterday();
  const Figures before = figures();
  const Json& totals = before.report["report"]["totals"];
  // Today's orders are the desk's own sample orders placed since midnight in Tashkent: most of
  // them by day, only the newest few just after midnight.
  const auto today = tavrena::testing::finance_demo::tashkent_day(Clock::now());
  // Counted here directly from the orders, independently of the routes, so the reports are checked
  // against the data and not only against each other.
  std::int64_t placed_today = 0, delivered_today = 0;
  for (const auto& o : platform_->orders().all()) {
    const auto placed = tavrena::testing::parse_rfc3339(o["createdAt"].get<std::string>());
    ASSERT_TRUE(placed);
    // The day is the one in Tashkent, five hours ahead of UTC: an order created at 19:30Z on the
    // 14th belongs to the 15th.
    if (tavrena::testing::finance_demo::tashkent_day(*placed) != today) continue;
    ++placed_today;
    if (o["status"] == "DELIVERED") ++delivered_today;
  }
  ASSERT_GT(placed_today, 0);
  EXPECT_EQ(totals["orders"], before.summary["summary"]["todayOrders"]);
  EXPECT_EQ(number(totals["orders"]), placed_today);
  EXPECT_EQ(number(totals["delivered"]), delivered_today);
  // Compares two conditions instead of demanding money, because shortly after midnight nothing may
  // have been delivered yet.
  EXPECT_EQ(number(before.finance["restaurant"]["restaurantShare"]) > 0, delivered_today > 0);

  // An order comes in and is delivered.
  demo::OrderFactory factory(5001, 7);
  Json order = factory.pending_order(Clock::now());
  const std::string id = order["id"];
  // The commission is reckoned on the dishes after the discount, so the base is subtotal minus
  // discount and not the total the customer pays.
  const std::int64_t total = order["total"], base = number(order["subtotal"]) - number(order["discount"]);
  platform_->orders().add(order);
  Figures after = figures();
  EXPECT_EQ(number(after.report["report"]["totals"]["orders"]), number(totals["orders"]) + 1);
  // A new order counts as placed and active at once, but not yet as delivered; the money figures
  // are looked at only after the update below.
  EXPECT_EQ(number(after.report["report"]["totals"]["active"]), number(totals["active"]) + 1);
  EXPECT_EQ(after.report["report"]["totals"]["orders"], after.summary["summary"]["todayOrders"]);

  const std::string at = tavrena::testing::rfc3339(Clock::now());
  // Edits the stored record directly, from PENDING straight to DELIVERED, past the steps the PATCH
  // route insists on. Both keys are set in one update, so no reader sees the status without its
  // time.
  ASSERT_TRUE(platform_->orders().update(id, [&](Json& o) {
    o["status"] = "DELIVERED";
    o["deliveredAt"] = at;
  }));
  after = figures();
  const Json& r = after.report["report"];
  EXPECT_EQ(number(r["totals"]["delivered"]), number(totals["delivered"]) + 1);
  EXPECT_EQ(number(r["money"]["deliveredTotal"]), number(before.report["report"]["money"]["deliveredTotal"]) + total);
  EXPECT_EQ(number(r["money"]["deliveredSubtotal"]),
            number(before.report["report"]["money"]["deliveredSubtotal"]) + number(order["subtotal"]));
  std::int64_t dishes = 0;
  for (const auto& d : r["dishes"]) dishes += number(d["amount"]);
  // The dishes add up to the delivered subtotal, before any discount. A discount spread over the
  // dishes would break this equality.
  EXPECT_EQ(dishes, number(r["money"]["deliveredSubtotal"]));

  const Json& rest = after.finance["restaurant"];
  // 1250 of 10000 is 12.5 percent. Multiplying first keeps the precision, and the division drops
  // the remainder: a base of 84001 gives 10500, leaving a share of 73501.
  const std::int64_t commission = base * 1250 / 10000;
  EXPECT_EQ(number(rest["deliveredOrders"]), number(before.finance["restaurant"]["deliveredOrders"]) + 1);
  // The finance page and the report are separate routes but must show the same sum of delivered
  // totals.
  EXPECT_EQ(number(rest["gross"]), number(r["money"]["deliveredTotal"]));
  EXPECT_EQ(number(rest["commission"]), number(before.finance["restaurant"]["commission"]) + commission);
  EXPECT_EQ(number(rest["restaurantShare"]),
            number(before.finance["restaurant"]["restaurantShare"]) + base - commission);
  // The balance moves only by the commission; the order's own amount does not enter it.
  EXPECT_EQ(number(rest["balance"]), number(before.finance["restaurant"]["balance"]) - commission);
  // Its commission is the newest line of the ledger, continuing the balance.
  const Json& newest = after.finance["ledger"][0];
  EXPECT_EQ(newest["orderId"], id);
  EXPECT_EQ(newest["kind"], "RESTAURANT_COMMISSION");
  // Charges stand in the ledger as negative amounts, so the balance before plus the amount gives
  // the balance after.
  EXPECT_EQ(number(newest["amount"]), -commission);
  EXPECT_EQ(newest["balanceAfter"], rest["balance"]);
  EXPECT_EQ(newest["balanceBefore"], before.finance["restaurant"]["balance"]);
  // Just after midnight it may be the day's only line; otherwise the line before it ends where it begins.
  const Json& ledger = after.finance["ledger"];
  if (ledger.size() > 1) {
    EXPECT_EQ(newest["balanceBefore"], ledger[1]["balanceAfter"]);
  }

  // The days before stay the history they were.
  EXPECT_EQ(yesterday(), yesterday_before);
}

TEST_F(PlatformDoubleTest, EventStreamCarriesPushedFramesAndEnds) {
  EXPECT_EQ(client_->Get("/api/events")->status, 401);

  const auto cookie = sign_in();
  // Guards the received text, which the reader thread appends to while this thread pushes frames.
  std::mutex mu;
  std::string received;
  // The GET returns only when the stream ends, so it needs its own thread and its own client.
  auto reader = std::async(std::launch::async, [&] {
    httplib::Client stream(platform_->origin());
    stream.set_read_timeout(10, 0);
    return stream.Get("/api/events", {{"Cookie", cookie}, {"Accept", "text/event-stream"}},
                      [&](const char* data, std::size_t length) {
                        std::lock_guard lock(mu);
                        received.append(data, length);
                        // Returning false would cancel the download; true keeps reading until the
                        // server ends the stream.
                        return true;
                      });
  });
  // The frames below need an open stream to go to, and the reader thread may not have connected
  // yet.
  ASSERT_TRUE(platform_->events().wait_for_streams(1, 5s));
  platform_->events().push_refresh("order");
  // Deliberately broken: CRLF line ends and JSON without its closing brace. It must arrive exactly
  // as given, so a test can see how a client copes with such a frame.
  platform_->events().push_raw("event: refresh\r\ndata: {\"type\":\"refresh\"\r\n\r\n");
  auto order = demo::OrderFactory().pending_order(Clock::now());
  platform_->orders().add(order);  // also nudges
  // Leaves time for the frames to go out before the streams are ended.
  std::this_thread::sleep_for(300ms);
  // Ends the response properly, with the closing chunk, so the reader gets a successful result;
  // the variant with false breaks it off.
  platform_->events().end_streams();
  auto result = reader.get();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->get_header_value("Content-Type"), "text/event-stream");
  std::lock_guard lock(mu);
  // A line beginning with a colon is a comment in an event stream: clients ignore it, but it shows
  // at once that the stream is open.
  EXPECT_EQ(received.rfind(": live events\n\n", 0), 0u) << received;
  EXPECT_NE(received.find("event: refresh\nid: "), std::string::npos);
  EXPECT_NE(received.find(R"(data: {"type":"refresh","reason":"order","offer":null,"at":")"), std::string::npos);
  EXPECT_NE(received.find("data: {\"type\":\"refresh\"\r\n\r\n"), std::string::npos);
  EXPECT_EQ(platform_->events().open_streams(), 0u);
}

TEST_F(PlatformDoubleTest, IdleStreamGetsHeartbeatsAndEndsAfterItsTime) {
  PlatformDoubleOptions options;
  // With a ping every 100 ms and an end after 700 ms, several pings fit into the stream's life,
  // though the check needs only the first.
  options.stream_heartbeat = 100ms;
  options.stream_max_duration = 700ms;
  start(options);
  // Replaces the opening comment line. The first ping must follow it directly, since no order
  // changes in this test.
  platform_->events().set_preamble({"retry: 1000\n\n"});
  const auto cookie = sign_in();
  std::string received;
  httplib::Client stream(platform_->origin());
  // Runs on the test's own thread: the server ends the stream by itself, so no other call is
  // needed to bring this one back.
  auto result = stream.Get("/api/events", {{"Cookie", cookie}}, [&](const char* data, std::size_t n) {
    received.append(data, n);
    return true;
  });
  ASSERT_TRUE(result);
  EXPECT_EQ(received.rfind("retry: 1000\n\n: ping\n\n", 0), 0u) << received;
  EXPECT_EQ(platform_->events().open_streams(), 0u);
}

TEST_F(PlatformDoubleTest, StreamsCanBeBrokenOff) {
  const auto cookie = sign_in();
  auto reader = std::async(std::launch::async, [&] {
    httplib::Client stream(platform_->origin());
    return stream.Get("/api/events", {{"Cookie", cookie}}, [](const char*, std::size_t) { return true; });
  });
  ASSERT_TRUE(platform_->events().wait_for_streams(1, 5s));
  platform_->events().end_streams(false);
  EXPECT_FALSE(reader.get());  // no closing chunk: the client sees a broken stream
}

TEST_F(PlatformDoubleTest, APortInUseIsRefusedNotShared) {
  PlatformDoubleOptions options;
  // The port the first platform already listens on, in place of the default 0 that would pick a
  // free one.
  options.port = platform_->port();
  PlatformDouble second(options);
  // Linux lets two sockets share a port when both ask for SO_REUSEPORT, and then spreads
  // connections between them. Tests would reach the wrong server at random, so the second start
  // has to fail.
  EXPECT_THROW(second.start(), std::runtime_error);
  // Every connection still reaches the first one.
  const auto cookie = sign_in();
  // A new client each time means a new connection each time. Only the first platform knows the
  // cookie, so an answer from another one would show as 401.
  for (int i = 0; i < 8; ++i) {
    httplib::Client other(platform_->origin());
    auto res = other.Get("/api/auth/me", with_cookie(cookie));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
}

TEST_F(PlatformDoubleTest, StopEndsOpenStreamsAndDelayedAnswersPromptly) {
  const auto cookie = sign_in();
  auto reader = std::async(std::launch::async, [&] {
    httplib::Client stream(platform_->origin());
    // Longer than the limit checked below, as is the 30 s delay, so neither request can end by its
    // own time-out before the stop is measured.
    stream.set_read_timeout(30, 0);
    return stream.Get("/api/events", {{"Cookie", cookie}}, [](const char*, std::size_t) { return true; });
  });
  platform_->script("GET", "/api/auth/me", Fault::delayed(30s));
  auto slow = std::async(std::launch::async, [&] {
    httplib::Client other(platform_->origin());
    other.set_read_timeout(30, 0);
    return other.Get("/api/auth/me");
  });
  ASSERT_TRUE(platform_->events().wait_for_streams(1, 5s));
  // Both requests must be under way before stop() is called; otherwise the test would only show
  // that an idle server stops quickly.
  ASSERT_TRUE(platform_->wait_for_request([](const RecordedRequest& r) { return r.path == "/api/auth/me"; }, 5s));
  const auto begin = std::chrono::steady_clock::now();
  platform_->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 3s);
  EXPECT_FALSE(platform_->running());
  // Only waits for the thread. How the stream looks to the client after a stop is left open here.
  reader.get();
  // The delayed request is given up without an answer, not answered early.
  EXPECT_FALSE(slow.get());
}

}  // namespace
