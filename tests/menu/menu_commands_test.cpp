// The dish, section and add-on commands through the real client against the platform double:
// each command's exact request and answer, checks that send nothing, and unreadable answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menu_test_support.hpp"

namespace tavrena::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// --- signed out ----------------------------------------------------------------------------

TEST_F(MenuDesk, SignedOutEveryCommandAnswersNoSessionBeforeAnyOtherCheck) {
  // The desk starts signed in, so the session has to be ended first.
  call("logout");
  // Drops whatever signing out itself may have sent, so the journal at the end holds only requests
  // made by the commands below.
  platform_.clear_journal();
  // Nearly all arguments that can be wrong are wrong: blank names, a price of 0, ids that are
  // empty or hold a space or slash. A command that checked its input before the session would
  // answer with an invalid-input message instead.
  const std::vector<std::pair<std::string, nlohmann::json>> calls = {
      {"menu_load", {}},
      {"menu_create",
       {{"input", {{"name", " "}, {"price", 0}, {"preparationTimeMinutes", 0}, {"foodCategoryId", ""}}}}},
      {"menu_update", {{"foodId", "a/b"}, {"patch", nlohmann::json::object()}}},
      {"menu_delete", {{"foodId", ""}}},
      {"menu_set_availability", {{"foodIds", nlohmann::json::array()}, {"isAvailable", true}}},
      {"menu_upload_image", {{"image", {71, 73, 70}}, {"thumb", nlohmann::json::array()}}},
      {"menu_image", {{"src", "nonsense"}, {"thumb", true}}},
      {"menu_sections", {}},
      {"menu_section_create", {{"name", ""}}},
      {"menu_section_update", {{"sectionId", "bad id"}}},
      {"menu_section_delete", {{"sectionId", ""}}},
      {"menu_sections_order", {{"ids", {"a b"}}}},
      {"addons_load", {{"foodId", ""}}},
      {"addons_save",
       {{"foodId", ""}, {"config", {{"groups", nlohmann::json::array()}}}, {"baseVersion", 1}, {"submit", true}}},
      {"addons_withdraw", {{"foodId", ""}}},
      {"addons_set_option_availability", {{"optionId", ""}, {"isAvailable", false}}},
  };
  for (const auto& [name, args] : calls) EXPECT_EQ(call(name, args), error_of("noSession")) << name;
  // The session is looked up locally; no command asks the platform first.
  EXPECT_THAT(sent(), IsEmpty());
}

// --- menu_load -----------------------------------------------------------------------------

TEST_F(MenuDesk, MenuLoadAnswersDishesSectionsAndCategoriesInThePlatformsOrder) {
  const auto reply = call("menu_load");
  ASSERT_TRUE(reply.contains("answer")) << reply.dump();
  EXPECT_THAT(sent(), ElementsAre("GET " + kR + "/menu"));
  const auto& menu = reply["answer"];
  // The keys are gathered in the order they are written, because the test covers that order as
  // well as the names.
  std::vector<std::string> keys;
  for (const auto& [k, v] : menu.items()) keys.push_back(k);
  EXPECT_THAT(keys, ElementsAre("foods", "sections", "globalCategories"));
  EXPECT_EQ(menu["foods"].size(), platform_.menu().foods().size());
  EXPECT_EQ(menu["foods"][0]["id"], "dsh_osh");
  // Every member of a dish is written, with or without a value, so a dish that loses or gains a
  // member changes this number.
  EXPECT_EQ(menu["foods"][0].size(), 17u);
  EXPECT_EQ(
      menu["sections"][0],
      Out::parse(R"({"id":"sec_lavash","name":"Lavash va shaurma","sortOrder":0,"isActive":true,"foodCount":6})"));
  // An inactive category is passed on with its flag, not filtered out.
  EXPECT_EQ(menu["globalCategories"].back()["isActive"], false);
}

// A 304 carries no body, so the second answer can equal the first only if the menu kept from the
// first load is read again. The first request must go out without the condition, as nothing is
// kept yet.
TEST_F(MenuDesk, ASecondLoadAsksWithTheETagAndReadsTheKeptMenuOn304) {
  const auto first = call("menu_load");
  const auto second = call("menu_load");
  EXPECT_EQ(first, second);
  const auto journal = platform_.journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_FALSE(journal[0].header("If-None-Match"));
  EXPECT_TRUE(journal[1].header("If-None-Match"));
}

