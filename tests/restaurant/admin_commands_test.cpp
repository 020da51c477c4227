// The administration commands through the real client against the platform double: who may
// call what, the exact requests, paging, strict reading and where passwords never go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/command_table.hpp"
#include "base/log.hpp"
#include "demo_data.hpp"
#include "desk_fixture.hpp"
#include "restaurant_routes.hpp"

namespace tavrena {
namespace {

using testing::Fault;
using testing::Json;
using testing::PlatformDouble;
using testing::RecordedRequest;
using namespace std::chrono_literals;
namespace demo = testing::demo;

// The full path with the restaurant's id. The rows of admin_calls carry just the part before the
// id, which is enough for scripting an answer by prefix.
const std::string kProfilePath = std::string("/api/admin/restaurants/") + demo::kRestaurantId;
// The expected errors are compared as whole texts, so the order of the keys and the explicit nulls
// are part of what is checked. A null status here means the refusal was made locally, without an
// HTTP answer behind it.
const std::string kManagerOnlyError =
    R"({"error":{"kind":"forbidden","message":"Bu bo'lim faqat restoran rahbari uchun.","status":null,"retryAfterSeconds":null}})";
const std::string kNoSessionError =
    R"({"error":{"kind":"noSession","message":null,"status":null,"retryAfterSeconds":null}})";
// The status stays null here even when the platform answered 200 with a body that could not be
// read.
const std::string kMalformedError =
    R"({"error":{"kind":"malformed","message":null,"status":null,"retryAfterSeconds":null}})";

// The message is pasted in without JSON escaping, so it must not hold a double quote or a
// backslash. Apostrophes and the en dash of the Uzbek texts are fine, as dump leaves them as they
// are.
std::string invalid(std::string_view message) {
  return R"({"error":{"kind":"invalid","message":")" + std::string(message) +
         R"(","status":null,"retryAfterSeconds":null}})";
}

// Has a telegramChatId, which must not come through, and lacks fields such as description and
// workingHours, which must come out as null.
Json platform_profile() {
  return {{"id", demo::kRestaurantId},          {"name", demo::kRestaurantName},   {"phone", "+998 71 200 00 00"},
          {"address", "Toshkent, Chilonzor 9"}, {"telegramChatId", "-1002003004"}, {"deliveryFee", 9000}};
}

// An account as the platform would send it, with a null phone. The id, login and role vary so that
// a test can tell which account an answer was read from.
Json platform_account(const std::string& id, const std::string& login, const std::string& role) {
  return {{"id", id},
          {"fullName", "Sardor Rahimov"},
          {"login", login},
          {"phone", nullptr},
          {"restaurantRole", role},
          {"status", "ACTIVE"},
          {"createdAt", "2025-05-01T08:00:00Z"}};
}

// The commands of this area, each with input that passes every rule.
struct AdminCall {
  // The arguments have to satisfy both the command table and the local rules. Otherwise a test
  // that expects a session, role or reading error would meet a different refusal first.
  std::string name;
  nlohmann::json args;
  // Matched as a beginning: staff_update goes to /api/restaurant/staff/usr_1 and is still caught
  // by /api/restaurant/staff.
  std::string path_prefix;  // where its request would go
  // False does not mean harmless: settings_set_open_state changes the restaurant and is still open
  // to staff.
  bool manager_only;
};
// One row per administration command, eight in all. A new command added here is picked up by the
// signed-out, staff and malformed-answer tests; the last of these also picks the HTTP method by
// name and takes GET for names it does not list.
std::vector<AdminCall> admin_calls() {
  return {
      {"settings_profile", nlohmann::json::object(), "/api/admin/restaurants", false},
      {"settings_set_phone", {{"phone", "+998 71 200 00 01"}}, "/api/admin/restaurants", true},
      {"settings_set_open_state", {{"openState", "PAUSED"}}, "/api/restaurant/state", false},
      {"settings_tariff", nlohmann::json::object(), "/api/restaurant/delivery-tariff", false},
      {"settings_audit", {{"before", nullptr}}, "/api/restaurant/audit", false},
      {"staff_list", nlohmann::json::object(), "/api/restaurant/staff", true},
      {"staff_create",
       {{"input", {{"fullName", "Sardor"}, {"login", "sardor"}, {"password", "yangi1parol"}, {"phone", nullptr}}}},
       "/api/restaurant/staff",
       true},
      {"staff_update",
       {{"staffId", "usr_1"}, {"patch", {{"status", "INACTIVE"}}}, {"login", "sardor"}},
       "/api/restaurant/staff",
       true},
  };
}

