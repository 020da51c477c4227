// The menu's pure rules: field checks and their messages, paths, image references, picture
// kinds, data URLs, the upload form, the editor's records and bodies, and the image cache.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/strict_json.hpp"
#include "menu/checks.hpp"
#include "menu/dishes.hpp"
#include "menu/image_cache.hpp"
#include "menu/images.hpp"

namespace tavrena::menu {
namespace {

// Turns the outcome of a check into text, so that passing and failing cases fit one EXPECT_EQ.
// Each error that goes through here must also be of kind Invalid and carry no status. These are
// EXPECT checks because gtest's ASSERT works only in functions that return void.
std::string message_of(const std::optional<ApiError>& e) {
  if (!e) return "(passes)";
  EXPECT_EQ(e->kind, ApiErrorKind::Invalid);
  EXPECT_FALSE(e->status);
  return e->message.value_or("(no message)");
}

// The error is wrapped in an optional so that the call goes to the overload above and its checks
// on kind and status apply here too. On success the value itself is not looked at.
template <class T>
std::string message_of(const Result<T>& r) {
  return r ? std::string("(passes)") : message_of(std::optional<ApiError>(r.error()));
}

// `n` counts copies of the whole string, so with a two-byte letter 61 copies make 61 characters
// and 122 bytes.
std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(TextField, CountsCharactersOfTheTrimmedText) {
  struct Case {
    std::string text;
    std::size_t max;
    bool required;
    std::string expected;
  };
  // Trimming comes before counting and covers Unicode spaces as well as ASCII ones: 120 letters
  // with two blanks on each side still fit a limit of 120. A text of blanks alone is thus empty,
  // which is refused only when the field is required.
  const Case cases[] = {
      {"   ", 120, true, "Taom nomi kiritilishi shart."},
      {"\u00a0\u3000\t", 120, true, "Taom nomi kiritilishi shart."},
      {"", 1000, false, "(passes)"},
      {" \u2003" + repeat("a", 120) + "\n\u00a0", 120, true, "(passes)"},
      {repeat("\u0436", 120), 120, true, "(passes)"},  // 240 bytes, 120 characters
      {repeat("\u0436", 121), 120, true, "Taom nomi 120 belgidan oshmasin."},
      {repeat("\U0001F35A", 120), 120, true, "(passes)"},  // four bytes each
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(check_text_field(c.text, c.max, c.required, "Taom nomi")), c.expected) << c.text;
  }
  // An optional field may be empty but is still held to its limit, and the label passed in begins
  // the message.
  EXPECT_EQ(message_of(check_text_field(repeat("x", 1001), 1000, false, "Tavsif")), "Tavsif 1000 belgidan oshmasin.");
  EXPECT_EQ(message_of(check_text_field(repeat("ё", 61), 60, true, "Bo'lim nomi")),
            "Bo'lim nomi 60 belgidan oshmasin.");
}

TEST(PriceAndTime, BothEndsAreIncluded) {
  EXPECT_EQ(message_of(check_price(1)), "(passes)");
  EXPECT_EQ(message_of(check_price(100'000'000)), "(passes)");
  // 0 and 100'000'001 lie one step outside the two accepted ends.
  for (std::int64_t bad : {0LL, -5LL, 100'000'001LL}) {
    EXPECT_EQ(message_of(check_price(bad)), "Narx 1 dan 100 000 000 so'mgacha bo'lsin.");
  }
  EXPECT_EQ(message_of(check_preparation_time(1)), "(passes)");
  EXPECT_EQ(message_of(check_preparation_time(240)), "(passes)");
  EXPECT_EQ(message_of(check_preparation_time(0)), "Tayyorlash vaqti 1\u2013240 daqiqa bo'lsin.");
  EXPECT_EQ(message_of(check_preparation_time(241)), "Tayyorlash vaqti 1\u2013240 daqiqa bo'lsin.");
}

TEST(Paths, DishAndSectionPathsCheckTheirIdentifiers) {
  EXPECT_EQ(*menu_path("r1"), "/api/admin/restaurants/r1/menu");
  EXPECT_EQ(*food_path("r1", "f_1-a"), "/api/admin/restaurants/r1/menu/f_1-a");
  EXPECT_EQ(*categories_path("r1"), "/api/admin/restaurants/r1/categories");
  // With the slash, dot and percent sign refused, an identifier stays a single path segment. An
  // empty one is refused as well, as it would leave the path ending in a slash.
  for (const char* bad : {"", "a/b", "a b", "..", "f%2e", "\u0436"}) {
    EXPECT_EQ(message_of(food_path("r1", bad)), "Noto'g'ri identifikator.") << bad;
    EXPECT_EQ(message_of(menu_path(bad)), "Noto'g'ri identifikator.") << bad;
  }
  // 64 characters is the longest identifier accepted, and 65 the first length refused.
  EXPECT_TRUE(food_path("r1", std::string(64, 'a')));
  EXPECT_FALSE(food_path("r1", std::string(65, 'a')));
}

TEST(ImageReference, MediaPathsAndTheirRefusals) {
  // A query already on the reference is cut off first, and `?v=thumb` is added only when the
  // second argument is true. That is how `?v=full` turns into the thumbnail or disappears.
  EXPECT_EQ(*media_path("/api/media/abc123", true), "/api/media/abc123?v=thumb");
  EXPECT_EQ(*media_path("/api/media/abc123", false), "/api/media/abc123");
  EXPECT_EQ(*media_path("/api/media/abc123?v=full", true), "/api/media/abc123?v=thumb");
  EXPECT_EQ(*media_path("/api/media/abc123?v=full", false), "/api/media/abc123");
  // These begin with the right prefix, so the complaint is about the identifier. In
  // `/api/media/?x` nothing is left of it once the query is cut off.
  for (const char* bad_id : {"/api/media/", "/api/media/?x", "/api/media/a/b", "/api/media/a.b", "/api/media/%41",
                             "/api/media/a#b", "/api/media/\u0436"}) {
    EXPECT_EQ(message_of(media_path(bad_id, true)), "Noto'g'ri identifikator.") << bad_id;
  }
  // Here the prefix itself does not match, which gives the other message. The comparison is
  // case-sensitive, and a leading space is not trimmed.
  for (const char* bad_ref : {"api/media/abc", "abc", "/API/MEDIA/abc", "https://x.uz/api/media/abc",
                              "data:image/png;base64,AAAA", "", " /api/media/abc"}) {
    EXPECT_EQ(message_of(check_image_ref(bad_ref)), "Rasm manzili noto'g'ri.") << bad_ref;
  }
  // What follows the question mark is not checked, and media_path drops it when it builds the
  // path.
  EXPECT_FALSE(check_image_ref("/api/media/m_1?v=thumb&x=../.."));
}

TEST(PictureKind, FromTheFirstBytesOnly) {
  using namespace std::string_literals;
  // Three bytes are enough for JPEG, while PNG needs its first four and WebP twelve: RIFF, four
  // bytes of whatever value, then WEBP. Input cut short of that must give no kind.
  EXPECT_EQ(sniff_image_type("\xFF\xD8\xFF"s), (ImageKind{"image/jpeg", "jpg"}));
  EXPECT_EQ(sniff_image_type("\x89PNG\r\n"s), (ImageKind{"image/png", "png"}));
  EXPECT_FALSE(sniff_image_type("\x89PN"s));
  EXPECT_EQ(sniff_image_type("RIFF\x01\x02\x03\x04WEBP"s), (ImageKind{"image/webp", "webp"}));
  EXPECT_FALSE(sniff_image_type("RIFF\x01\x02\x03\x04WEB"s));
  EXPECT_FALSE(sniff_image_type("GIF89a"s));
  EXPECT_FALSE(sniff_image_type(""s));
}

// One leftover byte is padded with two equals signs, two with one, and a full triple with none.
// 1,048,576 bytes are 349,525 triples and one byte over, so 349,526 groups of four characters.
TEST(DataUrl, StandardBase64WithPadding) {
  EXPECT_EQ(data_url("image/png", ""), "data:image/png;base64,");
  EXPECT_EQ(data_url("image/jpeg", "f"), "data:image/jpeg;base64,Zg==");
  EXPECT_EQ(data_url("image/jpeg", "fo"), "data:image/jpeg;base64,Zm8=");
  EXPECT_EQ(data_url("image/webp", "foo"), "data:image/webp;base64,Zm9v");
  // These bytes give the 6-bit values 63, 63, 59 and 61. The slash for 63 shows the standard
  // alphabet, where the URL variant would have an underscore.
  EXPECT_EQ(data_url("image/png", std::string("\xFF\xFE\xFD", 3)), "data:image/png;base64,//79");
  // The largest photo: 1 MiB gives 1,398,104 Base64 characters behind the prefix.
  EXPECT_EQ(data_url("image/webp", std::string(1'048'576, 'x')).size(),
            std::string("data:image/webp;base64,").size() + 1'398'104);
}

TEST(UploadForm, TwoPartsByteForByte) {
  // The content ends in a line break and two dashes, like the start of a delimiter, and must still
  // be copied unchanged.
  const std::string png = std::string("\x89PNG", 4) + "body\r\n--";
  const std::string webp = "RIFF1234WEBPdata";
  const std::string body =
      multipart_body("B", {"image", *sniff_image_type(png), png}, {"thumb", *sniff_image_type(webp), webp});
  // The file name is the field name plus the extension of the sniffed kind. The line break before
  // each delimiter belongs to the delimiter and not to the content, and the last delimiter ends in
  // two more dashes.
  EXPECT_EQ(body,
            "--B\r\nContent-Disposition: form-data; name=\"image\"; filename=\"image.png\"\r\n"
            "Content-Type: image/png\r\n\r\n" +
                png +
                "\r\n"
                "--B\r\nContent-Disposition: form-data; name=\"thumb\"; filename=\"thumb.webp\"\r\n"
                "Content-Type: image/webp\r\n\r\n" +
                webp + "\r\n--B--\r\n");
}

TEST(UploadForm, BoundaryFromTheClockInStepsOf100Nanoseconds) {
  using namespace std::chrono;
  // The clock's tick differs between platforms, hence the cast. Whether the cast or
  // upload_boundary drops the last two digits, ...456'789 ends up as ...456700.
  const system_clock::time_point at{duration_cast<system_clock::duration>(nanoseconds(1'700'000'000'123'456'789LL))};
  EXPECT_EQ(upload_boundary(at), "----TavrenaDesktop1700000000123456700");
  // A time before the epoch gives 0, so no minus sign gets into the boundary.
  EXPECT_EQ(upload_boundary(system_clock::time_point{} - seconds(5)), "----TavrenaDesktop0");
}

TEST(UploadForm, ABoundaryInsideAPartIsReplaced) {
  EXPECT_EQ(boundary_outside("----B1", "abc", "def"), "----B1");
  EXPECT_EQ(boundary_outside("----B1", "xx----B1yy", "def"), "----B1-1");
  // Both parts are searched for each candidate: the first holds `----B1`, the second holds
  // `----B1-1`, so the counter moves on to 2.
  EXPECT_EQ(boundary_outside("----B1", "----B1", "----B1-1"), "----B1-2");
}

TEST(EditorRecords, ANewDishAndItsBody) {
  auto input = read_food_input(*strict_json::parse(
      R"({"name":"  Osh \u2003","price":45000,"preparationTimeMinutes":30,"foodCategoryId":"g1","other":1})"));
  ASSERT_TRUE(input);
  // Fields that were not given are sent as null rather than left out, unlike in a change. The keys
  // of this body come in alphabetical order, not in the table order of the records.
  EXPECT_EQ(create_body(*input).dump(),
            R"({"categoryId":null,"description":"","foodCategoryId":"g1","image":null,"isActive":null,)"
            R"("isAvailable":null,"name":"Osh","preparationTimeMinutes":30,"price":45000})");
  for (const char* bad : {
           R"({"price":1,"preparationTimeMinutes":1,"foodCategoryId":"g"})",  // no name
           R"({"name":"a","description":null,"price":1,"preparationTimeMinutes":1,"foodCategoryId":"g"})",
           R"({"name":"a","price":1500.0,"preparationTimeMinutes":1,"foodCategoryId":"g"})",
           R"({"name":"a","price":1,"preparationTimeMinutes":1})",
           R"({"name":"a","price":1,"preparationTimeMinutes":1,"foodCategoryId":"g","isActive":"yes"})",
       }) {
    EXPECT_FALSE(read_food_input(*strict_json::parse(bad))) << bad;
  }
}

// For `categoryId` a missing key and a null differ: missing leaves it out of the body, null is
// sent as null. For the name, price and image a null means the same as not given.
TEST(EditorRecords, AChangeSendsOnlyWhatIsGivenAndTheSectionHasThreeStates) {
  auto body_of = [](const char* text) {
    auto patch = read_food_patch(*strict_json::parse(text));
    EXPECT_TRUE(patch) << text;
    return patch ? patch_body(*patch).dump() : std::string();
  };
  EXPECT_EQ(body_of(R"({"categoryId":null})"), R"({"categoryId":null})");
  EXPECT_EQ(body_of(R"({"isAvailable":false})"), R"({"isAvailable":false})");
  EXPECT_EQ(body_of(R"({"price":5,"name":null})"), R"({"price":5})");
  // A description of blanks alone is trimmed to "" and still sent, so it counts as given.
  EXPECT_EQ(body_of(R"({"description":"  \n ","name":" Somsa "})"), R"({"description":"","name":"Somsa"})");
  EXPECT_TRUE(read_food_patch(*strict_json::parse(R"({"name":null,"price":null,"image":null})"))->empty());
  EXPECT_FALSE(read_food_patch(*strict_json::parse(R"({"categoryId":null})"))->empty());
  EXPECT_FALSE(read_food_patch(*strict_json::parse(R"({"price":"5"})")));
  EXPECT_FALSE(read_food_patch(*strict_json::parse(R"({"categoryId":5})")));
}

TEST(ImageCacheRules, OldestOutFirstAndAHeldPathKeepsItsPlace) {
  ImageCache cache;
  for (int i = 0; i < 300; ++i) cache.insert("/p" + std::to_string(i), "u");
  cache.insert("/p0", "again");  // already held: keeps its place, takes the value
  EXPECT_EQ(cache.get("/p0"), "again");
  // The 301st path pushes out /p0, although that entry was both written and read last. Age counts
  // from the first insertion, and neither a new value nor a lookup renews it.
  cache.insert("/p300", "u");
  EXPECT_EQ(cache.size(), 300u);
  EXPECT_FALSE(cache.get("/p0"));
  EXPECT_TRUE(cache.get("/p1"));
  EXPECT_TRUE(cache.get("/p300"));
}

TEST(ImageCacheRules, AFetchThatBeganBeforeAClearIsNotKept) {
  ImageCache cache;
  // The number is taken before a fetch starts and handed back with its result. clear() changes it,
  // so an insert with the earlier number returns false and stores nothing.
  const auto before = cache.generation();
  cache.clear();
  EXPECT_FALSE(cache.insert("/p", "old session", before));
  EXPECT_FALSE(cache.get("/p"));
  EXPECT_TRUE(cache.insert("/p", "new session", cache.generation()));
  EXPECT_EQ(cache.get("/p"), "new session");
}

}  // namespace
}  // namespace tavrena::menu