// The scripted answer arrives with status 200 and an ETag, but names "foods" twice. If its tag
// were kept, the next load would ask conditionally with no readable menu to fall back on, so the
// tag may be stored only once the body has been read.
TEST_F(MenuDesk, AnUnreadableMenuIsMalformedAndIsNotKeptForTheNextLoad) {
  platform_.script("GET", kR + "/menu",
                   Fault::raw(200, R"({"foods":[],"foods":[]})", "application/json", {{"ETag", "\"bad\""}}));
  EXPECT_EQ(call("menu_load"), malformed());
  // The script covers one request; this load gets the double's ordinary menu.
  EXPECT_TRUE(call("menu_load").contains("answer"));
  const auto journal = platform_.journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_FALSE(journal[1].header("If-None-Match"));
  // The success that followed has wiped the malformed answer from the health record.
  EXPECT_EQ(health()["lastErrorKind"], nullptr);
}

// --- unreadable answers of every command ---------------------------------------------------

const std::string kDish =
    R"({"id":"dsh_osh","name":"Osh","price":45000,"isActive":true,"isAvailable":true,"approvalStatus":"APPROVED"})";
// The member that gets doubled and whose number gets rewritten. It must match the text inside the
// dish and the editor exactly, because it is searched for as plain text.
const std::string kPrice = R"("price":45000)";
const std::string kEditor = R"({"food":{"id":"dsh_osh","name":"Osh","price":45000},"version":4,"published":[]})";

// `member` must occur in `good` exactly as written, since its place decides where the duplicate
// goes. `what` is for the reader; the test names come from `command`.
struct Spoiled {
  const char* what;
  std::string method;
  std::string path;
  std::string command;
  nlohmann::json args;
  std::string good;    // an answer that reads
  std::string member;  // one of its known members
};

// The ways a readable answer is spoiled: one of its known members given twice, the whole
// number 45000 in it written inexactly, and text after the value.
std::vector<std::pair<std::string, std::string>> spoilings(const std::string& good, const std::string& member) {
  std::vector<std::pair<std::string, std::string>> out;
  // The offset just behind the member, so the copy lands directly after it: "price":45000 becomes
  // "price":45000,"price":45000. Both copies are equal, which shows that the repetition alone is
  // refused, not a conflict of values.
  const auto end = good.find(member) + member.size();
  out.emplace_back("a known key twice", std::string(good).insert(end, "," + member));
  // Answers without this number, such as that of a deleted dish, get only the other two spoilings.
  // 45000.0 and 4.5e4 have the same value as 45000, so a reader that went through floating point
  // would let them pass; the last number is one past the signed 64-bit range.
  if (const auto number = good.find("45000"); number != std::string::npos) {
    out.emplace_back("a fraction in a whole number", std::string(good).replace(number, 5, "45000.0"));
    out.emplace_back("an exponent in a whole number", std::string(good).replace(number, 5, "4.5e4"));
    out.emplace_back("a whole number past 64 bits", std::string(good).replace(number, 5, "9223372036854775808"));
  }
  out.emplace_back("text after the value", good + " x");
  return out;
}

// MenuDesk is already a test fixture, so the parameter comes in through WithParamInterface;
// deriving from TestWithParam too would bring in a second test base.
class UnreadableAnswer : public MenuDesk, public ::testing::WithParamInterface<Spoiled> {};

// Each spoiled body is sent with status 200, so only reading it can fail. The same malformed reply
// is expected for every command, with no partly read answer in it. The last call guards the
// others: if the good text did not read, they would pass for the wrong reason.
TEST_P(UnreadableAnswer, IsMalformedWithNothingPartial) {
  const auto& p = GetParam();
  for (const auto& [how, body] : spoilings(p.good, p.member)) {
    platform_.script(p.method, p.path, Fault::raw(200, body));
    EXPECT_EQ(call(p.command, p.args), malformed()) << p.command << ", " << how << ": " << body;
  }
  // The same answer unspoiled reads.
  platform_.script(p.method, p.path, Fault::raw(200, p.good));
  EXPECT_TRUE(call(p.command, p.args).contains("answer")) << p.command;
}

