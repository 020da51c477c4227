// Dish photos (the image cache and the upload form) and the add-on commands through the real
// client against the platform double.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>

#include "app/command_table.hpp"
#include "menu_test_support.hpp"
#include "session_routes.hpp"

namespace tavrena::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The first three bytes are overwritten in place, so size must be at least 3: jpeg(8) is the JPEG
// signature followed by five fill bytes. The result has no real picture header, hence no width or
// height.
std::string jpeg(std::size_t size, char fill = 'j') {
  std::string b(size, fill);
  b[0] = '\xFF';
  b[1] = '\xD8';
  b[2] = '\xFF';
  return b;
}
// The escape ends before the P, so the signature is four bytes, replaces four, and keeps the
// length at size when size is 4 or more.
std::string png(std::size_t size) {
  std::string b(size, 'p');
  b.replace(0, 4, "\x89PNG");
  return b;
}
// Needs a size of at least 12 to keep its length; below 8 the second replace throws
// std::out_of_range. Bytes 4 to 7 stay 'w', since the signature does not cover them.
std::string webp(std::size_t size) {
  std::string b(size, 'w');
  b.replace(0, 4, "RIFF");
  b.replace(8, 4, "WEBP");
  return b;
}
// Reading through unsigned char makes '\xFF' the number 255. Where char is signed it would become
// -1, which the argument step refuses.
nlohmann::json byte_list(const std::string& bytes) {
  auto list = nlohmann::json::array();
  for (unsigned char c : bytes) list.push_back(c);
  return list;
}

// --- menu_image ----------------------------------------------------------------------------

class Photos : public MenuDesk {
 protected:
  void SetUp() override {
    MenuDesk::SetUp();
    // Full picture and thumb differ in both bytes and type, so an answer shows which of the two
    // was fetched.
    menu().put_media("m1", {"\x89PNG-full", "image/png", "\xFF\xD8\xFF-thumb", "image/jpeg"});
  }
  Out image(const std::string& src, bool thumb = true) { return call("menu_image", {{"src", src}, {"thumb", thumb}}); }
};

// The thumb flag decides the size, not the query in src: "?v=full" with thumb set is asked for as
// "?v=thumb", and without the flag the query is left off.
TEST_F(Photos, ThumbAndFullAreTwoEntriesAndACachedPathSendsNothing) {
  const auto thumb = image("/api/media/m1?v=full");
  // The base64 decodes to FF D8 FF and then "-thumb", the stored thumb's bytes.
  EXPECT_EQ(thumb["answer"], "data:image/jpeg;base64,/9j/LXRodW1i");
  const auto full = image("/api/media/m1", false);
  EXPECT_EQ(full["answer"], "data:image/png;base64,iVBORy1mdWxs");
  EXPECT_THAT(sent(), ElementsAre("GET /api/media/m1?v=thumb", "GET /api/media/m1"));
  EXPECT_EQ(platform_.journal()[0].header("Accept"), "image/webp,image/jpeg,image/png");
  platform_.clear_journal();
  // This src has no query, while the first had "?v=full", yet it finds the same entry: the query
  // takes no part in what counts as the same photo.
  EXPECT_EQ(image("/api/media/m1"), thumb);
  EXPECT_EQ(image("/api/media/m1", false), full);
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Photos, TheThreeHundredAndFirstPathEvictsTheFirst) {
  // These entries have no thumb, so the test asks for the full picture throughout.
  for (int i = 0; i < 301; ++i) menu().put_media("p" + std::to_string(i), {jpeg(8), "image/jpeg", "", ""});
  for (int i = 0; i < 301; ++i) ASSERT_TRUE(image("/api/media/p" + std::to_string(i), false).contains("answer")) << i;
  // p0 to p299 fill the cache to 300 entries, and p300 pushes out p0.
  EXPECT_EQ(app_->part<ImageCache>().size(), 300u);
  platform_.clear_journal();
  // The kept paths are read before p0, because fetching p0 again needs room in a full cache and
  // could push one of them out.
  image("/api/media/p300", false);
  image("/api/media/p1", false);
  EXPECT_THAT(sent(), IsEmpty());
  image("/api/media/p0", false);
  EXPECT_THAT(sent(), ElementsAre("GET /api/media/p0"));
}