class AdminCommands : public testing::DeskFixture {
 protected:
  // Signs in and empties the journal; the live desk's own requests are left out below.
  void sign_in(const char* login) {
    sign_in_as(login);
    platform_.clear_journal();
  }
  // Gives the answer as text, so that comparisons cover key order and nulls as well as values.
  std::string call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    return app_->call(name, std::move(args)).dump();
  }
  // Requests of this area (the live desk's own requests left out).
  std::vector<RecordedRequest> admin_requests() const {
    // The open state's path is shared with other traffic, so it counts here just for PATCH, the
    // method that settings_set_open_state uses. A new administration path must be added to this
    // filter, or the tests that expect nothing sent would not notice it.
    return requests_where([](const RecordedRequest& r) {
      return r.path.starts_with("/api/admin/") || r.path.starts_with("/api/restaurant/staff") ||
             r.path.starts_with("/api/restaurant/audit") || r.path.starts_with("/api/restaurant/delivery-tariff") ||
             (r.path == "/api/restaurant/state" && r.method == "PATCH");
    });
  }
  // Joins method, target with its query, and body if there is one, with spaces. When the count is
  // not one it returns a text such as "requests: 2", which makes the caller's comparison fail and
  // shows the count.
  std::string only_request() const {
    const auto requests = admin_requests();
    if (requests.size() != 1) return "requests: " + std::to_string(requests.size());
    const auto& r = requests.front();
    return r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body);
  }
  // Scripts the double's reply ahead of the call, so it must come before the command that is to
  // receive it. Without a script the double answers from its own routes.
  void answer_next(const std::string& method, const std::string& path, const Json& body, int status = 200) {
    platform_.script(method, path, Fault::respond(status, body));
  }
};

// Fixes the order of the checks: the session comes before the role and before the input rules.
TEST_F(AdminCommands, SignedOutEveryCommandAnswersNoSessionFirstAndSendsNothing) {
  auto calls = admin_calls();
  // Input that breaks a rule as well: the session check comes first.
  calls.push_back({"settings_set_phone", {{"phone", "  "}}, "/api/admin/restaurants", true});
  // The states are upper case, so "paused" would be an unknown state for someone signed in.
  calls.push_back({"settings_set_open_state", {{"openState", "paused"}}, "/api/restaurant/state", false});
  calls.push_back({"settings_audit", {{"before", "a b"}}, "/api/restaurant/audit", false});
  // Breaks two rules at once, a slash in the id and an empty patch. The path prefix is left empty
  // because this test does not script answers.
  calls.push_back({"staff_update", {{"staffId", "a/b"}, {"patch", nlohmann::json::object()}}, "", true});
  for (const auto& c : calls) EXPECT_EQ(call(c.name, c.args), kNoSessionError) << c.name;
  EXPECT_THAT(admin_requests(), ::testing::IsEmpty());
}

// The role is checked before the input. The calls after the loop break rules on purpose: for a
// manager an empty phone gives a phone message and the id a/b gives notFound, but staff must see
// the same forbidden answer.
TEST_F(AdminCommands, StaffGetsForbiddenFromEveryManagerCommandBeforeAnyRuleAndNothingIsSent) {
  sign_in(demo::kStaffLogin);
  for (const auto& c : admin_calls()) {
    if (c.manager_only) {
      // Commands that staff may use are skipped, as they would send a request and break the check
      // at the end that nothing went out.
      EXPECT_EQ(call(c.name, c.args), kManagerOnlyError) << c.name;
    }
  }
  EXPECT_EQ(call("settings_set_phone", {{"phone", ""}}), kManagerOnlyError);
  EXPECT_EQ(call("staff_create", {{"input", {{"fullName", ""}, {"login", "x"}, {"password", ""}}}}), kManagerOnlyError);
  EXPECT_EQ(call("staff_update", {{"staffId", "a/b"}, {"patch", nlohmann::json::object()}}), kManagerOnlyError);
  EXPECT_THAT(admin_requests(), ::testing::IsEmpty());
}