// The two byte lists differ in their last byte, so the photo and its thumbnail are not the same
// data.
nlohmann::json upload_args() { return {{"image", {0xFF, 0xD8, 0xFF, 1}}, {"thumb", {0xFF, 0xD8, 0xFF, 2}}}; }

// One row for each command whose answer is read into a record. The command's name becomes the
// test's name, so it may appear only once here, and gtest allows just letters, digits and
// underscores in it. The path for switching dishes is written out in full instead of being built
// from kR.
INSTANTIATE_TEST_SUITE_P(
    EveryAnswer, UnreadableAnswer,
    ::testing::Values(
        Spoiled{"menu", "GET", kR + "/menu", "menu_load", {}, R"({"foods":[)" + kDish + "]}", kPrice},
        Spoiled{
            "created dish",
            "POST",
            kR + "/menu",
            "menu_create",
            {{"input",
              {{"name", "Osh"}, {"price", 45000}, {"preparationTimeMinutes", 20}, {"foodCategoryId", "gc_milliy"}}}},
            R"({"food":)" + kDish + "}",
            kPrice},
        Spoiled{"changed dish",
                "PATCH",
                kR + "/menu/dsh_osh",
                "menu_update",
                {{"foodId", "dsh_osh"}, {"patch", {{"price", 45000}}}},
                R"({"food":)" + kDish + "}",
                kPrice},
        Spoiled{"switched dishes",
                "PATCH",
                "/api/restaurant/menu",
                "menu_set_availability",
                {{"foodIds", {"dsh_osh"}}, {"isAvailable", true}},
                R"({"foods":[)" + kDish + "]}",
                kPrice},
        Spoiled{"deleted dish",
                "DELETE",
                kR + "/menu/dsh_osh",
                "menu_delete",
                {{"foodId", "dsh_osh"}},
                R"({"mode":"DELETED","message":null})",
                R"("mode":"DELETED")"},
        Spoiled{"uploaded photo", "POST", kR + "/media", "menu_upload_image", upload_args(),
                R"({"image":{"id":"m1","url":"/api/media/m1","width":45000}})", R"("width":45000)"},
        Spoiled{"sections",
                "GET",
                kR + "/categories",
                "menu_sections",
                {},
                R"({"categories":[{"id":"s1","name":"A","sortOrder":45000}]})",
                R"("sortOrder":45000)"},
        Spoiled{"created section",
                "POST",
                kR + "/categories",
                "menu_section_create",
                {{"name", "A"}},
                R"({"category":{"id":"s1","name":"A","foodCount":45000}})",
                R"("foodCount":45000)"},
        Spoiled{"add-on editor",
                "GET",
                kR + "/menu/dsh_osh/modifiers",
                "addons_load",
                {{"foodId", "dsh_osh"}},
                kEditor,
                kPrice},
        Spoiled{"saved add-ons",
                "PUT",
                kR + "/menu/dsh_osh/modifiers",
                "addons_save",
                {{"foodId", "dsh_osh"},
                 {"config", {{"groups", nlohmann::json::array()}}},
                 {"baseVersion", 4},
                 {"submit", false}},
                kEditor,
                kPrice},
        Spoiled{"withdrawn add-ons",
                "DELETE",
                kR + "/menu/dsh_osh/modifiers",
                "addons_withdraw",
                {{"foodId", "dsh_osh"}},
                kEditor,
                kPrice},
        Spoiled{"switched option",
                "PATCH",
                kR + "/modifier-options/opt_qazi",
                "addons_set_option_availability",
                {{"optionId", "opt_qazi"}, {"isAvailable", false}},
                R"({"option":{"id":"opt_qazi","isAvailable":false}})",
                R"("isAvailable":false)"}),
    [](const ::testing::TestParamInfo<Spoiled>& param) { return std::string(param.param.command); });

// --- menu_create ---------------------------------------------------------------------------

