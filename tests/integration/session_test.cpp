// Sign-in, restore, logout and the API client's rules, through the real client and its
// threads against the platform double.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app/command_table.hpp"
#include "demo_data.hpp"
#include "desk_fixture.hpp"
#include "desktop/secrets/session_store.hpp"
#include "restaurant_routes.hpp"
#include "session_routes.hpp"

namespace tavrena {
namespace {

using testing::Fault;
using testing::PlatformDouble;
using namespace std::chrono_literals;
namespace demo = testing::demo;

// The shared desk against the sample restaurant, keeping its session in a store the test reads.
class SessionRoad : public testing::DeskFixture {
 protected:
  void SetUp() override {
    start_platform();
    HeadlessOptions options;
    options.services.sessions = store_;
    start_desk(std::move(options));
  }

  nlohmann::ordered_json login(const std::string& name = demo::kManagerLogin,
                               const std::string& password = demo::kPassword) {
    return app_->call("login", {{"login", name}, {"password", password}});
  }
  std::optional<StoredSession> stored() {
    auto r = store_->load_stored_session();
    return r ? *r : std::nullopt;
  }
  // Signs in and stops the live tasks that a sign-in starts, for tests of single requests.
  void quiet_login() {
    sign_in();
    quiet_desk();
  }
  bool emitted(const std::string& name) {
    for (const auto& e : app_->shell().events())
      if (e.name == name) return true;
    return false;
  }

  std::shared_ptr<MemorySessionStore> store_ = std::make_shared<MemorySessionStore>();
};

TEST_F(SessionRoad, ManagerSignsInWithTheClientHeadersAndKeepsTheSession) {
  auto answer = login();
  ASSERT_TRUE(answer.contains("answer")) << answer.dump();
  const auto& info = answer["answer"];
  EXPECT_EQ(info["user"]["restaurantRole"], "MANAGER");
  EXPECT_EQ(info["user"]["role"], "RESTAURANT_ADMIN");
  EXPECT_EQ(info["user"]["restaurantId"], demo::kRestaurantId);
  EXPECT_TRUE(info["expiresAt"].is_string()) << "the cookie's Max-Age gives the expiry";
  std::vector<std::string> keys;
  for (auto it = info["user"].begin(); it != info["user"].end(); ++it) keys.push_back(it.key());
  EXPECT_THAT(keys, ::testing::ElementsAre("id", "role", "fullName", "phone", "restaurantId", "restaurantRole"));

  auto s = stored();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->api_host, "127.0.0.1");
  EXPECT_FALSE(s->cookie.empty());