// The counterpart of the forbidden test: these are the four rows of admin_calls that are not
// marked manager_only.
TEST_F(AdminCommands, StaffMayReadTheProfileTariffAndJournalAndSwitchTheOpenState) {
  sign_in(demo::kStaffLogin);
  answer_next("GET", kProfilePath, {{"restaurant", platform_profile()}});
  EXPECT_THAT(call("settings_profile"), ::testing::StartsWith(R"({"answer":{"id":")"));
  // An empty object is enough for a tariff, and below it reads as a journal page with no entries
  // and no cursor. Absent fields are therefore not a reading error for these two commands.
  answer_next("GET", "/api/restaurant/delivery-tariff", Json::object());
  EXPECT_THAT(call("settings_tariff"), ::testing::StartsWith(R"({"answer":)"));
  answer_next("GET", "/api/restaurant/audit", Json::object());
  EXPECT_EQ(call("settings_audit"), R"({"answer":{"entries":[],"nextCursor":null}})");
  // No answer is scripted here, so the double's own state route handles the change and reports the
  // new state.
  EXPECT_THAT(call("settings_set_open_state", {{"openState", "PAUSED"}}),
              ::testing::HasSubstr(R"("openState":"PAUSED")"));
}

// The chat identifier is reduced to telegramLinked true, and fields the platform left out appear
// as null.
TEST_F(AdminCommands, ProfileIsReadFromTheRestaurantsPathAndTheChatIdentifierStaysBehind) {
  sign_in(demo::kManagerLogin);
  // The extra meta key next to the restaurant has to be ignored and not make the answer malformed.
  answer_next("GET", kProfilePath, {{"restaurant", platform_profile()}, {"meta", 1}});
  EXPECT_EQ(call("settings_profile"),
            R"({"answer":{"id":"rst_lavash_chilonzor","name":"Tavrena Lavash — Chilonzor","phone":"+998 71 200 00 00",)"
            R"("address":"Toshkent, Chilonzor 9","description":null,"workingHours":null,"deliveryTime":null,)"
            R"("deliveryFee":9000,"freeDelivery":null,"status":null,"openState":null,"telegramLinked":true}})");
  EXPECT_EQ(only_request(), "GET " + kProfilePath);
}

TEST_F(AdminCommands, PhoneIsSentTrimmedAndTheAnswerIsThePlatformsProfile) {
  sign_in(demo::kManagerLogin);
  auto changed = platform_profile();
  changed["phone"] = "+998 71 200 00 01";
  answer_next("PATCH", kProfilePath, {{"restaurant", changed}});
  // The input is padded with a space, a no-break space and a tab. Trimming that knew ASCII blanks
  // alone would leave the no-break space in the request.
  EXPECT_THAT(call("settings_set_phone", {{"phone", " \u00a0+998 71 200 00 01\t"}}),
              ::testing::HasSubstr(R"("phone":"+998 71 200 00 01")"));
  // The body holds the phone and nothing else, so a change of phone cannot overwrite other profile
  // fields.
  EXPECT_EQ(only_request(), "PATCH " + kProfilePath + R"( {"phone":"+998 71 200 00 01"})");
}

TEST_F(AdminCommands, PhoneRuleIsCheckedLocally) {
  sign_in(demo::kManagerLogin);
  // Each of these letters takes two bytes in UTF-8, so the text is 40 characters but 80 bytes. It
  // passes the limit of 40 only if the rule counts characters.
  const std::string forty_cyrillic = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "ф";
    return s;
  }();
  EXPECT_EQ(call("settings_set_phone", {{"phone", "   "}}), invalid("Telefon 1–40 belgi bo'lsin."));
  // One more character makes 41, the first length over the limit. The three spaces tried before it
  // trim to nothing and fail the lower limit of 1.
  EXPECT_EQ(call("settings_set_phone", {{"phone", forty_cyrillic + "1"}}), invalid("Telefon 1–40 belgi bo'lsin."));
  EXPECT_THAT(admin_requests(), ::testing::IsEmpty());
  // The refused calls come first and the journal is checked in between, since this accepted call
  // does send a request.
  answer_next("PATCH", kProfilePath, {{"restaurant", platform_profile()}});
  EXPECT_THAT(call("settings_set_phone", {{"phone", forty_cyrillic}}), ::testing::StartsWith(R"({"answer":)"));
}

TEST_F(AdminCommands, OpenStateIsSentExactlyAndAnsweredWithThePlatformsState) {
  sign_in(demo::kManagerLogin);
  // Neither case nor blanks are put right for the caller: " OPEN" is refused, while a phone number
  // would have been trimmed.
  for (std::string bad : {"paused", " OPEN", "Closed", ""}) {
    EXPECT_EQ(call("settings_set_open_state", {{"openState", bad}}), invalid("Noma'lum holat.")) << bad;
  }
  EXPECT_THAT(admin_requests(), ::testing::IsEmpty());
  EXPECT_THAT(call("settings_set_open_state", {{"openState", "CLOSED"}}),
              ::testing::HasSubstr(R"("openState":"CLOSED")"));
  EXPECT_EQ(only_request(), R"(PATCH /api/restaurant/state {"openState":"CLOSED"})");
  // Looks at the double's own state, which shows that the request took effect and that the answer
  // is not an echo of the input.
  EXPECT_EQ(platform_.restaurant().state()["openState"], "CLOSED");
  // Empties the journal so that the count below covers the repeated CLOSED alone.
  platform_.clear_journal();
  EXPECT_THAT(call("settings_set_open_state", {{"openState", "CLOSED"}}), ::testing::StartsWith(R"({"answer":)"))
      << "the state it already has is still sent";
  EXPECT_EQ(admin_requests().size(), 1u);
  // The reply has status 200 and a restaurant object, but no openState in it. The command must not
  // fall back on the state it asked for.
  platform_.script("PATCH", "/api/restaurant/state", Fault::respond(200, Json{{"restaurant", Json::object()}}));
  EXPECT_EQ(call("settings_set_open_state", {{"openState", "OPEN"}}), kMalformedError) << "no state in the answer";
}

