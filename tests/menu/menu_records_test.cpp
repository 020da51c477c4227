// Dish, section and category records: what reaches the interface from the platform's answer,
// and which answers are unreadable as a whole.
#include <gtest/gtest.h>

#include <string>

#include "base/strict_json.hpp"
#include "menu/records.hpp"

namespace tavrena::menu {
namespace {

// The text stops before its closing brace, so it does not parse on its own: dish() appends further
// keys and then closes the object. A key that is already here and is named again in `extra`
// becomes a duplicate, which is how the "price twice" case is built.
const std::string kDish =
    R"({"id":"f1","name":"Osh","price":45000,"isActive":true,"isAvailable":true,"approvalStatus":"APPROVED")";

// The answer of the menu request with one dish made of kDish and `extra` (",…" or "").
std::string dish(const std::string& extra) { return kDish + extra + "}"; }

// An empty result has two possible causes: the text is not strict JSON, or it parses and
// read_menu_food refuses it. A test that expects a refusal cannot tell them apart, so keep its
// JSON well formed when the record reader is what it is meant to check.
std::optional<MenuFood> read_dish(const std::string& text) {
  auto doc = strict_json::parse(text);
  if (!doc) return std::nullopt;
  return read_menu_food(*doc);
}

// Folding a parse failure into the empty result lets UnreadableAnswers mix broken text, such as
// `{"foods":[]} x`, with well-formed JSON of the wrong shape.
std::optional<MenuLoad> read_menu(const std::string& text) {
  auto doc = strict_json::parse(text);
  if (!doc) return std::nullopt;
  return read_menu_response(*doc);
}

TEST(DishRecord, AnAnswerWithOnlyTheRequiredFieldsIsCompletedWithNullsAndAnEmptyDescription) {
  auto food = read_dish(dish(""));
  // ASSERT rather than EXPECT, because the next statement dereferences the optional and the test
  // has to stop here when it is empty.
  ASSERT_TRUE(food);
  // The comparison is on the exact text, so key order and explicit nulls are part of the contract,
  // and a field added to the record changes this string. Description is the exception among the
  // missing fields: it becomes "" and not null.
  EXPECT_EQ(strict_json::write(to_json(*food)),
            R"({"id":"f1","categoryId":null,"foodCategoryId":null,"foodCategoryName":null,"name":"Osh",)"
            R"("description":"","image":null,"price":45000,"preparationTimeMinutes":null,"isActive":true,)"
            R"("isAvailable":true,"approvalStatus":"APPROVED","rejectionReason":null,"approvedAt":null,)"
            R"("revision":null,"createdAt":null,"updatedAt":null})");
}

// The input lists the keys in exactly the reverse of the expected order, in the dish and in its
// revision. The test therefore passes only if the order of the output comes from the record and
// not from the platform's text.
TEST(DishRecord, EveryFieldPassesThroughUnderItsOwnNameInTableOrder) {
  const std::string full =
      R"({"updatedAt":"u","createdAt":"c","revision":{"rejectionReason":"r","reviewedAt":"rv","submittedAt":"s",)"
      R"("foodCategoryId":"gc2","price":50000,"image":"/api/media/m2","description":"d2","name":"n2",)"
      R"("status":"PENDING","id":"rev1","extra":[1,{"x":2}]},"approvedAt":"a","rejectionReason":null,)"
      R"("approvalStatus":"SOMETHING_NEW","isAvailable":false,"isActive":true,"preparationTimeMinutes":0,)"
      R"("price":-5,"image":"/api/media/m1","description":"Guruch","name":"Osh","foodCategoryName":"Milliy",)"
      R"("foodCategoryId":"gc1","categoryId":"s1","id":"f1","unknown":{"deep":{"a":1}}})";
  auto food = read_dish(full);
  ASSERT_TRUE(food);
  // Price -5, zero minutes and an unfamiliar approval status all come through unchanged: reading
  // checks the type of a value, not its range or meaning. The keys "unknown" and "extra" are
  // dropped at their own levels without making the answer unreadable.
  EXPECT_EQ(strict_json::write(to_json(*food)),
            R"({"id":"f1","categoryId":"s1","foodCategoryId":"gc1","foodCategoryName":"Milliy","name":"Osh",)"
            R"("description":"Guruch","image":"/api/media/m1","price":-5,"preparationTimeMinutes":0,)"
            R"("isActive":true,"isAvailable":false,"approvalStatus":"SOMETHING_NEW","rejectionReason":null,)"
            R"("approvedAt":"a","revision":{"id":"rev1","status":"PENDING","name":"n2","description":"d2",)"
            R"("image":"/api/media/m2","price":50000,"foodCategoryId":"gc2","submittedAt":"s","reviewedAt":"rv",)"
            R"("rejectionReason":"r"},"createdAt":"c","updatedAt":"u"})");
}

// A description missing from a revision becomes null, while one missing from the dish itself
// becomes an empty string. Id and status are given here, and a revision without a status is
// refused in the cases below.
TEST(DishRecord, ARevisionWithFewFieldsIsCompletedWithNulls) {
  auto food = read_dish(dish(R"(,"revision":{"id":"r","status":"PENDING","price":1})"));
  ASSERT_TRUE(food);
  ASSERT_TRUE(food->revision);
  EXPECT_EQ(strict_json::write(to_json(*food->revision)),
            R"({"id":"r","status":"PENDING","name":null,"description":null,"image":null,"price":1,)"
            R"("foodCategoryId":null,"submittedAt":null,"reviewedAt":null,"rejectionReason":null})");
}

// One case of the parameterised test. The struct has no printer, so gtest would show it as raw
// bytes; the test streams `text` itself to make a failure readable.
struct Unreadable {
  const char* why;
  std::string text;
};

class UnreadableDish : public ::testing::TestWithParam<Unreadable> {};

// Each case is read alone and then as the second element after a valid dish. A reader that skipped
// bad elements, or looked only at the first, would satisfy the first check and fail the second.
TEST_P(UnreadableDish, MakesTheWholeAnswerUnreadable) {
  EXPECT_FALSE(read_dish(GetParam().text)) << GetParam().text;
  // Inside a menu answer, one bad dish spoils the whole list.
  EXPECT_FALSE(read_menu(R"({"foods":[)" + dish("") + "," + GetParam().text + "]}"));
}

// Cases that add a key use dish(); those that change or omit a required field are written out in
// full, since repeating the key would be refused as a duplicate and prove nothing about its value.
// The written form of a number counts: 1e3 and 20.0 are refused although they equal whole numbers.
// 9223372036854775808 is 2^63, one more than the largest signed 64-bit value.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableDish,
    ::testing::Values(
        Unreadable{"null description", dish(R"(,"description":null)")},
        Unreadable{"price with a fraction",
                   R"({"id":"f1","name":"Osh","price":12.5,"isActive":true,"isAvailable":true,"approvalStatus":"A"})"},
        Unreadable{"price as text",
                   R"({"id":"f1","name":"Osh","price":"1","isActive":true,"isAvailable":true,"approvalStatus":"A"})"},
        Unreadable{"price with an exponent",
                   R"({"id":"f1","name":"Osh","price":1e3,"isActive":true,"isAvailable":true,"approvalStatus":"A"})"},
        Unreadable{
            "price past 64 bits",
            R"({"id":"f1","name":"Osh","price":9223372036854775808,"isActive":true,"isAvailable":true,"approvalStatus":"A"})"},
        Unreadable{"null isActive",
                   R"({"id":"f1","name":"Osh","price":1,"isActive":null,"isAvailable":true,"approvalStatus":"A"})"},
        Unreadable{"no isAvailable", R"({"id":"f1","name":"Osh","price":1,"isActive":true,"approvalStatus":"A"})"},
        Unreadable{"no approvalStatus", R"({"id":"f1","name":"Osh","price":1,"isActive":true,"isAvailable":true})"},
        Unreadable{"no id", R"({"name":"Osh","price":1,"isActive":true,"isAvailable":true,"approvalStatus":"A"})"},
        Unreadable{"price twice", dish(R"(,"price":45000)")},
        Unreadable{"revision without status", dish(R"(,"revision":{"id":"r"})")},
        Unreadable{"revision price as text", dish(R"(,"revision":{"id":"r","status":"P","price":"5"})")},
        Unreadable{"minutes with a fraction", dish(R"(,"preparationTimeMinutes":20.0)")},
        Unreadable{"a flag as a number",
                   R"({"id":"f1","name":"Osh","price":1,"isActive":1,"isAvailable":true,"approvalStatus":"A"})"},
        Unreadable{"an array in place of the dish", R"(["f1","Osh"])"}));

TEST(MenuAnswer, FoodsAloneGiveEmptySectionsAndCategories) {
  auto menu = read_menu(R"({"foods":[]})");
  ASSERT_TRUE(menu);
  // The lists are renamed on the way: the platform's `categories` are written as `sections`, and
  // its `foodCategories` as `globalCategories`.
  EXPECT_EQ(strict_json::write(to_json(*menu)), R"({"foods":[],"sections":[],"globalCategories":[]})");
}

TEST(MenuAnswer, SectionsAndCategoriesTakeTheirDefaultsAndKeepThePlatformsOrder) {
  auto menu = read_menu(
      R"({"foodCategories":[{"id":"g1","name":"Milliy"},{"id":"g2","name":"Ichimlik","icon":"cup","sortOrder":-1,"isActive":false}],)"
      R"("categories":[{"id":"s2","name":"Sho'rvalar","sortOrder":9},{"id":"s1","name":"Osh","foodCount":3,"isActive":false}],)"
      R"("foods":[]})");
  ASSERT_TRUE(menu);
  // Sorting by sortOrder would swap both lists: 9 stands before the default 0 among the sections,
  // and 0 before -1 among the categories. The expected text keeps them as received. A missing
  // isActive counts as true and a missing foodCount as null.
  EXPECT_EQ(strict_json::write(to_json(*menu)),
            R"({"foods":[],"sections":[{"id":"s2","name":"Sho'rvalar","sortOrder":9,"isActive":true,"foodCount":null},)"
            R"({"id":"s1","name":"Osh","sortOrder":0,"isActive":false,"foodCount":3}],)"
            R"("globalCategories":[{"id":"g1","name":"Milliy","icon":null,"sortOrder":0,"isActive":true},)"
            R"({"id":"g2","name":"Ichimlik","icon":"cup","sortOrder":-1,"isActive":false}]})");
}

// Absent and null are different things here. Without `categories` the answer is read with an empty
// list, but `"categories":null` makes all of it unreadable, and the same holds for sortOrder and
// isActive inside a section. `foods` has no default and must be present.
TEST(MenuAnswer, UnreadableAnswers) {
  for (const char* text : {
           R"({"categories":[],"foodCategories":[]})",  // no foods
           R"({"foods":null})",                         // null in place of a list
           R"({"foods":[],"categories":null})",         // the same for sections
           R"({"foods":[],"foodCategories":null})",
           R"({"foods":{}})",                             // an object in place of a list
           R"({"foods":[],"categories":[{"id":"s1"}]})",  // a section without a name
           R"({"foods":[],"categories":[{"id":"s1","name":"A","sortOrder":null}]})",
           R"({"foods":[],"categories":[{"id":"s1","name":"A","isActive":null}]})",
           R"({"foods":[],"foodCategories":[{"id":"g","name":"A","isActive":null}]})",
           R"({"foods":[],"foods":[]})",  // a key twice
           R"({"foods":[]} x)",           // text after the value
           R"([])",
       }) {
    EXPECT_FALSE(read_menu(text)) << text;
  }
}

// The parsed documents are dereferenced directly, so each literal in this test has to be valid
// strict JSON, including those whose record is meant to be refused.
TEST(Wrappers, OneDishManyDishesAndTheSectionForms) {
  auto one = strict_json::parse(R"({"food":)" + dish("") + R"(,"other":1})");
  EXPECT_TRUE(read_food_response(*one));
  EXPECT_FALSE(read_food_response(*strict_json::parse(R"({"food":null})")));
  // A dish inside an array is refused, unlike a created section, which is accepted in that form
  // further down.
  EXPECT_FALSE(read_food_response(*strict_json::parse("[" + dish("") + "]")));

  auto many = read_foods_response(*strict_json::parse(R"({"foods":[)" + dish("") + "," + dish("") + "]}"));
  ASSERT_TRUE(many);
  // Both elements carry the id f1 and both are kept: the reader does not merge dishes by
  // identifier.
  EXPECT_EQ(many->size(), 2u);
  EXPECT_FALSE(read_foods_response(*strict_json::parse(R"({"food":[]})")));

  // A created section comes as an object or as an array holding it.
  EXPECT_TRUE(read_section_response(*strict_json::parse(R"({"category":{"id":"s","name":"A"},"x":1})")));
  EXPECT_TRUE(read_section_response(*strict_json::parse(R"([{"id":"s","name":"A"}])")));
  // The array form is for one section; a second element of whatever kind must not be silently
  // ignored.
  EXPECT_FALSE(read_section_response(*strict_json::parse(R"([{"id":"s","name":"A"},1])")));
  EXPECT_FALSE(read_section_response(*strict_json::parse(R"({"category":null})")));
  EXPECT_TRUE(read_sections_response(*strict_json::parse(R"({"categories":[]})")));
  // `sections` is the name the menu record is written with, not the one the platform answers with,
  // so it is refused here.
  EXPECT_FALSE(read_sections_response(*strict_json::parse(R"({"sections":[]})")));
}

TEST(DeleteResultRecord, ObjectOrArrayOfAtMostTwo) {
  struct Case {
    const char* text;
    std::optional<std::string> written;  // none: unreadable
  };
  // In the array form the position decides: first the mode, then the message. A missing element
  // and a null both end up as null, so `[]` reads like an object with neither key. A wrong type, a
  // third element or a bare string makes the result unreadable.
  const Case cases[] = {
      {R"({"mode":"ARCHIVED","message":"Arxivga o'tdi."})", R"({"mode":"ARCHIVED","message":"Arxivga o'tdi."})"},
      {R"({"message":"O'chirildi."})", R"({"mode":null,"message":"O'chirildi."})"},
      {R"({"ok":true})", R"({"mode":null,"message":null})"},
      {R"(["DELETED"])", R"({"mode":"DELETED","message":null})"},
      {R"(["DELETED",null])", R"({"mode":"DELETED","message":null})"},
      {R"([])", R"({"mode":null,"message":null})"},
      {R"(["a","b","c"])", std::nullopt},
      {R"({"mode":1})", std::nullopt},
      {R"({"mode":"a","mode":"b"})", std::nullopt},
      {R"("DELETED")", std::nullopt},
  };
  for (const auto& c : cases) {
    auto doc = strict_json::parse(c.text);
    // A text that fails to parse counts as unreadable too, so a case such as the repeated "mode"
    // need not say which step refuses it.
    auto read = doc ? read_delete_result(*doc) : std::nullopt;
    if (!c.written) {
      EXPECT_FALSE(read) << c.text;
    } else {
      // This ASSERT ends the whole test, so the later cases do not run after it fails; the EXPECT
      // checks let the loop go on.
      ASSERT_TRUE(read) << c.text;
      EXPECT_EQ(strict_json::write(to_json(*read)), *c.written) << c.text;
    }
  }
}

TEST(UploadAnswer, ImageAsObjectOrArrayWithOptionalSize) {
  auto read = [](const char* text) {
    auto doc = strict_json::parse(text);
    return doc ? read_upload_response(*doc) : std::nullopt;
  };
  auto plain = read(R"({"image":{"id":"m1","url":"/api/media/m1"}})");
  ASSERT_TRUE(plain);
  EXPECT_EQ(strict_json::write(to_json(*plain)), R"({"id":"m1","url":"/api/media/m1","width":null,"height":null})");
  // By position the array holds id, url, width and height, so 1600 is the width and 1200 the
  // height. The unknown key beside `image` is ignored.
  auto sized = read(R"({"image":["m1","/api/media/m1",1600,1200],"extra":1})");
  ASSERT_TRUE(sized);
  EXPECT_EQ(strict_json::write(to_json(*sized)), R"({"id":"m1","url":"/api/media/m1","width":1600,"height":1200})");
  EXPECT_FALSE(read(R"({"image":{"id":"m1"}})"));
  EXPECT_FALSE(read(R"({"image":{"url":"/api/media/m1"}})"));
  // The same fields without the `image` wrapper are refused, even though both required values are
  // there.
  EXPECT_FALSE(read(R"({"id":"m1","url":"/api/media/m1"})"));
  EXPECT_FALSE(read(R"({"image":{"id":"m1","url":"u","width":1.5}})"));
  // Four elements are the most the array form takes; the fifth makes it unreadable.
  EXPECT_FALSE(read(R"({"image":["m1","u",1,2,3]})"));
}

}  // namespace
}  // namespace tavrena::menu