TEST_F(Photos, ANewSignInFetchesAgain) {
  image("/api/media/m1");
  call("logout");
  EXPECT_EQ(app_->part<ImageCache>().size(), 0u);
  sign_in();
  // Signing in sends requests of its own; quiet_desk() empties the journal, so the one line
  // expected below is the photo's second fetch.
  quiet_desk();
  image("/api/media/m1");
  EXPECT_THAT(sent(), ElementsAre("GET /api/media/m1?v=thumb"));
}

TEST_F(Photos, ContentTypesAndSizes) {
  // The type is compared without regard to case and without its parameters, and the answer carries
  // the plain "image/png". The script names the path alone and still matches the thumb request
  // with its query.
  platform_.script("GET", "/api/media/a", Fault::raw(200, "\x89PNG", "Image/PNG ; charset=x"));
  EXPECT_EQ(image("/api/media/a")["answer"], "data:image/png;base64,iVBORw==");
  for (const char* type : {"image/gif", "text/html", ""}) {
    // The same path is scripted anew for each type. The error has no message and no status, unlike
    // the refusals made before sending.
    platform_.script("GET", "/api/media/b", Fault::raw(200, "GIF89a", type));
    EXPECT_EQ(image("/api/media/b"), error_of("invalid")) << type;
  }
  // The limit on a fetched photo is 1,048,576 bytes inclusive; one byte more is refused, even
  // under an accepted type.
  platform_.script("GET", "/api/media/c", Fault::raw(200, jpeg(1'048'576), "image/jpeg"));
  EXPECT_TRUE(image("/api/media/c").contains("answer"));
  platform_.script("GET", "/api/media/d", Fault::raw(200, jpeg(1'048'577), "image/jpeg"));
  EXPECT_EQ(image("/api/media/d"), error_of("invalid"));
  EXPECT_EQ(app_->part<ImageCache>().size(), 2u);  // a and c; the refusals left nothing
}

TEST_F(Photos, AnEmptyPhotoIsShownButAskedForAgainNextTime) {
  // The platform has no photo "e", so both answers must come from the script, given here for two
  // requests.
  platform_.script("GET", "/api/media/e", Fault::raw(200, "", "image/jpeg"), 2);
  EXPECT_EQ(image("/api/media/e")["answer"], "data:image/jpeg;base64,");
  EXPECT_EQ(image("/api/media/e")["answer"], "data:image/jpeg;base64,");
  // Two requests for two calls show that the empty answer was not cached.
  EXPECT_EQ(sent().size(), 2u);
}

TEST_F(Photos, ReferencesThatAreNoMediaPathSendNothing) {
  // Two different refusals: with the right prefix the rest must be one non-empty identifier
  // without a slash, and without the prefix the address itself is refused. The prefix is matched
  // by case, as "/API/MEDIA/m1" shows.
  EXPECT_EQ(image("/api/media/a/b"), invalid("Noto'g'ri identifikator."));
  EXPECT_EQ(image("/api/media/"), invalid("Noto'g'ri identifikator."));
  EXPECT_EQ(image("https://example.com/a.jpg"), invalid("Rasm manzili noto'g'ri."));
  EXPECT_EQ(image("/API/MEDIA/m1"), invalid("Rasm manzili noto'g'ri."));
  EXPECT_THAT(sent(), IsEmpty());
  // This identifier is well formed, so it does reach the platform; the check that nothing was sent
  // has to come before it.
  EXPECT_EQ(image("/api/media/unknown"), error_of("notFound", "Rasm topilmadi.", 404));
}

TEST_F(Photos, AFetchThatBeganInAnEndedSessionIsNotKept) {
  platform_.script("GET", "/api/media/m1", Fault::delayed(std::chrono::milliseconds(600)));
  // Runs on its own thread so that the test can empty the cache during the 600 ms delay. The
  // future from std::async waits in its destructor, so the captured references stay valid even if
  // the assertion below returns early.
  auto late = std::async(std::launch::async, [&] { return image("/api/media/m1"); });
  // The cache may be emptied only after the request has arrived. Emptied before the fetch began,
  // it would rightly keep the photo and the size would be 1.
  ASSERT_TRUE(platform_.wait_for_request([](const RecordedRequest& r) { return r.path == "/api/media/m1"; },
                                         std::chrono::seconds(5)));
  app_->part<ImageCache>().clear();  // what a sign-out or a new sign-in does
  // The caller still gets the picture; it is just not stored.
  EXPECT_TRUE(late.get().contains("answer"));
  EXPECT_EQ(app_->part<ImageCache>().size(), 0u);
}