TEST_F(AdminCommands, TariffIsReadFromItsPath) {
  sign_in(demo::kManagerLogin);
  answer_next("GET", "/api/restaurant/delivery-tariff",
              {{"source", "ZONE"}, {"current", {{"mode", "FIXED"}, {"fixedFee", 15000}}}, {"zoneActive", true}});
  // The expected text ends in a comma because more fields follow fixedFee in the answer; they are
  // not pinned here.
  EXPECT_THAT(call("settings_tariff"),
              ::testing::HasSubstr(R"("source":"ZONE","current":{"mode":"FIXED","fixedFee":15000,)"));
  EXPECT_EQ(only_request(), "GET /api/restaurant/delivery-tariff");
}

// Two pages are read by passing the first answer's nextCursor back as before. A null nextCursor
// ends the list.
TEST_F(AdminCommands, AuditPagesFollowTheCursorAsItIsEvenWithDots) {
  sign_in(demo::kManagerLogin);
  // The two dots matter: the client refuses them in a path, yet this cursor must pass in the
  // query. Its colons must not be percent-encoded either, as the targets compared at the end show.
  const std::string cursor = "2025-05-14T09:00:00.120Z..a_1";
  answer_next("GET", "/api/restaurant/audit?limit=30",
              {{"entries", Json::array({{{"id", "a1"}, {"summary", "Menyu o'zgardi"}}})}, {"nextCursor", cursor}});
  auto first = nlohmann::json::parse(call("settings_audit"));
  ASSERT_EQ(first["answer"]["nextCursor"], cursor) << first.dump();

  // This entry has an id and no summary, and is still counted as an entry.
  answer_next("GET", "/api/restaurant/audit?limit=30&before=" + cursor,
              {{"entries", Json::array({{{"id", "a1"}}})}, {"nextCursor", nullptr}});
  auto second = nlohmann::json::parse(call("settings_audit", {{"before", cursor}}));
  ASSERT_TRUE(second.contains("answer")) << second.dump();
  EXPECT_EQ(second["answer"]["entries"].size(), 1u);
  EXPECT_TRUE(second["answer"]["nextCursor"].is_null());

  const auto requests = admin_requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/api/restaurant/audit?limit=30");
  EXPECT_EQ(requests[1].target, "/api/restaurant/audit?limit=30&before=" + cursor);
}

// Checks the client's address rule directly, without a session or a request. Cutting at the
// question mark first is what lets audit cursors contain dots.
TEST_F(AdminCommands, OnlyThePathBeforeTheQueryIsRefusedForDotsAndDoubleSlashes) {
  auto& api = app_->part<ApiClient>();
  // The third has its dots at the very end of the path, just before the query. The last is refused
  // for the double slash in its path, not for the dots after the question mark.
  for (std::string refused : {"/api/a/../b", "/api//a", "/api/a/..?x=1", "/api/a//b?x=a..b"}) {
    EXPECT_FALSE(api.api_url(refused)) << refused;
  }
  for (std::string allowed : {"/api/restaurant/audit?limit=30&before=a..b", "/api/a?x=1//2"}) {
    EXPECT_TRUE(api.api_url(allowed)) << allowed;
  }
}

TEST_F(AdminCommands, AuditCursorIsCheckedLocally) {
  sign_in(demo::kManagerLogin);
  const std::string bad = invalid("Sahifa belgisi noto'g'ri.");
  // An empty cursor is refused, although leaving it out is allowed. The 201 characters are one
  // over the limit; 200 are accepted further down.
  for (const std::string& cursor : std::vector<std::string>{"", "a b", "a/b", std::string(201, 'c')}) {
    EXPECT_EQ(call("settings_audit", {{"before", cursor}}), bad) << cursor;
  }
  EXPECT_THAT(admin_requests(), ::testing::IsEmpty());
  answer_next("GET", "/api/restaurant/audit", Json::object());
  EXPECT_THAT(call("settings_audit", {{"before", std::string(200, 'c')}}), ::testing::StartsWith(R"({"answer":)"));
  answer_next("GET", "/api/restaurant/audit", Json::object());
  EXPECT_THAT(call("settings_audit"), ::testing::StartsWith(R"({"answer":)")) << "before omitted";
  const auto requests = admin_requests();
  ASSERT_EQ(requests.size(), 2u);
  // The second request is the one without a cursor. Its target shows that no empty before
  // parameter is added.
  EXPECT_EQ(requests[1].target, "/api/restaurant/audit?limit=30");
}

