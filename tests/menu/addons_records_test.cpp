// Add-on records: defaults filled in and written as values, the left-out availability, the
// array form, and the answers that are unreadable as a whole.
#include <gtest/gtest.h>

#include <string>

#include "addons/records.hpp"
#include "base/strict_json.hpp"

namespace tavrena::addons {
namespace {

// Has only the members a dish must have, so price, image and approvalStatus show their defaults
// when it is written back.
const std::string kFood = R"({"id":"f1","name":"Lavash"})";

// `published` and `extra` are pasted in as raw JSON, so a test can pass broken values; `extra`
// must begin with its own comma.
std::string editor(const std::string& published, const std::string& extra = "") {
  return R"({"food":)" + kFood + R"(,"version":3,"published":)" + published + extra + "}";
}

// Text that does not parse and JSON that does not fit the record both give none, so the tests
// treat them as one kind of failure.
std::optional<AddOnEditor> read(const std::string& text) {
  auto doc = strict_json::parse(text);
  if (!doc) return std::nullopt;
  return read_editor(*doc);
}

// Reads and writes back, so one comparison covers both directions. The text is compared as it
// stands, which makes the order of the keys part of what is tested.
std::string written(const std::string& text) {
  auto e = read(text);
  if (!e) return "(unreadable)";
  return *strict_json::write(to_json(*e));
}

// The keys come out in the record's own order, food before version, not sorted. Each missing
// member is written with its default: price 0, mode SINGLE, choices from 0 to 1, and null for
// texts. The option's isAvailable is the exception and does not appear.
TEST(AddOnEditorRecord, DefaultsAreFilledInAndWrittenAsValues) {
  EXPECT_EQ(written(editor(R"([{"title":"Sous","isRequired":false,"options":[{"title":"Achchiq","priceDelta":0}]}])")),
            R"({"food":{"id":"f1","name":"Lavash","price":0,"image":null,"approvalStatus":null},"version":3,)"
            R"("published":[{"id":null,"title":"Sous","titleUzCyrl":null,"titleRu":null,"description":null,)"
            R"("descriptionUzCyrl":null,"descriptionRu":null,"selectionMode":"SINGLE","isRequired":false,)"
            R"("minSelections":0,"maxSelections":1,"options":[{"id":null,"title":"Achchiq","titleUzCyrl":null,)"
            R"("titleRu":null,"description":null,"descriptionUzCyrl":null,"descriptionRu":null,"priceDelta":0,)"
            R"("image":null,"isDefault":false}]}],"proposal":null,"lastApprovedAt":null,"lastApprovedByName":null})");
}

// Null and missing both read as none and leave the key out, while false must stay, since it says
// something different from not knowing. The price of -500 reads as well: refusing negative prices
// is left to the draft check, so an answer holding one can still be shown.
TEST(AddOnEditorRecord, AnOptionsAvailabilityIsLeftOutWhenNone) {
  const std::string group = R"([{"title":"G","isRequired":true,"options":[)"
                            R"({"title":"a","priceDelta":1,"isAvailable":false},)"
                            R"({"title":"b","priceDelta":2,"isAvailable":null},)"
                            R"({"title":"c","priceDelta":-500,"isAvailable":true},)"
                            R"({"title":"d","priceDelta":4}]}])";
  auto e = read(editor(group));
  ASSERT_TRUE(e);
  const auto options = to_json(*e)["published"][0]["options"];
  EXPECT_EQ(options[0]["isAvailable"], false);
  EXPECT_FALSE(options[1].contains("isAvailable"));
  EXPECT_EQ(options[2]["isAvailable"], true);
  EXPECT_EQ(options[2]["priceDelta"], -500);
  EXPECT_FALSE(options[3].contains("isAvailable"));
}

// The diff is kept as free JSON, so its inner keys come out sorted ("delete" before "update")
// while the proposal around it keeps the record's order. The unknown key "x" beside it is dropped,
// and baseVersion falls back to 0.
TEST(AddOnEditorRecord, TheProposalWithItsDiffAsItCame) {
  const std::string proposal =
      R"(,"proposal":{"id":"p1","status":"PENDING_REVIEW","config":{"groups":[]},)"
      R"("diff":{"counts":{"create":1,"update":0,"delete":2},"notes":[1,"x",null]},"x":{"y":1}})";
  auto e = read(editor("[]", proposal));
  ASSERT_TRUE(e);
  EXPECT_EQ(strict_json::write(to_json(*e)["proposal"]),
            R"({"id":"p1","status":"PENDING_REVIEW","config":{"groups":[]},)"
            R"("diff":{"counts":{"create":1,"delete":2,"update":0},"notes":[1,"x",null]},"baseVersion":0,)"
            R"("submittedAt":null,"submittedByName":null,"reviewedAt":null,"reviewedByName":null,)"
            R"("rejectionReason":null,"updatedAt":null})");
  // A diff may be any kind of JSON value, not just an object.
  for (const char* diff : {R"(,"diff":[1,2])", R"(,"diff":7)", R"(,"diff":"text")"}) {
    auto with = read(
        editor("[]", R"(,"proposal":{"id":"p","status":"DRAFT","config":{"groups":[]})" + std::string(diff) + "}"));
    ASSERT_TRUE(with) << diff;
    // Cuts off the first eight characters, which are exactly `,"diff":`, and leaves the bare value
    // to compare with.
    EXPECT_EQ(with->proposal->diff, nlohmann::json::parse(std::string(diff).substr(8))) << diff;
  }
  // A null proposal and a missing one give the same record.
  EXPECT_EQ(written(editor("[]", R"(,"proposal":null)")), written(editor("[]")));
}

// Values are taken by position, so each must stand in the record's order, with null filling a gap
// among the optional ones. Optional values at the end may be left off: the proposal stops after
// its fifth value, the base version 2.
TEST(AddOnEditorRecord, EveryRecordMayComeAsAnArrayOfItsValues) {
  // editor [food, version, published, proposal]; food [id, name]; group […12]; option […].
  const std::string text = R"([["f1","Lavash",32000],3,[[null,"Sous",null,null,null,null,null,"SINGLE",true,1,1,)"
                           R"([["o1","Achchiq",null,null,null,null,null,0,null,true]]]],)"
                           R"(["p1","DRAFT",[[]],null,2]])";
  auto e = read(text);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->food.price, 32000);
  EXPECT_EQ(e->published[0].options[0].id, "o1");
  EXPECT_TRUE(e->published[0].options[0].is_default);
  EXPECT_EQ(e->proposal->base_version, 2);
  // The editor has six values and this array has seven. Extra values in an array are an error,
  // unlike unknown keys in an object, which are dropped.
  EXPECT_FALSE(read(R"([["f1","Lavash"],3,[],null,null,null,"one too many"])"));
  EXPECT_FALSE(read(R"([["f1"],3,[]])"));  // a missing required value at the end
}

// `why` only names the row for the reader; the test uses `text`.
struct Unreadable {
  const char* why;
  std::string text;
};

class UnreadableEditor : public ::testing::TestWithParam<Unreadable> {};

// One bad value deep inside, such as an option's price, makes the whole answer unreadable; nothing
// is returned in part.
TEST_P(UnreadableEditor, FailsTheWholeAnswer) { EXPECT_EQ(written(GetParam().text), "(unreadable)"); }

// Two distinctions matter here. A member with a default may be missing but not null, as
// selectionMode and isDefault show. Whole numbers must be written as such: 1e3 and 12.0 are
// refused although their values are whole, and 9223372036854775808 is one more than a signed
// 64-bit number can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableEditor,
    ::testing::Values(
        Unreadable{"group without isRequired", editor(R"([{"title":"G","options":[]}])")},
        Unreadable{"group without options", editor(R"([{"title":"G","isRequired":true}])")},
        Unreadable{"group without title", editor(R"([{"isRequired":true,"options":[]}])")},
        Unreadable{"option without priceDelta",
                   editor(R"([{"title":"G","isRequired":true,"options":[{"title":"o"}]}])")},
        Unreadable{"priceDelta with an exponent",
                   editor(R"([{"title":"G","isRequired":true,"options":[{"title":"o","priceDelta":1e3}]}])")},
        Unreadable{"food price with a fraction",
                   R"({"food":{"id":"f","name":"n","price":12.0},"version":1,"published":[]})"},
        Unreadable{"selectionMode null",
                   editor(R"([{"title":"G","isRequired":true,"options":[],"selectionMode":null}])")},
        Unreadable{
            "isDefault null",
            editor(R"([{"title":"G","isRequired":true,"options":[{"title":"o","priceDelta":1,"isDefault":null}]}])")},
        Unreadable{"no food", R"({"version":1,"published":[]})"},
        Unreadable{"no version", R"({"food":{"id":"f","name":"n"},"published":[]})"},
        Unreadable{"version past 64 bits",
                   R"({"food":{"id":"f","name":"n"},"version":9223372036854775808,"published":[]})"},
        Unreadable{"no published", R"({"food":{"id":"f","name":"n"},"version":1})"},
        Unreadable{"proposal without status", editor("[]", R"(,"proposal":{"id":"p","config":{"groups":[]}})")},
        Unreadable{"proposal without config", editor("[]", R"(,"proposal":{"id":"p","status":"DRAFT"})")},
        Unreadable{"proposal without id", editor("[]", R"(,"proposal":{"status":"DRAFT","config":{"groups":[]}})")},
        Unreadable{"a known key twice", R"({"food":{"id":"f","name":"n","name":"m"},"version":1,"published":[]})"},
        Unreadable{"text after the value", editor("[]") + " }"}));