// --- menu_upload_image ---------------------------------------------------------------------

TEST_F(Photos, UploadSendsTheTwoPartsAsOneForm) {
  // Two different kinds, so that the form has to name each part by its own bytes; the command is
  // given no file name or type.
  const std::string image_bytes = png(100);
  const std::string thumb_bytes = webp(40);
  const auto reply = call("menu_upload_image", {{"image", byte_list(image_bytes)}, {"thumb", byte_list(thumb_bytes)}});
  ASSERT_TRUE(reply.contains("answer")) << reply.dump();
  EXPECT_THAT(reply["answer"]["url"].get<std::string>(), StartsWith("/api/media/med_"));
  EXPECT_EQ(reply["answer"]["width"], nullptr);  // the fake picture has no real header
  const auto request = only_request();
  EXPECT_EQ(request.method + " " + request.target, "POST " + kR + "/media");
  EXPECT_EQ(request.header("Accept"), "application/json");
  const auto type = request.header("Content-Type").value_or("");
  ASSERT_THAT(type, StartsWith("multipart/form-data; boundary=----TavrenaDesktop"));
  // Taking everything after the first '=' works because the boundary is the last thing in the
  // header.
  const std::string boundary = type.substr(type.find('=') + 1);
  EXPECT_EQ(boundary.substr(boundary.size() - 2), "00");
  // Compared byte for byte: each part opens with "--" and the boundary, a blank line separates its
  // headers from its bytes, and the closing boundary has a further "--". The extension and type
  // follow the signature, giving image.png and thumb.webp.
  EXPECT_EQ(request.body, "--" + boundary +
                              "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"image.png\"\r\n"
                              "Content-Type: image/png\r\n\r\n" +
                              image_bytes + "\r\n--" + boundary +
                              "\r\nContent-Disposition: form-data; name=\"thumb\"; filename=\"thumb.webp\"\r\n"
                              "Content-Type: image/webp\r\n\r\n" +
                              thumb_bytes + "\r\n--" + boundary + "--\r\n");
  // The platform keeps what was sent.
  const auto id = reply["answer"]["id"].get<std::string>();
  EXPECT_EQ(menu().media(id)->bytes, image_bytes);
  EXPECT_EQ(menu().media(id)->thumb_bytes, thumb_bytes);
}