TEST_F(AdminCommands, StaffListCreateAndUpdateSendTheirExactRequests) {
  sign_in(demo::kManagerLogin);
  answer_next("GET", "/api/restaurant/staff",
              {{"staff", Json::array({platform_account("usr_1", "menejer", "MANAGER")})}});
  // The platform wraps the accounts in a staff object, while the command answers with the bare
  // array.
  EXPECT_THAT(call("staff_list"), ::testing::StartsWith(R"({"answer":[{"id":"usr_1","fullName":"Sardor Rahimov",)"));
  EXPECT_EQ(only_request(), "GET /api/restaurant/staff");

  platform_.clear_journal();
  answer_next("POST", "/api/restaurant/staff", {{"account", platform_account("usr_2", "sardor.r", "STAFF")}});
  // Each field is treated differently: the name is trimmed, the login is trimmed and lowercased, a
  // blank phone becomes null, and the password keeps its blanks and capitals because they belong
  // to it.
  EXPECT_THAT(call("staff_create", {{"input",
                                     {{"fullName", "  Sardor Rahimov "},
                                      {"login", " Sardor.R "},
                                      {"password", " yangi1Parol "},
                                      {"phone", "   "}}}}),
              ::testing::StartsWith(R"({"answer":{"id":"usr_2",)"));
  EXPECT_EQ(
      only_request(),
      R"(POST /api/restaurant/staff {"fullName":"Sardor Rahimov","login":"sardor.r","password":" yangi1Parol ","phone":null})");

  platform_.clear_journal();
  answer_next("PATCH", "/api/restaurant/staff/usr_2", {{"account", platform_account("usr_2", "sardor.r", "STAFF")}});
  // Unlike creation, an update does not tidy its fields, so the blanks around Ali and the blank
  // phone stay. The login argument serves the local password rule and does not appear in the body.
  EXPECT_THAT(call("staff_update", {{"staffId", "usr_2"},
                                    {"patch", {{"password", "boshqa2parol"}, {"phone", "  "}, {"fullName", " Ali "}}},
                                    {"login", nullptr}}),
              ::testing::StartsWith(R"({"answer":{"id":"usr_2",)"));
  EXPECT_EQ(only_request(),
            R"(PATCH /api/restaurant/staff/usr_2 {"fullName":" Ali ","phone":"  ","password":"boshqa2parol"})")
      << "a change goes out as received";
}

TEST_F(AdminCommands, StaffRulesAnswerTheFirstBrokenRuleAndSendNothing) {
  sign_in(demo::kManagerLogin);
  auto create = [&](std::string name, std::string login, std::string password, nlohmann::json phone = nullptr) {
    return call("staff_create",
                {{"input", {{"fullName", name}, {"login", login}, {"password", password}, {"phone", phone}}}});
  };
  // Breaks the name, login and password rules together. The following calls mend one field at a
  // time, which pins the order name, login, password, phone.
  EXPECT_EQ(create(" ", "ab", "x"), invalid("Ism 1–120 belgi bo'lsin."));
  EXPECT_EQ(create("Ali", "ab", "x"), invalid("Login 3–40 belgi: lotin harflari, raqamlar, nuqta, chiziqcha."));
  EXPECT_EQ(create("Ali", "alijon", "x"), invalid("Parol kamida 10 belgidan iborat bo'lsin."));
  // This password has exactly 10 characters, so the length rule passes and the login rule decides.
  // The match ignores case, as ALIJON is found in xxalijon12.
  EXPECT_EQ(create("Ali", "ALIJON", "xxalijon12"), invalid("Parol loginni o'z ichiga olmasin."));
  EXPECT_EQ(create("Ali", "alijon", "yaxshi1parol", std::string(41, '7')), invalid("Telefon 40 belgidan oshmasin."));

  auto update = [&](std::string id, nlohmann::json patch, nlohmann::json login = nullptr) {
    return call("staff_update", {{"staffId", id}, {"patch", patch}, {"login", login}});
  };
  // The id is checked before the patch: the unknown status would give a different message. The
  // answer is notFound, and no request is made to learn that.
  EXPECT_EQ(update("a/b", {{"status", "x"}}),
            R"({"error":{"kind":"notFound","message":null,"status":null,"retryAfterSeconds":null}})");
  EXPECT_EQ(update("s1", nlohmann::json::object()), invalid("O'zgartirish uchun hech narsa yuborilmadi."));
  // Null fields count as not sent, so a patch made up of nulls is as empty as one without keys.
  EXPECT_EQ(update("s1", {{"fullName", nullptr}, {"phone", nullptr}}),
            invalid("O'zgartirish uchun hech narsa yuborilmadi."));
  EXPECT_EQ(update("s1", {{"fullName", "  "}, {"status", "x"}}), invalid("Ism 1–120 belgi bo'lsin."));
  EXPECT_EQ(update("s1", {{"phone", std::string(41, '7')}}), invalid("Telefon 40 belgidan oshmasin."));
  EXPECT_EQ(update("s1", {{"status", "active"}}), invalid("Noma'lum holat."));
  // The patch holds no login, so the rule can compare the password just with the login passed
  // beside it. Here too case is ignored.
  EXPECT_EQ(update("s1", {{"password", "xxKASSIRxx1"}}, "kassir"), invalid("Parol loginni o'z ichiga olmasin."));
  EXPECT_THAT(admin_requests(), ::testing::IsEmpty());

  // Arguments the command layer refuses as plain text before the command runs.
  EXPECT_THAT(call("staff_create", {{"input", {{"login", "a"}, {"password", "b"}}}}),
              ::testing::StartsWith(R"({"refusal":)"));
  // A status of the wrong type gives a refusal, while a text with an unknown status gives an
  // invalid error, as above.
  EXPECT_THAT(call("staff_update", {{"staffId", "s1"}, {"patch", {{"status", 1}}}}),
              ::testing::StartsWith(R"({"refusal":)"));
}