TEST_F(MenuDesk, CreateSendsAllNineMembersTrimmedAndAnswersTheNewDish) {
  // The name is wrapped in a no-break space and an ideographic space to show that trimming covers
  // more than ASCII blanks. isActive and isAvailable are not given at all and must still reach the
  // platform, as null.
  const auto reply = call("menu_create", {{"input",
                                           {{"name", " \u00a0Norin\u3000"},
                                            {"description", "  Qo'y go'shti va xamir. "},
                                            {"price", 34000},
                                            {"preparationTimeMinutes", 15},
                                            {"foodCategoryId", "gc_milliy"},
                                            {"categoryId", "sec_milliy"},
                                            {"image", "/api/media/med_norin?v=thumb"}}}});
  ASSERT_TRUE(reply.contains("answer")) << reply.dump();
  const auto request = only_request();
  EXPECT_EQ(request.method + " " + request.target, "POST " + kR + "/menu");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("Accept"), "application/json");
  // Both sides are parsed, so the order of the members does not matter here, but an extra or
  // missing one does.
  EXPECT_EQ(
      body_of(request),
      nlohmann::json::parse(R"({"name":"Norin","description":"Qo'y go'shti va xamir.","price":34000,)"
                            R"("preparationTimeMinutes":15,"foodCategoryId":"gc_milliy","categoryId":"sec_milliy",)"
                            R"("image":"/api/media/med_norin?v=thumb","isActive":null,"isAvailable":null})"));
  // The state and the category's name were never sent: the reply is the dish as the platform made
  // it, not an echo of the input.
  EXPECT_EQ(reply["answer"]["approvalStatus"], "PENDING");
  EXPECT_EQ(reply["answer"]["foodCategoryName"], "Milliy taomlar");
  EXPECT_EQ(reply["answer"]["name"], "Norin");
}

TEST_F(MenuDesk, ACreateThatFailsItsCheckSendsNothingAndLeavesTheHealthAlone) {
  call("menu_load");  // one success on record
  // Taken after a success, so the record is not blank, and a failed check that touched it would
  // show in the comparison at the end.
  const auto before = health();
  platform_.clear_journal();
  // Starts from a dish that passes and overwrites only the given members, so each case fails for
  // the reason it names.
  auto input = [](nlohmann::json changes) {
    nlohmann::json in = {
        {"name", "Osh"}, {"price", 45000}, {"preparationTimeMinutes", 20}, {"foodCategoryId", "gc_milliy"}};
    for (const auto& [k, v] : changes.items()) in[k] = v;
    return nlohmann::json{{"input", in}};
  };
  // The first case breaks the name and the price together and gets the name's message, which fixes
  // their order. The lengths and amounts lie one past their limits, such as 121 letters or 241
  // minutes. A bad foodCategoryId asks for a category to be chosen, while a bad categoryId is
  // called a wrong identifier. An image with the right prefix but no id after it also fails as an
  // identifier, not as an image address.
  const std::vector<std::pair<nlohmann::json, std::string>> cases = {
      {{{"name", "   "}, {"price", 0}}, "Taom nomi kiritilishi shart."},
      {{{"name", std::string(121, 'a')}}, "Taom nomi 120 belgidan oshmasin."},
      {{{"description", std::string(1001, 'a')}}, "Tavsif 1000 belgidan oshmasin."},
      {{{"price", 100000001}}, "Narx 1 dan 100 000 000 so'mgacha bo'lsin."},
      {{{"preparationTimeMinutes", 241}}, "Tayyorlash vaqti 1\u2013240 daqiqa bo'lsin."},
      {{{"foodCategoryId", "gc milliy"}}, "Kategoriyani tanlang."},
      {{{"foodCategoryId", std::string(65, 'g')}}, "Kategoriyani tanlang."},
      {{{"categoryId", ""}}, "Noto'g'ri identifikator."},
      {{{"image", "https://cdn.example/a.jpg"}}, "Rasm manzili noto'g'ri."},
      {{{"image", "/api/media/"}}, "Noto'g'ri identifikator."},
  };
  for (const auto& [changes, message] : cases)
    EXPECT_EQ(call("menu_create", input(changes)), invalid(message)) << changes;
  EXPECT_THAT(sent(), IsEmpty());
  EXPECT_EQ(health(), before);
}

