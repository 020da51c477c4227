// Reading the platform's restaurant records strictly and writing them for the interface in
// their fixed key order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/strict_json.hpp"
#include "restaurant/audit.hpp"
#include "restaurant/profile.hpp"
#include "restaurant/staff_records.hpp"
#include "restaurant/tariff.hpp"

namespace tavrena {
namespace {

// A body that strict_json refuses fails the test here but does not stop it: EXPECT_TRUE is
// non-fatal, and the caller gets a JSON null instead. A typo in a table therefore cannot pass
// quietly as an "unreadable" case, because the failure and the offending text are already
// recorded.
nlohmann::json parse(const std::string& text) {
  auto doc = strict_json::parse(text);
  EXPECT_TRUE(doc) << text;
  return doc.value_or(nullptr);
}

// Runs one body through a reader and back out as text. It is a template because each reader yields
// its own record type; all it asks is a result that can be tested and dereferenced, and a to_json
// overload for the record. The dumped text is compared rather than parsed values, since comparing
// parsed objects could hide a change in key order.
template <class Read>
std::string written(Read read, const std::string& body) {
  auto record = read(parse(body));
  // The word cannot be mistaken for a written record: a dumped JSON string would carry quotes
  // around it.
  if (!record) return "unreadable";
  return to_json(*record).dump();
}

// The profile cannot go through written() because it takes two steps: the reader gives a raw
// result that still knows the chat, and profile_from_raw consumes that by move to make the record
// that may be written.
std::string profile(const std::string& body) {
  auto raw = read_profile_response(parse(body));
  if (!raw) return "unreadable";
  return to_json(profile_from_raw(std::move(*raw))).dump();
}

struct BodyCase {
  // Printed when the case fails, so that a row can be found without comparing bodies.
  std::string what;
  std::string body;
  std::string expected;  // the record written for the interface, or "unreadable"
};

// ---- profile ---------------------------------------------------------------------------

TEST(ProfileRecord, DefaultsFullRecordAndTheChatIdentifierStaysBehind) {
  // An absent key and a null one are different things here. A missing id or name becomes "", while
  // a null one makes the whole answer unreadable; the other text fields, the fee and freeDelivery
  // come out as null when missing. The fee must be written as an integer: 1.0 and 1e3 are refused
  // although their values are whole, and 9223372036854775808 is refused because it is one more
  // than the int64 maximum, though it would still fit an unsigned 64-bit integer.
  const std::vector<BodyCase> cases = {
      {"empty restaurant", R"({"restaurant":{}})",
       R"({"id":"","name":"","phone":null,"address":null,"description":null,"workingHours":null,)"
       R"("deliveryTime":null,"deliveryFee":null,"freeDelivery":null,"status":null,"openState":null,)"
       R"("telegramLinked":false})"},
      {"full record, keys in another order, unknown keys dropped",
       R"({"extra":1,"restaurant":{"telegramChatId":"-100200","openState":"OPEN","status":"ACTIVE",)"
       R"("freeDelivery":false,"deliveryFee":12000,"deliveryTime":"30-40 daq","workingHours":"09:00-23:00",)"
       R"("description":"Lavash","address":"Chilonzor 9","phone":"+998 71 200 00 00","name":"Lavash",)"
       R"("id":"r1","rating":4.8,"owner":{"id":"x"}}})",
       R"({"id":"r1","name":"Lavash","phone":"+998 71 200 00 00","address":"Chilonzor 9",)"
       R"("description":"Lavash","workingHours":"09:00-23:00","deliveryTime":"30-40 daq","deliveryFee":12000,)"
       R"("freeDelivery":false,"status":"ACTIVE","openState":"OPEN","telegramLinked":true})"},
      {"no restaurant key", R"({"profile":{}})", "unreadable"},
      {"restaurant null", R"({"restaurant":null})", "unreadable"},
      {"not an object", R"([])", "unreadable"},
      {"null name", R"({"restaurant":{"name":null}})", "unreadable"},
      {"null id", R"({"restaurant":{"id":null}})", "unreadable"},
      {"number in a text field", R"({"restaurant":{"phone":998}})", "unreadable"},
      {"fee with a fraction", R"({"restaurant":{"deliveryFee":12000.5}})", "unreadable"},
      {"fee written 1.0", R"({"restaurant":{"deliveryFee":1.0}})", "unreadable"},
      {"fee with an exponent", R"({"restaurant":{"deliveryFee":1e3}})", "unreadable"},
      {"fee past int64", R"({"restaurant":{"deliveryFee":9223372036854775808}})", "unreadable"},
      {"fee as text", R"({"restaurant":{"deliveryFee":"12000"}})", "unreadable"},
      {"free delivery as text", R"({"restaurant":{"freeDelivery":"true"}})", "unreadable"},
      {"chat identifier as a number", R"({"restaurant":{"telegramChatId":-100200}})", "unreadable"},
  };
  for (const auto& c : cases) {
    const auto out = profile(c.body);
    EXPECT_EQ(out, c.expected) << c.what;
    // Searches the whole output instead of one key, so the identifier is caught under whatever
    // name it might appear. The only trace it may leave is the telegramLinked flag.
    EXPECT_EQ(out.find("-100200"), std::string::npos) << c.what << ": the chat identifier never leaves";
  }
  // Calls the parser directly because the parse() helper would report the expected refusal as a
  // failure. Duplicate keys have to be stopped at this stage: once the object is built, a reader
  // can no longer tell that "id" was given twice.
  EXPECT_EQ(strict_json::parse(R"({"restaurant":{"id":"a","id":"b"}})"), std::nullopt) << "a key given twice";
}

TEST(ProfileRecord, TelegramLinkedOnlyForANonBlankChat) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"({"restaurant":{"telegramChatId":"-100200"}})", true},
      {R"({"restaurant":{"telegramChatId":" \u3000 "}})", false},
      {R"({"restaurant":{"telegramChatId":""}})", false},
      {R"({"restaurant":{"telegramChatId":null}})", false},
      {R"({"restaurant":{}})", false},
  };
  for (const auto& [body, linked] : cases) {
    // Not const, because the raw result is moved from below and must not be used after that.
    auto raw = read_profile_response(parse(body));
    // Fatal on purpose: the next line dereferences the result, which would be undefined if it were
    // empty.
    ASSERT_TRUE(raw) << body;
    EXPECT_EQ(profile_from_raw(std::move(*raw)).telegram_linked, linked) << body;
  }
  // Looks at the profile inside the raw result, before profile_from_raw runs, so it shows that the
  // reading step itself accepts status words it does not know. A new word from the platform must
  // not make the whole profile unreadable.
  auto passed = read_profile_response(parse(R"({"restaurant":{"status":"SOMETHING_NEW","openState":"LUNCH"}})"));
  ASSERT_TRUE(passed);
  EXPECT_EQ(passed->profile.status, "SOMETHING_NEW") << "passed through unchecked";
  EXPECT_EQ(passed->profile.open_state, "LUNCH");
}