TEST_F(AdminCommands, AnswersThatDoNotReadAreMalformedForEveryCommand) {
  sign_in(demo::kManagerLogin);
  for (const auto& c : admin_calls()) {
    // The method has to match the command's real request, or the scripted body would not reach it.
    const std::string method =
        c.name == "staff_create"                                                                            ? "POST"
        : c.name == "settings_set_phone" || c.name == "settings_set_open_state" || c.name == "staff_update" ? "PATCH"
                                                                                                            : "GET";
    // A repeated key, text after a complete value, and an empty body. The first is the subtle one:
    // a lenient parser would accept it, and the tariff and journal tolerate missing fields, so
    // strict reading has to refuse the repeated key itself.
    for (const std::string body : {R"({"a":1,"a":1})", R"({"x":{"id":null}} trailing)", ""}) {
      platform_.script(method, c.path_prefix, Fault::raw(200, body));
      EXPECT_EQ(call(c.name, c.args), kMalformedError) << c.name << " with " << body;
    }
  }
}

TEST_F(AdminCommands, PlatformRefusalsKeepTheirMessageButNeverThePassword) {
  sign_in(demo::kManagerLogin);
  // The platform's message is kept and its status 409 is passed on, whereas errors found locally
  // have a null status.
  platform_.script("POST", "/api/restaurant/staff", Fault::respond(409, Json{{"error", "Bu login band."}}));
  EXPECT_EQ(call("staff_create", {{"input", {{"fullName", "A"}, {"login", "kassir"}, {"password", "yangi1parol"}}}}),
            R"({"error":{"kind":"invalid","message":"Bu login band.","status":409,"retryAfterSeconds":null}})");
  platform_.script("PATCH", "/api/restaurant/staff/s1",
                   Fault::respond(422, Json{{"error", "Parol 'yangi1parol' juda oddiy."}}));
  // The platform quoted the new password in its message, so the whole message is dropped and
  // becomes null. The status stays, so the caller still learns how it was refused.
  EXPECT_EQ(call("staff_update", {{"staffId", "s1"}, {"patch", {{"password", "yangi1parol"}}}}),
            R"({"error":{"kind":"invalid","message":null,"status":422,"retryAfterSeconds":null}})");
}

// The log goes to a file of the test's own, every debug line included, from before the desk starts.
class AdminLog : public testing::DeskFixture {
 protected:
  // The base SetUp must run last, because it starts the desk, and lines logged before the file is
  // configured would escape the search.
  void SetUp() override {
    log::configure(logs_.path(), "Tavrena Restaurant");
    for (const char* module : {"", "http", "commands", "auth", "restaurant"}) {
      logger(module)->set_level(spdlog::level::trace);
      // Flushing at the lowest level writes each line out at once, so the test can read the file
      // while the loggers are still open.
      logger(module)->flush_on(spdlog::level::trace);
    }
    DeskFixture::SetUp();
  }
  testing::TempDir logs_;
};