// These inputs fail before the command's own checks: a price written as 1500.0, a missing
// category, and a null description, which may only be left out. The reply is a refusal naming the
// argument and its type, not an error of kind invalid with a message for the user.
TEST_F(MenuDesk, AnUnreadableInputIsRefusedByTheCommandFramework) {
  for (const auto& input :
       {nlohmann::json{{"name", "a"}, {"price", 1500.0}, {"preparationTimeMinutes", 1}, {"foodCategoryId", "g"}},
        nlohmann::json{{"name", "a"}, {"price", 1}, {"preparationTimeMinutes", 1}},
        nlohmann::json{{"name", "a"},
                       {"description", nullptr},
                       {"price", 1},
                       {"preparationTimeMinutes", 1},
                       {"foodCategoryId", "g"}}}) {
    EXPECT_EQ(call("menu_create", {{"input", input}}),
              (Out{{"refusal", "command menu_create: argument \"input\" must be FoodInput"}}));
  }
  EXPECT_THAT(sent(), IsEmpty());
}

// --- menu_update ---------------------------------------------------------------------------

TEST_F(MenuDesk, AnUpdateSendsOnlyTheGivenMembers) {
  // `body` is the exact set of members expected in the request for that patch.
  struct Case {
    nlohmann::json patch;
    const char* body;
  };
  // Null means different things per member. For categoryId it is a value and is sent, taking the
  // dish out of its section; for name it counts as not given, so only the price goes out. A
  // description of white space is sent as an empty text, which clears it, rather than being
  // dropped.
  const Case cases[] = {
      {{{"categoryId", nullptr}}, R"({"categoryId":null})"},
      {{{"isAvailable", false}}, R"({"isAvailable":false})"},
      {{{"price", 47000}, {"name", nullptr}}, R"({"price":47000})"},
      {{{"description", " \n "}, {"name", "  To'y oshi "}}, R"({"description":"","name":"To'y oshi"})"},
  };
  for (const auto& c : cases) {
    // only_request() needs a journal with a single request, so the previous round's must go first.
    platform_.clear_journal();
    const auto reply = call("menu_update", {{"foodId", "dsh_osh"}, {"patch", c.patch}});
    EXPECT_TRUE(reply.contains("answer")) << reply.dump();
    const auto request = only_request();
    EXPECT_EQ(request.method + " " + request.target, "PATCH " + kR + "/menu/dsh_osh");
    EXPECT_EQ(body_of(request), nlohmann::json::parse(c.body));
  }
}

// The dish stays live at 45000 while the new price of 47000 waits in its revision. Whoever shows
// the reply must look at the revision for the change, because the top-level price is still the old
// one.
TEST_F(MenuDesk, APriceChangeOfALiveDishComesBackAsItsRevision) {
  const auto reply = call("menu_update", {{"foodId", "dsh_osh"}, {"patch", {{"price", 47000}}}});
  ASSERT_TRUE(reply.contains("answer"));
  EXPECT_EQ(reply["answer"]["price"], 45000);
  EXPECT_EQ(reply["answer"]["revision"]["status"], "PENDING");
  EXPECT_EQ(reply["answer"]["revision"]["price"], 47000);
}

// Cases with two faults show the order: an empty patch wins over a bad dish id, and so does a name
// of 121 letters. The id is looked at only when the patch passes, as with the price of 5. Name,
// price and image all null still count as no change. An empty foodCategoryId is a wrong identifier
// here, unlike in menu_create.
TEST_F(MenuDesk, UpdateChecksRunInTheirOrderAndTheDishPathIsBuiltLast) {
  const std::vector<std::pair<nlohmann::json, std::string>> cases = {
      {{{"foodId", "bad/id"}, {"patch", nlohmann::json::object()}}, "O'zgarish yo'q."},
      {{{"foodId", "dsh_osh"}, {"patch", {{"name", nullptr}, {"price", nullptr}, {"image", nullptr}}}},
       "O'zgarish yo'q."},
      {{{"foodId", "bad/id"}, {"patch", {{"name", std::string(121, 'x')}}}}, "Taom nomi 120 belgidan oshmasin."},
      {{{"foodId", "dsh_osh"}, {"patch", {{"name", " "}}}}, "Taom nomi kiritilishi shart."},
      {{{"foodId", "dsh_osh"}, {"patch", {{"foodCategoryId", ""}}}}, "Noto'g'ri identifikator."},
      {{{"foodId", "dsh_osh"}, {"patch", {{"categoryId", "a b"}}}}, "Noto'g'ri identifikator."},
      {{{"foodId", "dsh_osh"}, {"patch", {{"image", "osh.jpg"}}}}, "Rasm manzili noto'g'ri."},
      {{{"foodId", "bad/id"}, {"patch", {{"price", 5}}}}, "Noto'g'ri identifikator."},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(call("menu_update", args), invalid(message)) << args;
  EXPECT_THAT(sent(), IsEmpty());
}

// --- menu_delete ---------------------------------------------------------------------------

TEST_F(MenuDesk, DeleteAnswersThePlatformsModeAndMessage) {
  // The platform decides between archiving and deleting, and the command hands on its mode and
  // message. When there is no message the key stays, with null.
  EXPECT_EQ(
      call("menu_delete", {{"foodId", "dsh_lavash_tovuq"}}),
      (Out{{"answer",
            {{"mode", "ARCHIVED"}, {"message", "Taom buyurtmalarda qatnashgan, shuning uchun arxivga o'tkazildi."}}}}));
  EXPECT_EQ(call("menu_delete", {{"foodId", "dsh_dimlama"}}),
            (Out{{"answer", {{"mode", "DELETED"}, {"message", nullptr}}}}));
  EXPECT_THAT(sent(), ElementsAre("DELETE " + kR + "/menu/dsh_lavash_tovuq", "DELETE " + kR + "/menu/dsh_dimlama"));
  // The dish is named by the path alone; the request has no body.
  EXPECT_EQ(platform_.journal()[0].body, "");
  // The double really removed the dish, so the answer is more than a fixed reply.
  EXPECT_FALSE(menu().food("dsh_dimlama"));
}

// The status decides whether a body is expected. After 204 both members are null and the deletion
// counts as done; after 200 the body must read, so an empty one is malformed.
TEST_F(MenuDesk, ADeleteAnswered204IsDoneButAnEmpty200IsMalformed) {
  platform_.script("DELETE", kR + "/menu/dsh_osh", Fault::raw(204, "", ""));
  EXPECT_EQ(call("menu_delete", {{"foodId", "dsh_osh"}}), (Out{{"answer", {{"mode", nullptr}, {"message", nullptr}}}}));
  platform_.script("DELETE", kR + "/menu/dsh_osh", Fault::raw(200, "", "application/json"));
  EXPECT_EQ(call("menu_delete", {{"foodId", "dsh_osh"}}), malformed());
  EXPECT_EQ(call("menu_delete", {{"foodId", "dsh/osh"}}), invalid("Noto'g'ri identifikator."));
  // Three calls but two requests: the id with a slash is refused before a path is built from it.
  EXPECT_EQ(sent().size(), 2u);
}

// The platform's own text and status are handed on together with the kind worked out for them.
TEST_F(MenuDesk, APlatformRefusalKeepsItsMessageAndStatus) {
  EXPECT_EQ(call("menu_delete", {{"foodId", "dsh_unknown"}}), error_of("notFound", "Taom topilmadi.", 404));
  EXPECT_EQ(health()["lastErrorKind"], "notFound");
  // A refusal is still an answer, so the platform counts as reached even though the last error is
  // recorded.
  EXPECT_EQ(health()["online"], true);
}

// --- menu_set_availability ------------------------------------------------------------------

TEST_F(MenuDesk, AvailabilitySendsTheIdsAsGivenAndAnswersTheChangedDishes) {
  // One dish is named twice on purpose. The ids go out as given, with order and repetition kept.
  const auto reply =
      call("menu_set_availability", {{"foodIds", {"dsh_shaurma", "dsh_osh", "dsh_shaurma"}}, {"isAvailable", true}});
  ASSERT_TRUE(reply.contains("answer")) << reply.dump();
  const auto request = only_request();
  EXPECT_EQ(request.method + " " + request.target, "PATCH /api/restaurant/menu");
  // Compared as text, so the order of ids and members and the absence of extra members are all
  // covered.
  EXPECT_EQ(request.body, R"({"foodIds":["dsh_shaurma","dsh_osh","dsh_shaurma"],"isAvailable":true})");
  // Three ids were sent but two dishes come back, so the answer cannot be matched to the ids by
  // position.
  ASSERT_EQ(reply["answer"].size(), 2u);
  EXPECT_EQ(reply["answer"][0]["id"], "dsh_shaurma");
  EXPECT_EQ(reply["answer"][0]["isAvailable"], true);
}

TEST_F(MenuDesk, AvailabilityCountsBeforeItChecksTheIds) {
  // Exactly the upper limit. All the ids are equal, and the count still goes by entries, not by
  // different dishes.
  std::vector<std::string> many(200, "dsh_osh");
  EXPECT_TRUE(call("menu_set_availability", {{"foodIds", many}, {"isAvailable", false}}).contains("answer"));
  EXPECT_EQ(body_of(only_request())["foodIds"].size(), 200u);
  platform_.clear_journal();
  // Now there are 201 entries and the first is a bad id. The message is about the number, so the
  // count is checked first; the empty list gets the same message.
  many.push_back("dsh_osh");
  many[0] = "bad id";
  EXPECT_EQ(call("menu_set_availability", {{"foodIds", many}, {"isAvailable", false}}),
            invalid("1 tadan 200 tagacha taom tanlang."));
  EXPECT_EQ(call("menu_set_availability", {{"foodIds", nlohmann::json::array()}, {"isAvailable", false}}),
            invalid("1 tadan 200 tagacha taom tanlang."));
  // With the count in range the ids are checked one by one, and the dot in the second one stops
  // the whole call, the good id included.
  EXPECT_EQ(call("menu_set_availability", {{"foodIds", {"dsh_osh", "a.b"}}, {"isAvailable", false}}),
            invalid("Noto'g'ri identifikator."));
  EXPECT_THAT(sent(), IsEmpty());
}

// --- sections ------------------------------------------------------------------------------

TEST_F(MenuDesk, SectionListAndCreate) {
  // The sections come back as a plain list, without the dishes and categories that menu_load adds.
  const auto list = call("menu_sections");
  ASSERT_TRUE(list.contains("answer"));
  EXPECT_EQ(list["answer"].size(), 6u);
  // The list request must go, because only_request() below is about the creation alone.
  platform_.clear_journal();
  // The no-break space at the end is trimmed too, both in the request and in the name that comes
  // back.
  const auto created = call("menu_section_create", {{"name", "  Nonushta\u00a0"}});
  ASSERT_TRUE(created.contains("answer")) << created.dump();
  EXPECT_EQ(created["answer"]["name"], "Nonushta");
  EXPECT_EQ(created["answer"]["foodCount"], 0);
  EXPECT_EQ(only_request().body, R"({"name":"Nonushta"})");
  // Sixty letters are the limit and still pass; this call comes after the body was examined, as it
  // adds a second request to the journal.
  EXPECT_EQ(call("menu_section_create", {{"name", std::string(60, 'a')}})["answer"]["name"], std::string(60, 'a'));
  EXPECT_EQ(call("menu_section_create", {{"name", " \t "}}), invalid("Bo'lim nomi kiritilishi shart."));
  // Built by a loop because std::string repeats single bytes only and this letter takes two: 61
  // letters, one past the limit.
  std::string sixty_one;
  for (int i = 0; i < 61; ++i) sixty_one += "\u0448";
  EXPECT_EQ(call("menu_section_create", {{"name", sixty_one}}), invalid("Bo'lim nomi 60 belgidan oshmasin."));
}

// A null name counts as not given, so only isActive is sent. The command answers null even when it
// succeeds; a caller that needs the new state has to load the sections again.
TEST_F(MenuDesk, SectionUpdateSendsOnlyWhatIsGivenAndAnswersNull) {
  EXPECT_EQ(call("menu_section_update", {{"sectionId", "sec_shirin"}, {"name", nullptr}, {"isActive", true}}),
            (Out{{"answer", nullptr}}));
  EXPECT_EQ(only_request().body, R"({"isActive":true})");
  EXPECT_EQ(only_request().method + " " + only_request().target, "PATCH " + kR + "/categories/sec_shirin");
  platform_.clear_journal();
  EXPECT_EQ(call("menu_section_update", {{"sectionId", "sec_shirin"}, {"name", " Desertlar "}}),
            (Out{{"answer", nullptr}}));
  EXPECT_EQ(only_request().body, R"({"name":"Desertlar"})");
  platform_.clear_journal();
  // No change is an error only when the id is good: in the next call the bad id wins over the
  // missing change, the reverse of menu_update. It also wins over a name of 61 letters.
  EXPECT_EQ(call("menu_section_update", {{"sectionId", "sec_shirin"}}), invalid("O'zgarish yo'q."));
  EXPECT_EQ(call("menu_section_update", {{"sectionId", "bad id"}}), invalid("Noto'g'ri identifikator."));
  EXPECT_EQ(call("menu_section_update", {{"sectionId", "bad id"}, {"name", std::string(61, 'a')}}),
            invalid("Noto'g'ri identifikator."));
  // A blank name is not treated as missing: it fails the call even though isActive alone would
  // have been a valid change.
  EXPECT_EQ(call("menu_section_update", {{"sectionId", "sec_shirin"}, {"name", ""}, {"isActive", false}}),
            invalid("Bo'lim nomi kiritilishi shart."));
  // Identifiers may have at most 64 characters; this one has 65.
  EXPECT_EQ(call("menu_section_update", {{"sectionId", std::string(65, 's')}, {"isActive", false}}),
            invalid("Noto'g'ri identifikator."));
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(MenuDesk, SectionDeleteAnswered204IsDone) {
  EXPECT_EQ(call("menu_section_delete", {{"sectionId", "sec_shirin"}}), (Out{{"answer", nullptr}}));
  EXPECT_THAT(sent(), ElementsAre("DELETE " + kR + "/categories/sec_shirin"));
  // Deleting a section does not delete its dishes; the double keeps them and sets their section to
  // null.
  EXPECT_EQ(menu().food("dsh_chakchak")->at("categoryId"), nullptr);
  // As with dishes, an empty body is accepted only with 204. The command has nothing to report
  // either way, but an empty 200 is still an answer that does not read.
  platform_.script("DELETE", kR + "/categories/sec_gazak", Fault::raw(200, "", "application/json"));
  EXPECT_EQ(call("menu_section_delete", {{"sectionId", "sec_gazak"}}), malformed());
}

// The list's order is the message: the first id becomes the first section, which the double's
// state confirms below.
TEST_F(MenuDesk, SectionOrderSendsTheIdsUnchanged) {
  const std::vector<std::string> ids = {"sec_ichimlik", "sec_lavash", "sec_milliy",
                                        "sec_shorva",   "sec_gazak",  "sec_shirin"};
  EXPECT_EQ(call("menu_sections_order", {{"ids", ids}}), (Out{{"answer", nullptr}}));
  EXPECT_EQ(only_request().method + " " + only_request().target, "PUT " + kR + "/categories/order");
  EXPECT_EQ(body_of(only_request()), (nlohmann::json{{"ids", ids}}));
  EXPECT_EQ(menu().sections()[0]["id"], "sec_ichimlik");
  platform_.clear_journal();
  // The answer is scripted so that this part tests only what is sent, not how the double treats an
  // empty list. The body {"ok":true} reads as JSON and its content is dropped, so the reply is
  // null again.
  platform_.script("PUT", kR + "/categories/order", Fault::respond(200, {{"ok", true}}));
  // Unlike menu_set_availability, this command sets no lower limit, and an empty list is sent as
  // it is.
  EXPECT_EQ(call("menu_sections_order", {{"ids", nlohmann::json::array()}}), (Out{{"answer", nullptr}}));
  EXPECT_EQ(only_request().body, R"({"ids":[]})");
  platform_.clear_journal();
  // One bad id in the middle stops the call; the good ones around it are not sent as a shorter
  // order.
  EXPECT_EQ(call("menu_sections_order", {{"ids", {"sec_lavash", "bad id", "sec_milliy"}}}),
            invalid("Noto'g'ri identifikator."));
  EXPECT_THAT(sent(), IsEmpty());
}

}  // namespace
}  // namespace tavrena::testing