TEST_F(Photos, UploadKindAndSizeChecks) {
  auto upload = [&](const std::string& image_bytes, const std::string& thumb_bytes) {
    return call("menu_upload_image", {{"image", byte_list(image_bytes)}, {"thumb", byte_list(thumb_bytes)}});
  };
  // Both parts are exactly at their limits, 716,800 bytes for the image and 204,800 for the thumb,
  // and are accepted. The journal is emptied afterwards so that the final check covers just the
  // refusals.
  EXPECT_TRUE(upload(jpeg(716'800), jpeg(204'800)).contains("answer"));
  platform_.clear_journal();
  // At 800,006 bytes this is too large as well, but the answer is about the kind: kind is checked
  // before size.
  EXPECT_EQ(upload(std::string("GIF89a") + std::string(800'000, 'g'), jpeg(10)),
            invalid("Faqat JPG, PNG yoki WebP rasm yuklash mumkin."));
  // Eleven bytes, one short of the twelve a WebP signature needs, so a truncated signature does
  // not count as a match.
  EXPECT_EQ(upload(jpeg(10), "RIFF1234WEB"), invalid("Faqat JPG, PNG yoki WebP rasm yuklash mumkin."));
  EXPECT_EQ(upload(jpeg(716'801), jpeg(10)), invalid("Rasm juda katta."));
  EXPECT_EQ(upload(jpeg(10), jpeg(204'801)), invalid("Rasm juda katta."));
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Photos, ARealPhotoComesBackWithItsSize) {
  const auto photo = demo::dish_photos_folder() / "med_osh.jpg";
  std::ifstream in(photo, std::ios::binary);
  // The photo is a generated file that may be absent, in which case the test is skipped and does
  // not fail.
  if (!in) GTEST_SKIP() << "no generated photo at " << photo;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The same bytes serve as the thumb, so the file must also fit the thumb's limit of 204,800
  // bytes.
  const auto reply = call("menu_upload_image", {{"image", byte_list(bytes)}, {"thumb", byte_list(bytes)}});
  ASSERT_TRUE(reply.contains("answer")) << reply.dump();
  EXPECT_EQ(reply["answer"]["width"], 640);
  EXPECT_EQ(reply["answer"]["height"], 480);
}

TEST_F(Photos, ABoundaryThatOccursInsideAPhotoIsReplaced) {
  // Any boundary the clock can give begins with this; a part holding it forces another.
  std::string image_bytes = jpeg(64);
  image_bytes += "----TavrenaDesktop";
  const auto reply = call("menu_upload_image", {{"image", byte_list(image_bytes)}, {"thumb", byte_list(jpeg(8))}});
  ASSERT_TRUE(reply.contains("answer"));
  const auto type = only_request().header("Content-Type").value_or("");
  const std::string boundary = type.substr(type.find('=') + 1);
  // A boundary found inside a part would end that part early for whoever reads the form.
  EXPECT_EQ(image_bytes.find(boundary), std::string::npos);
  // The photo arrives whole, with the marker still in it: the boundary gives way, not the picture.
  EXPECT_EQ(menu().media(reply["answer"]["id"].get<std::string>())->bytes, image_bytes);
}

// --- add-ons -------------------------------------------------------------------------------

const std::string kModifiers = kR + "/menu/dsh_osh/modifiers";

TEST_F(MenuDesk, AddOnsLoadAnswersTheEditorAndRevalidatesWithItsETag) {
  const auto first = call("addons_load", {{"foodId", "dsh_osh"}});
  ASSERT_TRUE(first.contains("answer")) << first.dump();
  const auto& e = first["answer"];
  EXPECT_EQ(e["version"], 4);
  EXPECT_EQ(e["proposal"]["status"], "DRAFT");
  EXPECT_EQ(e["published"][0]["options"][0]["isAvailable"], true);
  // Availability belongs to the published options; those in the proposal do not carry it.
  EXPECT_FALSE(e["proposal"]["config"]["groups"][1]["options"][3].contains("isAvailable"));
  // The second load gives the same answer, though its request was conditional, as the journal
  // shows below.
  EXPECT_EQ(call("addons_load", {{"foodId", "dsh_osh"}}), first);
  const auto journal = platform_.journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].method + " " + journal[0].target, "GET " + kModifiers);
  EXPECT_TRUE(journal[1].header("If-None-Match"));
}

TEST_F(MenuDesk, AddOnsSaveSendsTheNormalisedConfigurationWithSortedMembers) {
  // Input chosen to need normalising: spaces around a title, a no-break space beside a plain one,
  // a required group with a minimum of 0, an isAvailable member, an outside image address, and a
  // new option without an id.
  const nlohmann::json config = {
      {"groups",
       {{{"title", "  Porsiya "},
         {"isRequired", true},
         {"minSelections", 0},
         {"id", "grp_osh_porsiya"},
         {"options",
          {{{"title", "Oddiy"},
            {"priceDelta", 0},
            {"isDefault", true},
            {"isAvailable", false},
            {"id", "opt_osh_oddiy"}},
           {{"title", "Katta\u00a0 porsiya"}, {"priceDelta", 15000}, {"image", "https://x/y.png"}}}}}}}};
  const auto reply =
      call("addons_save", {{"foodId", "dsh_osh"}, {"config", config}, {"baseVersion", 4}, {"submit", true}});
  ASSERT_TRUE(reply.contains("answer")) << reply.dump();
  EXPECT_EQ(reply["answer"]["proposal"]["status"], "PENDING_REVIEW");
  EXPECT_EQ(reply["answer"]["proposal"]["submittedByName"], "Dilnoza Karimova");
  const auto request = only_request();
  EXPECT_EQ(request.method + " " + request.target, "PUT " + kModifiers);
  // The minimum rises from 0 to 1 because the group is required, the selection becomes SINGLE with
  // a maximum of 1, isAvailable is dropped, and the outside image becomes null. Absent members are
  // written as null, or false for isDefault, and the names are sorted at each level.
  EXPECT_EQ(request.body,
            R"({"baseVersion":4,"config":{"groups":[{"description":null,"descriptionRu":null,"descriptionUzCyrl":null,)"
            R"("id":"grp_osh_porsiya","isRequired":true,"maxSelections":1,"minSelections":1,"options":[)"
            R"({"description":null,"descriptionRu":null,"descriptionUzCyrl":null,"id":"opt_osh_oddiy","image":null,)"
            R"("isDefault":true,"priceDelta":0,"title":"Oddiy","titleRu":null,"titleUzCyrl":null},)"
            R"({"description":null,"descriptionRu":null,"descriptionUzCyrl":null,"id":null,"image":null,)"
            R"("isDefault":false,"priceDelta":15000,"title":"Katta porsiya","titleRu":null,"titleUzCyrl":null}],)"
            R"("selectionMode":"SINGLE","title":"Porsiya","titleRu":null,"titleUzCyrl":null}]},"submit":true})");
}

TEST_F(MenuDesk, ABrokenConfigurationSendsNothingEvenWithABadDish) {
  const nlohmann::json config = {
      {"groups", {{{"title", "Sous"}, {"isRequired", false}, {"options", nlohmann::json::array()}}}}};
  // With submit set, the empty group is reported before the bad dish id. The same call without
  // submit lets the empty group pass, so the id is what it reports.
  EXPECT_EQ(call("addons_save", {{"foodId", "bad/id"}, {"config", config}, {"baseVersion", 1}, {"submit", true}}),
            invalid("\"Sous\" guruhiga kamida bitta variant qo'shing."));
  EXPECT_EQ(call("addons_save", {{"foodId", "bad/id"}, {"config", config}, {"baseVersion", 1}, {"submit", false}}),
            invalid("Noto'g'ri identifikator."));
  // A group without isRequired and options fails already at the argument step, which answers
  // "refusal" and not "error".
  EXPECT_EQ(
      call(
          "addons_save",
          {{"foodId", "dsh_osh"}, {"config", {{"groups", {{{"title", "x"}}}}}}, {"baseVersion", 1}, {"submit", false}}),
      (Out{{"refusal", "command addons_save: argument \"config\" must be AddOnConfig"}}));
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(MenuDesk, AStaleBaseVersionIsThePlatformsRefusal) {
  // The dish stands at version 4, as the load test shows, so 3 is stale. The desk does not judge
  // this itself: it sends the save and passes on the platform's message and the status 409.
  EXPECT_EQ(call("addons_save", {{"foodId", "dsh_osh"},
                                 {"config", {{"groups", nlohmann::json::array()}}},
                                 {"baseVersion", 3},
                                 {"submit", false}}),
            error_of("invalid", "Qo'shimchalar boshqa joyda o'zgartirilgan. Qayta oching.", 409));
}

TEST_F(MenuDesk, WithdrawAnswersTheEditorWithTheProposalWithdrawn) {
  const auto reply = call("addons_withdraw", {{"foodId", "dsh_lavash_mol"}});
  ASSERT_TRUE(reply.contains("answer")) << reply.dump();
  EXPECT_EQ(reply["answer"]["proposal"]["status"], "WITHDRAWN");
  EXPECT_EQ(only_request().method + " " + only_request().target, "DELETE " + kR + "/menu/dsh_lavash_mol/modifiers");
  EXPECT_EQ(only_request().body, "");
  EXPECT_EQ(call("addons_withdraw", {{"foodId", std::string(65, 'f')}}), invalid("Noto'g'ri identifikator."));
  EXPECT_EQ(call("addons_withdraw", {{"foodId", "a/b"}}), invalid("Noto'g'ri identifikator."));
  // Still just the first withdrawal: the 65-character id and the one with a slash were refused
  // before sending.
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(MenuDesk, AnOptionSwitchAnswersThePlatformsState) {
  const auto reply = call("addons_set_option_availability", {{"optionId", "opt_jalapeno"}, {"isAvailable", true}});
  EXPECT_EQ(reply, (Out{{"answer", {{"id", "opt_jalapeno"}, {"isAvailable", true}}}}));
  EXPECT_EQ(only_request().body, R"({"isAvailable":true})");
  EXPECT_EQ(only_request().method + " " + only_request().target, "PATCH " + kR + "/modifier-options/opt_jalapeno");
  platform_.clear_journal();
  // The platform answers true although false is asked for, so the expected true can come only from
  // its answer, not from the argument.
  platform_.script("PATCH", kR + "/modifier-options/opt_qazi",
                   Fault::respond(200, {{"option", {{"id", "opt_qazi"}, {"isAvailable", true}}}}));
  EXPECT_EQ(call("addons_set_option_availability",
                 {{"optionId", "opt_qazi"}, {"isAvailable", false}})["answer"]["isAvailable"],
            true);
  // A 200 whose option is null has no state to report, and the answer is malformed rather than a
  // guess from the request.
  platform_.script("PATCH", kR + "/modifier-options/opt_qazi", Fault::respond(200, {{"option", nullptr}}));
  EXPECT_EQ(call("addons_set_option_availability", {{"optionId", "opt_qazi"}, {"isAvailable", false}}), malformed());
  EXPECT_EQ(call("addons_set_option_availability", {{"optionId", ""}, {"isAvailable", false}}),
            invalid("Noto'g'ri identifikator."));
  // The two scripted calls were sent; the empty id was not.
  EXPECT_EQ(sent().size(), 2u);
}

TEST_F(MenuDesk, A401EndsTheSessionAndEmptiesThePhotoCache) {
  menu().put_media("m9", {"\xFF\xD8\xFF", "image/jpeg", "", ""});
  call("menu_image", {{"src", "/api/media/m9"}, {"thumb", false}});
  EXPECT_EQ(app_->part<ImageCache>().size(), 1u);
  // The desk is not told of this. It learns it from the 401 to its next request, which ends the
  // session and empties the cache; the command after that finds no session at all.
  platform_.sessions().revoke_all();
  EXPECT_EQ(call("addons_load", {{"foodId", "dsh_osh"}})["error"]["kind"], "unauthorized");
  EXPECT_EQ(app_->part<ImageCache>().size(), 0u);
  EXPECT_EQ(call("menu_load"), error_of("noSession"));
}

// The menu's and add-ons' rows: what the argument step refuses and takes.
TEST_F(Photos, TheRowsCheckTheirArguments) {
  const auto object = nlohmann::json::object();
  const auto list = nlohmann::json::array();
  // An inner {} becomes null here, not an object, and that is why the first row fails: a negative
  // baseVersion passes further down. 9223372036854775808 is 2^63, one above the largest signed
  // 64-bit integer.
  const std::vector<std::pair<std::string, nlohmann::json>> refused = {
      {"addons_save", {{"foodId", "f"}, {"config", {}}, {"baseVersion", -1}, {"submit", true}}},
      {"addons_save", {{"foodId", "f"}, {"config", object}, {"baseVersion", 1.5}, {"submit", true}}},
      {"addons_save", {{"foodId", "f"}, {"config", "x"}, {"baseVersion", 1}, {"submit", true}}},
      {"addons_save", {{"foodId", "f"}, {"config", object}, {"baseVersion", 9223372036854775808ull}, {"submit", true}}},
      {"menu_set_availability", {{"foodIds", {"a", 1}}, {"isAvailable", true}}},
      {"menu_set_availability", {{"foodIds", "a"}, {"isAvailable", true}}},
      {"menu_upload_image", {{"image", {0, 256}}, {"thumb", list}}},
      {"menu_upload_image", {{"image", {-1}}, {"thumb", list}}},
      {"menu_upload_image", {{"image", {1.5}}, {"thumb", list}}},
      {"menu_create", {{"input", list}}},
  };
  // check() returns the refusal, so a value means refused and an empty optional means accepted.
  for (const auto& [name, args] : refused) EXPECT_TRUE(app_->check(name, args)) << name << ' ' << args.dump();
  // The argument step looks at shape alone: 0 and 255 are the ends of the byte range, and an empty
  // thumb passes here.
  const std::vector<std::pair<std::string, nlohmann::json>> accepted = {
      {"addons_save", {{"foodId", "f"}, {"config", object}, {"baseVersion", 0}, {"submit", false}}},
      {"addons_save", {{"foodId", "f"}, {"config", list}, {"baseVersion", -3}, {"submit", false}}},
      {"menu_upload_image", {{"image", {0, 255}}, {"thumb", list}}},
  };
  for (const auto& [name, args] : accepted) {
    EXPECT_EQ(app_->check(name, args), std::nullopt) << name << ' ' << args.dump();
  }
  const auto* save = commands::find_command("addons_save");
  ASSERT_NE(save, nullptr);
  // Pins the position as well as the type: baseVersion comes third, after foodId and config.
  EXPECT_EQ(save->args[2].key, "baseVersion");
  EXPECT_EQ(save->args[2].type, commands::ArgType::Whole);
}

}  // namespace
}  // namespace tavrena::testing