TEST_F(AdminLog, NoPasswordReachesTheLogFileOrAnyAnswer) {
  sign_in();
  // A different password for each path, so that a hit names the path that leaked it: A for a
  // successful creation, B for a successful update, C for a refusal that quotes it, D for a
  // dropped connection.
  const std::vector<std::string> passwords = {"Maxfiy1parolA", "Maxfiy2parolB", "Maxfiy3parolC", "Maxfiy4parolD"};
  std::vector<std::string> answers;
  platform_.script("POST", "/api/restaurant/staff",
                   Fault::respond(200, Json{{"account", platform_account("s9", "yangi", "STAFF")}}));
  answers.push_back(
      call("staff_create", {{"input", {{"fullName", "Yangi"}, {"login", "yangi"}, {"password", passwords[0]}}}})
          .dump());
  platform_.script("PATCH", "/api/restaurant/staff/s9",
                   Fault::respond(200, Json{{"account", platform_account("s9", "yangi", "STAFF")}}));
  answers.push_back(
      call("staff_update", {{"staffId", "s9"}, {"patch", {{"password", passwords[1]}}}, {"login", "yangi"}}).dump());
  platform_.script("POST", "/api/restaurant/staff", Fault::respond(400, Json{{"error", "Yaroqsiz: " + passwords[2]}}));
  answers.push_back(
      call("staff_create", {{"input", {{"fullName", "Yangi"}, {"login", "yangi"}, {"password", passwords[2]}}}})
          .dump());
  platform_.script("PATCH", "/api/restaurant/staff/s9", Fault::drop());
  answers.push_back(call("staff_update", {{"staffId", "s9"}, {"patch", {{"password", passwords[3]}}}}).dump());
  // Six characters fail the local rule of at least 10, which covers the path where a password is
  // rejected before any request.
  answers.push_back(call("staff_update", {{"staffId", "s9"}, {"patch", {{"password", "short1"}}}}).dump());
  // Logging out and stopping the double come before the file is read, so that what they log is
  // searched as well.
  call("logout");
  platform_.stop();
  std::string log_text;
  // The second name is read too in case the log was rotated during the test. A file that does not
  // exist adds nothing.
  for (const char* file : {"Tavrena Restaurant.log", "Tavrena Restaurant.1.log"}) {
    log_text += testing::read_file(logs_.path() / file).value_or("");
  }
  // Guards the checks below: in an empty log no password would be found, and the test would pass
  // without showing anything.
  ASSERT_THAT(log_text, ::testing::HasSubstr("/api/restaurant/staff")) << "the requests were logged";
  for (const auto& p : passwords) {
    EXPECT_EQ(log_text.find(p), std::string::npos) << p << " is in the log";
    for (const auto& a : answers) EXPECT_EQ(a.find(p), std::string::npos) << p << " is in " << a;
  }
  EXPECT_EQ(log_text.find("short1"), std::string::npos);
}

}  // namespace
}  // namespace tavrena