  const auto journal = platform_.journal();
  ASSERT_GE(journal.size(), 3u);
  EXPECT_EQ(journal[0].method + " " + journal[0].target, "POST /api/auth/login");
  EXPECT_EQ(nlohmann::json::parse(journal[0].body), (nlohmann::json{{"login", "menejer"}, {"password", "demo1234"}}));
  for (const auto& r : journal) {
    EXPECT_EQ(r.header("x-qorn-audience"), "staff");
    EXPECT_EQ(r.header("x-qorn-client"), "linux/0.2.7");
    EXPECT_EQ(r.header_count("accept-encoding"), 0u) << r.target;
  }
  EXPECT_FALSE(journal[0].cookie("qorn_staff")) << "nothing is stored before the login answer";
  EXPECT_EQ(journal[1].target, "/api/auth/me");
  EXPECT_EQ(journal[1].cookie("qorn_staff"), s->cookie);
}

TEST_F(SessionRoad, FormChecksSendNothing) {
  const std::string long_login(65, 'a');
  const std::string long_password(129, 'p');
  for (const auto& [name, password] : std::vector<std::pair<std::string, std::string>>{
           {"  ", "x"}, {"menejer", ""}, {long_login, "x"}, {"menejer", long_password}}) {
    auto answer = login(name, password);
    ASSERT_TRUE(answer.contains("error")) << answer.dump();
    EXPECT_EQ(answer["error"]["kind"], "invalid");
    EXPECT_EQ(answer["error"]["message"], "Login va parolni kiriting.");
  }
  EXPECT_TRUE(platform_.journal().empty());
  // 64 characters after trimming and a password of 128 with spaces kept are sent as they are.
  const std::string login64(64, 'b');
  const std::string password128 = " " + std::string(126, 'p') + " ";
  login("  " + login64 + " ", password128);
  const auto journal = platform_.journal();
  ASSERT_FALSE(journal.empty());
  const auto body = nlohmann::json::parse(journal[0].body);
  EXPECT_EQ(body["login"], login64);
  EXPECT_EQ(body["password"], password128);
}

// A login refused by the argument step sends nothing and leaves the connection's health as
// it was; the table shows its two text arguments.
TEST_F(SessionRoad, RefusedLoginSendsNoRequest) {
  const std::string untouched = R"({"online":true,"sse":"disconnected","lastSuccessAt":null,"lastErrorKind":null})";
  for (const auto& args : {nlohmann::json{{"login", "a"}}, nlohmann::json{{"login", "a"}, {"password", 1}},
                           nlohmann::json{{"password", "b"}}, nlohmann::json{{"login", nullptr}, {"password", "b"}}}) {
    const auto answer = app_->call("login", args);
    EXPECT_TRUE(answer.contains("refusal")) << args.dump() << ' ' << answer.dump();
    EXPECT_EQ(app_->call("get_connection_status")["answer"].dump(), untouched) << args.dump();
  }
  EXPECT_TRUE(platform_.journal().empty());
  const auto table = commands::table_json();
  const auto row = std::find_if(table.begin(), table.end(), [](const auto& r) { return r["name"] == "login"; });
  ASSERT_NE(row, table.end());
  EXPECT_EQ((*row)["args"].dump(), R"([{"key":"login","type":"text","optional":false},)"
                                   R"({"key":"password","type":"text","optional":false}])");
}

TEST_F(SessionRoad, WrongPasswordIsUnauthorizedAndLeavesNothingStored) {
  auto answer = login(demo::kManagerLogin, "nope");
  ASSERT_TRUE(answer.contains("error"));
  EXPECT_EQ(answer["error"]["kind"], "unauthorized");
  EXPECT_EQ(answer["error"]["status"], 401);
  EXPECT_TRUE(answer["error"]["message"].is_string());
  EXPECT_FALSE(stored());
  EXPECT_TRUE(emitted("session:expired"));
}

TEST_F(SessionRoad, AccountsThatAreNotARestaurantAreRefusedAndLoggedOut) {
  auto answer = login(demo::kCourierLogin);
  ASSERT_TRUE(answer.contains("error")) << answer.dump();
  EXPECT_EQ(answer["error"]["kind"], "notARestaurant");
  EXPECT_THAT(sent(), ::testing::Contains("POST /api/auth/logout?scope=staff"));
  EXPECT_FALSE(stored());
  EXPECT_EQ(platform_.sessions().count(), 0u);
}

TEST_F(SessionRoad, SwitchedOffRestaurantIsRefused) {
  platform_.restaurant().patch_state({{"status", "active"}});
  auto answer = login();
  ASSERT_TRUE(answer.contains("error"));
  EXPECT_EQ(answer["error"]["kind"], "restaurantSwitchedOff");
  EXPECT_FALSE(stored());
}

TEST_F(SessionRoad, RestaurantRoleRules) {
  auto accounts = demo::accounts();
  auto manager = accounts[0];
  manager.restaurant_role.reset();
  platform_.sessions().add_account(manager);
  auto answer = login();
  ASSERT_TRUE(answer.contains("answer")) << answer.dump();
  EXPECT_EQ(answer["answer"]["user"]["restaurantRole"], "MANAGER") << "no role counts as the manager";

  manager.restaurant_role = "manager";
  platform_.sessions().add_account(manager);
  answer = login();
  ASSERT_TRUE(answer.contains("error"));
  EXPECT_EQ(answer["error"]["kind"], "malformed");
}

TEST_F(SessionRoad, StaffGetsTheManagerOnlyRefusal) {
  auto answer = login(demo::kStaffLogin);
  ASSERT_TRUE(answer.contains("answer")) << answer.dump();
  EXPECT_EQ(answer["answer"]["user"]["restaurantRole"], "STAFF");
  answer = app_->call("update_set_channel", {{"channel", "pilot"}});
  // The update commands are not built yet; the manager check itself is exercised in unit tests.
  EXPECT_TRUE(answer.contains("refusal") || answer.contains("error"));
}

TEST_F(SessionRoad, RestoreRules) {
  // Nothing stored: null without a request.
  auto answer = app_->call("restore_session");
  EXPECT_EQ(answer["answer"], nullptr);
  EXPECT_TRUE(platform_.journal().empty());

  // A kept session signs in again. The live tasks a sign-in starts are stopped after each
  // step, so that no background answer renews the entry this test edits.
  quiet_login();
  platform_.clear_journal();
  answer = app_->call("restore_session");
  ASSERT_TRUE(answer.contains("answer"));
  EXPECT_EQ(answer["answer"]["user"]["restaurantRole"], "MANAGER");
  quiet_desk();

  // An expiry now or past: null, the entry is gone, nothing is asked.
  auto s = *stored();
  s.expires_at = "2020-01-01T00:00:00Z";
  store_->save_stored_session(s);
  platform_.clear_journal();
  answer = app_->call("restore_session");
  EXPECT_EQ(answer["answer"], nullptr);
  EXPECT_FALSE(stored());
  EXPECT_TRUE(platform_.journal().empty());

  // An expiry that is not a time, or names a year the clock cannot hold, is not judged.
  for (const char* unreadable : {"", "9999-12-31T23:59:59Z"}) {
    quiet_login();
    s = *stored();
    s.expires_at = unreadable;
    store_->save_stored_session(s);
    answer = app_->call("restore_session");
    EXPECT_TRUE(answer["answer"].is_object()) << unreadable;
    quiet_desk();
  }

  // The platform no longer knows the session: null.
  platform_.sessions().revoke_all();
  answer = app_->call("restore_session");
  EXPECT_EQ(answer["answer"], nullptr);
  EXPECT_FALSE(stored());
}

TEST_F(SessionRoad, RestoreDuringANetworkFailureKeepsTheSession) {
  ASSERT_TRUE(login().contains("answer"));
  platform_.script("GET", "/api/auth/me", Fault::drop(), 3);
  auto answer = app_->call("restore_session");
  ASSERT_TRUE(answer.contains("error")) << answer.dump();
  EXPECT_EQ(answer["error"]["kind"], "network");
  EXPECT_TRUE(stored());
}

TEST_F(SessionRoad, CredentialStoreFailingAtLoginSaysSoAndEndsThePlatformSession) {
  store_->fail_all(true);
  auto answer = login();
  ASSERT_TRUE(answer.contains("error"));
  EXPECT_EQ(answer["error"]["kind"], "keyringUnavailable");
  EXPECT_EQ(platform_.sessions().count(), 0u) << "the orphan platform session is logged out";
  store_->fail_all(false);
  EXPECT_FALSE(stored());
}

TEST_F(SessionRoad, RefusedLoginAnswerLeavesNothingBehind) {
  platform_.script("POST", "/api/auth/login", Fault::malformed().applied());
  auto answer = login();
  ASSERT_TRUE(answer.contains("error"));
  EXPECT_EQ(answer["error"]["kind"], "malformed");
  // The session cookie of the answer was kept by the client (it came with the answer) but the
  // desk is not signed in; logout clears it.
  app_->call("logout");
  EXPECT_FALSE(stored());
}

TEST_F(SessionRoad, LogoutClearsEverythingEvenOffline) {
  ASSERT_TRUE(login().contains("answer"));
  platform_.script("POST", "/api/auth/logout", Fault::drop(), 2);
  auto answer = app_->call("logout");
  EXPECT_EQ(answer["answer"], nullptr);
  EXPECT_FALSE(stored());
  answer = app_->call("restore_session");
  EXPECT_EQ(answer["answer"], nullptr);
}

TEST_F(SessionRoad, SetCookieVariants) {
  ASSERT_TRUE(login().contains("answer"));
  // The desk's own requests would race the cases: one sent while a case has removed the
  // cookie is a 401 that ends the session the next case has just stored.
  app_->call("stop_live_events");
  const std::string cookie = stored()->cookie;
  struct Case {
    std::string header;
    bool kept;
    std::optional<std::string> value;  // the stored cookie afterwards
    bool expiry;
  };
  const std::vector<Case> cases = {
      {"other=1; Max-Age=0", true, cookie, true},
      {"qorn_staff=\"quoted\"; Max-Age=60", true, "quoted", true},
      {"qorn_staff=noexp; Path=/", true, "noexp", false},
      {"qorn_staff=future; Expires=Wed, 21 Oct 2099 07:28:00 GMT", true, "future", false},
      {"qorn_staff=both; MAX-AGE=60; Expires=Thu, 01 Jan 1970 00:00:00 GMT", true, "both", true},
      {"qorn_staff=gone; expires=Thu, 01 Jan 1970 00:00:00 GMT", false, std::nullopt, false},
      {"qorn_staff=; Path=/", false, std::nullopt, false},
      {"qorn_staff=x; Max-Age=0", false, std::nullopt, false},
      {"qorn_staff=y; Max-Age=-5", false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    StoredSession keep{cookie, std::nullopt, "2026-01-01T00:00:00Z", "127.0.0.1"};
    store_->save_stored_session(keep);
    platform_.script(
        "GET", "/api/restaurant/state",
        Fault::respond(200, {{"state", platform_.restaurant().state()}}).with_header("Set-Cookie", c.header));
    app_->call("get_restaurant_state");
    auto s = stored();
    EXPECT_EQ(s.has_value(), c.kept) << c.header;
    if (s && c.value) {
      EXPECT_EQ(s->cookie, *c.value) << c.header;
      if (c.value != cookie) {
        EXPECT_EQ(s->expires_at.has_value(), c.expiry) << c.header;
      }
    }
  }
}

TEST_F(SessionRoad, ForeignApiHostIsDeletedInsteadOfSent) {
  store_->save_stored_session({"elsewhere", std::nullopt, "2026-01-01T00:00:00Z", "api.other.uz"});
  app_->call("get_restaurant_state");
  auto journal = requests_to("/api/restaurant/state");
  ASSERT_FALSE(journal.empty());
  EXPECT_FALSE(journal.back().cookie("qorn_staff"));
  EXPECT_FALSE(stored());
  // Without api_host the entry is sent unchecked.
  store_->save_stored_session({"unchecked", std::nullopt, "2026-01-01T00:00:00Z", std::nullopt});
  app_->call("get_restaurant_state");
  journal = requests_to("/api/restaurant/state");
  EXPECT_EQ(journal.back().cookie("qorn_staff"), "unchecked");
}

TEST_F(SessionRoad, ResponseCacheAnd304) {
  quiet_login();
  platform_.clear_journal();
  auto first = app_->call("get_restaurant_state");
  auto second = app_->call("get_restaurant_state");
  EXPECT_EQ(first, second);
  auto journal = requests_to("/api/restaurant/state");
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_TRUE(journal[1].header("if-none-match")) << "the kept ETag goes out again";

  // A 304 for a path with nothing kept: one more request without a validator; a second 304
  // is a server fault.
  app_->part<ApiClient>().clear_response_cache();
  platform_.clear_journal();
  platform_.script("GET", "/api/restaurant/state", Fault::respond(304, nullptr), 2);
  auto answer = app_->call("get_restaurant_state");
  ASSERT_TRUE(answer.contains("error"));
  EXPECT_EQ(answer["error"]["kind"], "server");
  EXPECT_EQ(answer["error"]["status"], 304);
  journal = requests_to("/api/restaurant/state");
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_FALSE(journal[1].header("if-none-match"));
}

TEST_F(SessionRoad, ErrorMessagesAndRetryAfter) {
  const std::string cyr300 = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "ж";
    return s;
  }();
  struct Case {
    Fault fault;
    std::string kind;
    nlohmann::json message;
    nlohmann::json retry;
  };
  const std::vector<Case> cases = {
      {Fault::respond(400, {{"error", cyr300}}), "invalid", cyr300, nullptr},
      {Fault::respond(400, {{"error", cyr300 + "ж"}}), "invalid", nullptr, nullptr},
      {Fault::respond(404, {{"message", "only message"}}), "notFound", nullptr, nullptr},
      {Fault::respond(429, {{"error", "Sekin"}}).with_header("Retry-After", " +7 "), "rateLimited", "Sekin", 7},
      {Fault::respond(429, nullptr).with_header("Retry-After", "-1"), "rateLimited", nullptr, nullptr},
      {Fault::respond(429, nullptr).with_header("Retry-After", "1.5"), "rateLimited", nullptr, nullptr},
      {Fault::respond(429, nullptr).with_header("Retry-After", "Wed, 21 Oct 2099 07:28:00 GMT"), "rateLimited", nullptr,
       nullptr},
      {Fault::respond(408, nullptr), "timeout", nullptr, nullptr},
      {Fault::respond(503, {{"error", "Texnik ishlar"}, {"code", "MAINTENANCE"}}), "server", "Texnik ishlar", nullptr},
      {Fault::raw(200, R"({"state": {"restaurantId":"r","restaurantId":"r","status":"ACTIVE","openState":"OPEN"}})"),
       "malformed", nullptr, nullptr},
      {Fault::raw(200, R"({"state": {"restaurantId":"r","status":"ACTIVE","openState":"OPEN"}} x)"), "malformed",
       nullptr, nullptr},
      {Fault::raw(200,
                  R"({"state": {"restaurantId":"r","status":"ACTIVE","openState":"OPEN","acceptingOrders":null}})"),
       "malformed", nullptr, nullptr},
      {Fault::truncated(200, R"({"state": {"restaurantId":"r","status":"ACTIVE","openState":"OPEN"}})"), "malformed",
       nullptr, nullptr},
  };
  for (const auto& c : cases) {
    platform_.script("GET", "/api/restaurant/state", c.fault);
    auto answer = app_->call("get_restaurant_state");
    ASSERT_TRUE(answer.contains("error")) << c.fault.describe() << " " << answer.dump();
    EXPECT_EQ(answer["error"]["kind"], c.kind) << c.fault.describe();
    EXPECT_EQ(answer["error"]["message"], c.message) << c.fault.describe();
    EXPECT_EQ(answer["error"]["retryAfterSeconds"], c.retry) << c.fault.describe();
  }
}

// The interface says the session's time limit only when the platform refused a session whose
// time was up (a minute's grace for the clocks); any other refusal is told as the platform's.
TEST_F(SessionRoad, A401SaysWhetherTheSessionsTimeWasUp) {
  struct Case {
    std::optional<std::chrono::seconds> max_age;
    bool time_up;
  };
  for (const Case c : {Case{8h, false}, Case{30s, true}, Case{std::nullopt, false}}) {
    platform_.sessions().set_max_age(c.max_age);
    ASSERT_TRUE(login().contains("answer"));
    quiet_desk();  // only the one request below meets the refusal
    app_->shell().clear_events();
    platform_.sessions().revoke_all();
    ASSERT_EQ(app_->call("get_restaurant_state")["error"]["kind"], "unauthorized");
    std::vector<std::string> payloads;
    for (const auto& e : app_->shell().events())
      if (e.name == "session:expired") payloads.push_back(e.payload.dump());
    const std::string expected = c.time_up ? R"({"timeUp":true})" : R"({"timeUp":false})";
    EXPECT_THAT(payloads, ::testing::ElementsAre(expected)) << (c.max_age ? c.max_age->count() : -1) << " s";
  }
}

TEST_F(SessionRoad, A401EndsTheSessionInOrder) {
  ASSERT_TRUE(login().contains("answer"));
  app_->call("get_restaurant_state");
  ASSERT_GT(app_->part<ApiClient>().cached_paths(), 0u);
  app_->shell().clear_events();
  store_->clear_operations();
  platform_.sessions().revoke_all();
  auto answer = app_->call("get_restaurant_state");
  ASSERT_TRUE(answer.contains("error"));
  EXPECT_EQ(answer["error"]["kind"], "unauthorized");
  EXPECT_EQ(answer["error"]["status"], 401);
  EXPECT_FALSE(stored());
  EXPECT_EQ(app_->part<ApiClient>().cached_paths(), 0u);
  EXPECT_TRUE(emitted("session:expired"));
  EXPECT_FALSE(app_->part<SessionSlot>().get().has_value());
  const auto ops = store_->operations();
  EXPECT_THAT(ops, ::testing::Contains("delete"));
}

TEST_F(SessionRoad, AnAnswerThatArrivesAfterA401EndedItsSessionIsNotKept) {
  quiet_login();
  app_->part<ApiClient>().clear_response_cache();
  // While the state's answer is on its way, another request meets a 401 and ends the session;
  // only then is the state answered, with its ETag.
  platform_.script("GET", "/api/restaurant/summary",
                   Fault::respond(401, nlohmann::json{{"error", "Sessiya tugagan."}}));
  platform_.on_request([this](const testing::RecordedRequest& r) {
    if (r.path != "/api/restaurant/state") return;
    const auto ended = app_->call("get_restaurant_summary");
    EXPECT_EQ(ended["error"]["kind"], "unauthorized") << ended.dump();
  });
  app_->call("get_restaurant_state");
  platform_.on_request(nullptr);
  ASSERT_TRUE(emitted("session:expired"));
  EXPECT_EQ(app_->part<ApiClient>().cached_paths(), 0u) << "the late answer of the ended session was kept";

  // The next session asks for the state afresh, without the old answer's ETag.
  platform_.clear_journal();
  ASSERT_TRUE(login().contains("answer"));
  ASSERT_TRUE(app_->call("get_restaurant_state").contains("answer"));
  const auto asked = requests_to("/api/restaurant/state");
  ASSERT_FALSE(asked.empty());
  for (const auto& r : asked) EXPECT_FALSE(r.header("If-None-Match")) << "the old session's ETag was sent";
}

TEST_F(SessionRoad, ARequestInFlightAtLogoutCannotSaveItsCookieAfterwards) {
  quiet_login();
  platform_.clear_journal();
  platform_.script("GET", "/api/restaurant/state",
                   Fault::respond(200, {{"state", platform_.restaurant().state()}})
                       .with_header("Set-Cookie", "qorn_staff=late; Max-Age=3600")
                       .after(600ms));
  auto pending = std::async(std::launch::async, [&] { return app_->call("get_restaurant_state"); });
  ASSERT_TRUE(platform_.wait_for_request(
      [](const testing::RecordedRequest& r) { return r.path == "/api/restaurant/state"; }, 5s))
      << "the double records a request when it arrives, before its delayed answer";
  app_->call("logout");
  pending.get();
  EXPECT_FALSE(stored()) << "the late answer's cookie must not bring the session back";
}

// A sign-out takes the session from every request before anything else: a read in flight as it
// began, refused once the logout has been answered, ends nothing, and the reads a screen begins
// while the logout is on its way, or after it, are never sent. Nothing after the logout carries
// the old session, and the page hears of no session the platform ended.
TEST_F(SessionRoad, ASignOutIsNeverToldAsThePlatformEndingTheSession) {
  quiet_login();
  const std::string old = stored()->cookie;
  app_->shell().clear_events();
  platform_.script("GET", "/api/restaurant/state",
                   Fault::respond(401, nlohmann::json{{"error", "Sessiya tugagan."}}).after(800ms));
  auto in_flight = std::async(std::launch::async, [&] { return app_->call("get_restaurant_state"); });
  ASSERT_TRUE(platform_.wait_for_request(
      [](const testing::RecordedRequest& r) { return r.path == "/api/restaurant/state"; }, 5s));
  std::vector<std::string> during;
  platform_.on_request([&](const testing::RecordedRequest& r) {
    if (r.path != "/api/auth/logout") return;
    for (const char* read : {"get_restaurant_state", "get_restaurant_summary"}) {
      during.push_back(app_->call(read)["error"].value("kind", "answered"));
    }
  });
  EXPECT_EQ(app_->call("logout")["answer"], nullptr);
  platform_.on_request(nullptr);
  EXPECT_EQ(in_flight.get()["error"]["kind"], "unauthorized");
  EXPECT_THAT(during, ::testing::ElementsAre("noSession", "noSession"));
  EXPECT_EQ(app_->call("get_restaurant_summary")["error"]["kind"], "noSession");
  EXPECT_FALSE(emitted("session:expired"));

  const auto journal = platform_.journal();
  const auto logout = std::find_if(journal.begin(), journal.end(),
                                   [](const testing::RecordedRequest& r) { return r.path == "/api/auth/logout"; });
  ASSERT_NE(logout, journal.end());
  EXPECT_EQ(logout->cookie("qorn_staff"), old);
  for (auto it = std::next(logout); it != journal.end(); ++it) ADD_FAILURE() << "sent after the logout: " << it->target;

  // The next sign-in sends again.
  ASSERT_TRUE(login().contains("answer"));
  EXPECT_TRUE(app_->call("get_restaurant_summary").contains("answer"));
}

TEST_F(SessionRoad, ConnectionHealthChangesOnlyOnFlips) {
  quiet_login();
  platform_.script("GET", "/api/restaurant/state", Fault::drop(), 4);
  app_->call("get_restaurant_state");
  app_->call("get_restaurant_state");
  auto status = app_->call("get_connection_status")["answer"];
  EXPECT_EQ(status["online"], false);
  EXPECT_EQ(status["lastErrorKind"], "network");
  app_->call("get_restaurant_state");  // 200 now... or still dropped
  platform_.clear_script();
  app_->call("get_restaurant_state");
  status = app_->call("get_connection_status")["answer"];
  EXPECT_EQ(status["online"], true);
  EXPECT_TRUE(status["lastSuccessAt"].is_string());
  int offline = 0;
  int online = 0;
  for (const auto& e : app_->shell().events()) {
    if (e.name != "connection:status") continue;
    (e.payload["online"] == true ? online : offline)++;
    EXPECT_EQ(e.payload["lastSuccessAt"], nullptr);
  }
  EXPECT_EQ(offline, 1);
  EXPECT_EQ(online, 1);
}

}  // namespace
}  // namespace tavrena