// ---- tariff ----------------------------------------------------------------------------

TEST(TariffRecord, DefaultsOrderAndStrictness) {
  // What an empty "current" object becomes: an object with every field null. That differs from a
  // missing or null "current", which is written as a plain null, so the two must not be merged.
  const std::string empty_fields =
      R"({"mode":null,"fixedFee":null,"pricePerKm":null,"freeDistanceMeters":null,"includedDistanceMeters":null,)"
      R"("baseFee":null,"minFee":null,"maxFee":null,"maxDistanceMeters":null})";
  // A proposal's id, status and createdAt fall back to "" when missing, and the other three fields
  // to null. The first group is strict about an explicit null, as the null id and null createdAt
  // cases show.
  const std::string empty_proposal =
      R"({"id":"","status":"","note":null,"decisionNote":null,"createdAt":"","decidedAt":null})";
  // "proposals" and "zoneActive" may be left out, giving [] and false, but may not be null,
  // whereas "current" may be either. One bad proposal refuses the whole answer instead of being
  // skipped, so a shortened list is never passed off as complete. The "null body" case is valid
  // JSON, so it gets through parse() and is refused by the reader.
  const std::vector<BodyCase> cases = {
      {"empty answer", "{}", R"({"source":null,"current":null,"proposals":[],"zoneActive":false})"},
      {"null current", R"({"current":null})", R"({"source":null,"current":null,"proposals":[],"zoneActive":false})"},
      {"current without keys", R"({"current":{}})",
       R"({"source":null,"current":)" + empty_fields + R"(,"proposals":[],"zoneActive":false})"},
      {"empty proposal", R"({"proposals":[{}]})",
       R"({"source":null,"current":null,"proposals":[)" + empty_proposal + R"(],"zoneActive":false})"},
      {"full, unknown keys at every level dropped",
       R"({"zoneActive":true,"x":1,"source":"ZONE","current":{"maxDistanceMeters":8000,"maxFee":30000,"minFee":8000,)"
       R"("baseFee":9000,"includedDistanceMeters":2000,"freeDistanceMeters":2500,"pricePerKm":1500,"fixedFee":null,)"
       R"("mode":"DISTANCE","y":2},"proposals":[{"decidedAt":"2025-05-02T10:00:00Z","createdAt":"2025-05-01T09:00:00Z",)"
       R"("decisionNote":"Ok","note":"Arzonroq","status":"APPROVED","id":"p1","z":3}]})",
       R"({"source":"ZONE","current":{"mode":"DISTANCE","fixedFee":null,"pricePerKm":1500,"freeDistanceMeters":2500,)"
       R"("includedDistanceMeters":2000,"baseFee":9000,"minFee":8000,"maxFee":30000,"maxDistanceMeters":8000},)"
       R"("proposals":[{"id":"p1","status":"APPROVED","note":"Arzonroq","decisionNote":"Ok",)"
       R"("createdAt":"2025-05-01T09:00:00Z","decidedAt":"2025-05-02T10:00:00Z"}],"zoneActive":true})"},
      {"fractional price", R"({"current":{"pricePerKm":1500.5}})", "unreadable"},
      {"text where a number belongs", R"({"current":{"baseFee":"9000"}})", "unreadable"},
      {"null proposals", R"({"proposals":null})", "unreadable"},
      {"null zoneActive", R"({"zoneActive":null})", "unreadable"},
      {"proposal with a null id", R"({"proposals":[{"id":null}]})", "unreadable"},
      {"proposal with a null createdAt", R"({"proposals":[{"createdAt":null}]})", "unreadable"},
      {"proposal that is not an object", R"({"proposals":["p1"]})", "unreadable"},
      {"current that is a number", R"({"current":5})", "unreadable"},
      {"null body", "null", "unreadable"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(read_tariff_state, c.body), c.expected) << c.what;

  // Builds {"proposals":[{"id":"p0"},...,{"id":"p6"}]}.
  std::string seven = R"({"proposals":[)";
  // The comma goes before each element but the first: i is 0 there and selects the empty string,
  // which keeps the array free of a trailing comma that strict parsing could refuse.
  for (int i = 0; i < 7; ++i) seven += std::string(i ? "," : "") + R"({"id":"p)" + std::to_string(i) + R"("})";
  seven += "]}";
  auto t = read_tariff_state(parse(seven));
  ASSERT_TRUE(t);
  // Must be fatal, since the loop below indexes up to 6 and a shorter vector would be read past
  // its end.
  ASSERT_EQ(t->proposals.size(), 7u) << "all proposals reach the interface";
  // Checks position as well as presence: the proposals must stay in the order in which they were
  // received.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(t->proposals[i].id, "p" + std::to_string(i));
}

// ---- audit -----------------------------------------------------------------------------

TEST(AuditRecord, DefaultsOrderAndStrictness) {
  // In an entry id, at, action and summary default to "" and refuse null; actor, actorRole,
  // targetType and reason default to null and accept it, yet still refuse a number or boolean.
  // Missing "entries" means an empty page but null entries are an error, while nextCursor is null
  // either way. Entries with the same id both stay, so nothing downstream may rely on ids being
  // unique within a page.
  const std::vector<BodyCase> cases = {
      {"empty answer", "{}", R"({"entries":[],"nextCursor":null})"},
      {"entry with only an id", R"({"entries":[{"id":"a1"}],"nextCursor":"c.1"})",
       R"({"entries":[{"id":"a1","at":"","actor":null,"actorRole":null,"action":"","targetType":null,"summary":"",)"
       R"("reason":null}],"nextCursor":"c.1"})"},
      {"full entry in another order",
       R"({"nextCursor":null,"entries":[{"reason":"Ta'mir","summary":"Restoran yopildi","targetType":"RESTAURANT",)"
       R"("action":"STATE_CHANGED","actorRole":"MANAGER","actor":"Aziz","at":"2025-05-14T09:00:00Z","id":"a2","ip":"x"}]})",
       R"({"entries":[{"id":"a2","at":"2025-05-14T09:00:00Z","actor":"Aziz","actorRole":"MANAGER",)"
       R"("action":"STATE_CHANGED","targetType":"RESTAURANT","summary":"Restoran yopildi","reason":"Ta'mir"}],)"
       R"("nextCursor":null})"},
      {"repeated ids are kept", R"({"entries":[{"id":"a"},{"id":"a"}]})",
       R"({"entries":[{"id":"a","at":"","actor":null,"actorRole":null,"action":"","targetType":null,"summary":"",)"
       R"("reason":null},{"id":"a","at":"","actor":null,"actorRole":null,"action":"","targetType":null,"summary":"",)"
       R"("reason":null}],"nextCursor":null})"},
      {"null id", R"({"entries":[{"id":null}]})", "unreadable"},
      {"null at", R"({"entries":[{"at":null}]})", "unreadable"},
      {"null action", R"({"entries":[{"action":null}]})", "unreadable"},
      {"null summary", R"({"entries":[{"summary":null}]})", "unreadable"},
      {"number id", R"({"entries":[{"id":7}]})", "unreadable"},
      {"number actor", R"({"entries":[{"actor":7}]})", "unreadable"},
      {"boolean reason", R"({"entries":[{"reason":false}]})", "unreadable"},
      {"null entries", R"({"entries":null})", "unreadable"},
      {"number cursor", R"({"nextCursor":30})", "unreadable"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(read_audit_page, c.body), c.expected) << c.what;
}

TEST(AuditCursor, AlphabetLengthAndPath) {
  // Covers the accepted punctuation in one value: hyphen, colon, dot and underscore beside letters
  // and digits.
  EXPECT_TRUE(is_valid_audit_cursor("2025-05-14T09:00:00.120Z_a1"));
  // The limit is inclusive: 200 characters pass and 201 do not.
  EXPECT_TRUE(is_valid_audit_cursor(std::string(200, 'x')));
  EXPECT_FALSE(is_valid_audit_cursor(std::string(201, 'x')));
  EXPECT_FALSE(is_valid_audit_cursor(""));
  // Several of these have a meaning of their own in a URL: & would start another parameter, #
  // would end the query and % would begin an escape. Refusing them matters because the cursor is
  // placed in the path exactly as given.
  for (std::string bad : {"a b", "a/b", "a?b", "a&b", "a=b", "a%2e", "a#b", "ж", "a+b"}) {
    EXPECT_FALSE(is_valid_audit_cursor(bad)) << bad;
  }
  // Without a cursor the "before" parameter is left out altogether, not sent empty, which fits the
  // rule above that an empty cursor is not valid.
  EXPECT_EQ(audit_path(std::nullopt), "/api/restaurant/audit?limit=30");
  EXPECT_EQ(audit_path("a..b:c"), "/api/restaurant/audit?limit=30&before=a..b:c");
}

// ---- staff -----------------------------------------------------------------------------

TEST(StaffRecord, DefaultsOrderAndStrictness) {
  // activeSessions shows the strictest mix: missing gives 0, while null, -1, 2.5 and "2" each make
  // the account unreadable. The role and status are plain text without a list of allowed words, so
  // OWNER is kept. Keys outside the record, such as passwordHash, must not reach the written
  // output.
  const std::vector<BodyCase> cases = {
      {"only id, name and status", R"({"account":{"id":"s1","fullName":"Ali","status":"ACTIVE"}})",
       R"({"id":"s1","fullName":"Ali","login":null,"phone":null,"restaurantRole":"","status":"ACTIVE",)"
       R"("createdAt":"","lastActiveAt":null,"activeSessions":0,"isSelf":false})"},
      {"null login is as good as none", R"({"account":{"login":null}})",
       R"({"id":"","fullName":"","login":null,"phone":null,"restaurantRole":"","status":"","createdAt":"",)"
       R"("lastActiveAt":null,"activeSessions":0,"isSelf":false})"},
      {"full, unknown keys dropped, unknown role kept",
       R"({"account":{"isSelf":true,"activeSessions":3,"lastActiveAt":"2025-05-14T08:00:00Z",)"
       R"("createdAt":"2025-01-01T00:00:00Z","status":"LOCKED","restaurantRole":"OWNER","phone":"+998",)"
       R"("login":"ali","fullName":"Ali","id":"s1","passwordHash":"x"}})",
       R"({"id":"s1","fullName":"Ali","login":"ali","phone":"+998","restaurantRole":"OWNER","status":"LOCKED",)"
       R"("createdAt":"2025-01-01T00:00:00Z","lastActiveAt":"2025-05-14T08:00:00Z","activeSessions":3,"isSelf":true})"},
      {"null full name", R"({"account":{"fullName":null}})", "unreadable"},
      {"null status", R"({"account":{"status":null}})", "unreadable"},
      {"negative sessions", R"({"account":{"activeSessions":-1}})", "unreadable"},
      {"fractional sessions", R"({"account":{"activeSessions":2.5}})", "unreadable"},
      {"sessions as text", R"({"account":{"activeSessions":"2"}})", "unreadable"},
      {"null sessions", R"({"account":{"activeSessions":null}})", "unreadable"},
      {"isSelf as a number", R"({"account":{"isSelf":1}})", "unreadable"},
      {"no account", R"({})", "unreadable"},
      {"null account", R"({"account":null})", "unreadable"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(read_staff_one, c.body), c.expected) << c.what;

  EXPECT_EQ(written(read_staff_list, R"({"staff":[]})"), "[]");
  // Unlike the proposals and audit entries, the staff list has no default: a missing "staff" key
  // is refused, and only an explicit empty array means nobody.
  EXPECT_EQ(written(read_staff_list, R"({})"), "unreadable");
  EXPECT_EQ(written(read_staff_list, R"({"staff":null})"), "unreadable");
  // The first member is readable and the second is not, which proves that one bad member refuses
  // the whole list.
  EXPECT_EQ(written(read_staff_list, R"({"staff":[{"id":"a"},{"fullName":null}]})"), "unreadable");
  // The ids go in as b, a and come out as b, a, so the list is not sorted on the way.
  EXPECT_EQ(written(read_staff_list, R"({"staff":[{"id":"b"},{"id":"a"}]})"),
            R"([{"id":"b","fullName":"","login":null,"phone":null,"restaurantRole":"","status":"","createdAt":"",)"
            R"("lastActiveAt":null,"activeSessions":0,"isSelf":false},{"id":"a","fullName":"","login":null,)"
            R"("phone":null,"restaurantRole":"","status":"","createdAt":"","lastActiveAt":null,"activeSessions":0,)"
            R"("isSelf":false}])");
}

TEST(StaffInput, ArgumentsAndBodies) {
  // Checks the shape only: fullName, login and password must be present as text, phone may be
  // missing or null, and unknown keys such as x are tolerated.
  EXPECT_TRUE(is_new_staff(parse(R"({"fullName":"A","login":"b","password":"c","x":1})")));
  EXPECT_TRUE(is_new_staff(parse(R"({"fullName":"A","login":"b","password":"c","phone":null})")));
  EXPECT_FALSE(is_new_staff(parse(R"({"login":"b","password":"c"})")));
  EXPECT_FALSE(is_new_staff(parse(R"({"fullName":null,"login":"b","password":"c"})")));
  EXPECT_FALSE(is_new_staff(parse(R"({"fullName":"A","login":"b","password":7})")));
  EXPECT_FALSE(is_new_staff(parse(R"({"fullName":"A","login":"b","password":"c","phone":998})")));
  EXPECT_FALSE(is_new_staff(parse(R"("A")")));

  // For a patch no key is required and null is allowed for a known field, so an empty object
  // passes. A wrong type or a body that is not an object is still refused.
  EXPECT_TRUE(is_staff_patch(parse(R"({})")));
  EXPECT_TRUE(is_staff_patch(parse(R"({"fullName":null,"phone":"","status":"ACTIVE","password":null,"x":[]})")));
  EXPECT_FALSE(is_staff_patch(parse(R"({"status":true})")));
  EXPECT_FALSE(is_staff_patch(parse(R"([])")));

  // The input mixes the three states a field can have: null status counts as not given and
  // disappears, an empty phone is a given value and is kept, and the name keeps its outer spaces
  // because trimming is not done at this step.
  const auto patch = read_staff_patch(parse(R"({"password":"p","status":null,"phone":"","fullName":" Ali "})"));
  EXPECT_EQ(to_body(patch.value()).dump(), R"({"fullName":" Ali ","phone":"","password":"p"})")
      << "only the given fields, as received, in the record's order";
  // An explicit null passes as a valid patch but changes nothing, so callers can ask
  // gives_nothing() to tell such a patch from a real one.
  EXPECT_TRUE(read_staff_patch(parse(R"({"fullName":null})")).value().gives_nothing());

  const auto s = read_new_staff(parse(R"({"password":"p","login":"l","fullName":"f"})"));
  // A new member's body always names the phone, with null when it was not given, whereas a patch
  // body leaves such a field out.
  EXPECT_EQ(to_body(s.value()).dump(), R"({"fullName":"f","login":"l","password":"p","phone":null})");
}

}  // namespace
}  // namespace tavrena