namespace tavrena {
namespace {

// The whole road on the double's own administration routes, no scripted answers.
class AdminRoad : public AdminCommands {};

// The parts must agree with each other here: the account made by staff_create has to appear in the
// list and then be able to sign in.
TEST_F(AdminRoad, AManagerCreatesAStaffAccountThatSignsInAsStaffAndSeesNoManagerCommand) {
  sign_in(demo::kManagerLogin);
  auto created = nlohmann::json::parse(
      call("staff_create",
           {{"input",
             {{"fullName", "Sardor Rahimov"}, {"login", " Sardor.R "}, {"password", "Yangi1parol"}, {"phone", ""}}}}));
  ASSERT_TRUE(created.contains("answer")) << created.dump();
  EXPECT_EQ(created["answer"]["login"], "sardor.r");
  EXPECT_EQ(created["answer"]["restaurantRole"], "STAFF");
  EXPECT_TRUE(created["answer"]["phone"].is_null());

  auto list = nlohmann::json::parse(call("staff_list"));
  ASSERT_TRUE(list.contains("answer")) << list.dump();
  // Pins the order of the list: the signed-in manager is first, marked isSelf, and the new account
  // is last.
  EXPECT_EQ(list["answer"].back()["fullName"], "Sardor Rahimov") << "a new account comes last";
  EXPECT_EQ(list["answer"][0]["isSelf"], true);

  app_->call("logout");
  // Signs in with the lowercased login and the password as typed, which shows that the login was
  // normalised and the password was not.
  auto signed_in = app_->call("login", {{"login", "sardor.r"}, {"password", "Yangi1parol"}});
  ASSERT_TRUE(signed_in.contains("answer")) << signed_in.dump();
  EXPECT_EQ(signed_in["answer"]["user"]["restaurantRole"], "STAFF");
  // The role now comes from the new session. The manager's rights from before the logout must not
  // carry over.
  EXPECT_EQ(call("staff_list"), kManagerOnlyError);
  EXPECT_THAT(call("settings_profile"), ::testing::HasSubstr(R"("telegramLinked":true)"));
}

TEST_F(AdminRoad, ASwitchedOffAccountCannotSignInUntilSwitchedOnAgain) {
  sign_in(demo::kManagerLogin);
  auto staff = nlohmann::json::parse(call("staff_list"))["answer"];
  // The id is looked up by login, so the test does not depend on how the double numbers its
  // accounts. The assertion stops the test if the demo staff account is missing.
  std::string id;
  for (const auto& a : staff)
    if (a["login"] == demo::kStaffLogin) id = a["id"];
  ASSERT_FALSE(id.empty());
  EXPECT_THAT(
      call("staff_update", {{"staffId", id}, {"patch", {{"status", "INACTIVE"}}}, {"login", demo::kStaffLogin}}),
      ::testing::HasSubstr(R"("status":"INACTIVE")"));
  app_->call("logout");
  // The password is the right one, so the refusal can come just from the INACTIVE status.
  EXPECT_THAT(app_->call("login", {{"login", demo::kStaffLogin}, {"password", demo::kPassword}}).dump(),
              ::testing::HasSubstr(R"("kind":"unauthorized")"));
  // The failed login left nobody signed in, and switching the account on again needs a manager.
  sign_in(demo::kManagerLogin);
  EXPECT_THAT(call("staff_update", {{"staffId", id}, {"patch", {{"status", "ACTIVE"}}}, {"login", demo::kStaffLogin}}),
              ::testing::HasSubstr(R"("status":"ACTIVE")"));
  app_->call("logout");
  EXPECT_TRUE(app_->call("login", {{"login", demo::kStaffLogin}, {"password", demo::kPassword}}).contains("answer"));
}

TEST_F(AdminRoad, TheJournalPagesThroughEveryEntryAndRecordsTheChanges) {
  sign_in(demo::kManagerLogin);
  // These two changes add the two newest journal entries, so their order matters for the summaries
  // compared below.
  ASSERT_TRUE(nlohmann::json::parse(call("settings_set_open_state", {{"openState", "PAUSED"}})).contains("answer"));
  ASSERT_TRUE(nlohmann::json::parse(call("settings_set_phone", {{"phone", "+998 71 200 99 99"}})).contains("answer"));

  std::vector<std::string> summaries;
  std::optional<std::string> cursor;
  int pages = 0;
  do {
    nlohmann::json args = nlohmann::json::object();
    // The first round has no cursor and leaves before out; later rounds pass on the cursor of the
    // page just read.
    if (cursor) args["before"] = *cursor;
    auto page = nlohmann::json::parse(call("settings_audit", args));
    ASSERT_TRUE(page.contains("answer")) << page.dump();
    for (const auto& e : page["answer"]["entries"]) summaries.push_back(e["summary"]);
    cursor = page["answer"]["nextCursor"].is_null() ? std::nullopt
                                                    : std::optional<std::string>(page["answer"]["nextCursor"]);
    // Stops the loop at the tenth page, in case a cursor never becomes null.
    ASSERT_LT(++pages, 10);
  } while (cursor);
  EXPECT_EQ(pages, 2);
  // The demo entries plus the two changes made above. A page boundary that lost or repeated an
  // entry would change this sum.
  EXPECT_EQ(summaries.size(), demo::journal(testing::Clock::now()).size() + 2);
  ASSERT_GE(summaries.size(), 2u);
  EXPECT_EQ(summaries[0], "Restoran telefoni o'zgartirildi: +998 71 200 99 99") << "newest first";
  // The open state was changed before the phone, so it comes second. The journal names PAUSED by
  // its Uzbek label.
  EXPECT_EQ(summaries[1], "Restoran holati: Tanaffus");
  EXPECT_THAT(call("settings_profile"), ::testing::HasSubstr(R"("phone":"+998 71 200 99 99")"));
}

// The journal's cursor may be left out or sent as null, never mistyped; the staff patch's login
// is the only optional argument of its row.
TEST_F(AdminCommands, TheRowsCheckTheirArguments) {
  // check returns the complaint as text, or nullopt when the arguments fit. Null and a missing key
  // both count as left out.
  EXPECT_EQ(app_->check("settings_audit", {{"before", 5}}), "command settings_audit: argument \"before\" must be text");
  EXPECT_EQ(app_->check("settings_audit", {{"before", nullptr}}), std::nullopt);
  EXPECT_EQ(app_->check("settings_audit", Json::object()), std::nullopt);
  EXPECT_EQ(call("settings_audit", {{"before", nullptr}}), call("settings_audit"));
  const auto* update = commands::find_command("staff_update");
  ASSERT_NE(update, nullptr);
  // The count is asserted first because the lines below index the arguments by position: staffId,
  // patch, login.
  ASSERT_EQ(update->args.size(), 3u);
  EXPECT_FALSE(update->args[0].optional);
  EXPECT_FALSE(update->args[1].optional);
  EXPECT_TRUE(update->args[2].optional);
  // The table's form of a row with an optional argument, as the interface reads it.
  const auto table = commands::table_json();
  const auto audit =
      std::find_if(table.begin(), table.end(), [](const auto& row) { return row["name"] == "settings_audit"; });
  ASSERT_NE(audit, table.end());
  // Compared as text, so the order key, type, optional is pinned too.
  EXPECT_EQ((*audit)["args"].dump(), R"([{"key":"before","type":"text","optional":true}])");
}

}  // namespace
}  // namespace tavrena