// The expected text comes from the same dish and version without the extras, so the unknown keys
// must leave no trace, neither inside the dish nor at the top.
TEST(UnknownKeys, AreDroppedAtAnyDepth) {
  EXPECT_EQ(written(R"({"food":{"id":"f1","name":"Lavash","z":[1]},"version":3,"published":[],"extra":{"a":{"b":2}}})"),
            written(editor("[]")));
}

// Here isAvailable is required: missing or null makes the answer unreadable, while in the editor's
// options both simply mean none. The state is the whole point of this answer, so there is no
// default for it.
TEST(OptionAnswer, TheOptionsStateAsThePlatformReportsIt) {
  auto read_answer = [](const char* text) {
    auto doc = strict_json::parse(text);
    return doc ? read_option_answer(*doc) : std::nullopt;
  };
  auto a = read_answer(R"({"option":{"id":"o1","isAvailable":true,"title":"x"},"other":1})");
  ASSERT_TRUE(a);
  EXPECT_EQ(strict_json::write(to_json(*a)), R"({"id":"o1","isAvailable":true})");
  // The array form works at both levels: the outer array holds the option, the inner one its id
  // and state.
  EXPECT_TRUE(read_answer(R"([["o1",false]])"));
  EXPECT_FALSE(read_answer(R"({"option":{"id":"o1"}})"));
  EXPECT_FALSE(read_answer(R"({"option":null})"));
  EXPECT_FALSE(read_answer(R"({"option":{"id":"o1","isAvailable":null}})"));
}

// In array form the groups are the first value, so [[]] is a configuration with no groups, while
// [] lacks them and is refused. An empty list must be given as such; null does not stand for it.
TEST(ConfigArgument, AnObjectOrAnArrayHoldingTheGroups) {
  EXPECT_TRUE(read_config(*strict_json::parse(R"({"groups":[],"other":1})")));
  EXPECT_TRUE(read_config(*strict_json::parse(R"([[]])")));
  EXPECT_FALSE(read_config(*strict_json::parse(R"([])")));
  EXPECT_FALSE(read_config(*strict_json::parse(R"({})")));
  EXPECT_FALSE(read_config(*strict_json::parse(R"({"groups":null})")));
}

}  // namespace
}  // namespace tavrena::addons
