// The add-on check: every message in its order, each shown by a small draft, and the shape a
// draft that passes is sent in.
#include <gtest/gtest.h>

#include <string>

#include "addons/check.hpp"
#include "base/strict_json.hpp"

namespace tavrena::addons {
namespace {

std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A group as JSON text, with `extra` members (",…") and its options; not required unless
// `extra` says so.
std::string group(const std::string& title, const std::string& options, const std::string& extra = "") {
  // The key is looked for as quoted text, so that isRequired is written either here or by `extra`,
  // never by both. The strict reader refuses a known key given twice, and the draft would then
  // fail before any rule is checked.
  const bool told = extra.find("\"isRequired\"") != std::string::npos;
  // The title goes through dump(), which quotes it and escapes tabs and the like, so odd titles
  // still make valid JSON. `options` and `extra` are pasted in raw and must already be JSON, with
  // commas between options and a leading comma in `extra`.
  return R"({"title":)" + nlohmann::json(title).dump() + (told ? "" : R"(,"isRequired":false)") + R"(,"options":[)" +
         options + "]" + extra + "}";
}
// An option of 1000 so'm unless `extra` gives its price.
std::string option(const std::string& title, const std::string& extra = "") {
  // An option without priceDelta cannot be read at all, so a price is put in whenever `extra` has
  // none. Cases about other rules then need not mention it.
  const bool priced = extra.find("\"priceDelta\"") != std::string::npos;
  return R"({"title":)" + nlohmann::json(title).dump() + (priced ? "" : R"(,"priceDelta":1000)") + extra + "}";
}
std::string config(const std::string& groups) { return R"({"groups":[)" + groups + "]}"; }

// Takes a draft the way the commands' config argument goes: strict parse, record read, then the
// rules. The first two steps must succeed for every text given here, and the expectations print
// the text when they do not. `submit` switches on the rules that hold only for a draft being sent
// on.
Result<AddOnConfig> check(const std::string& config_text, bool submit = false) {
  auto doc = strict_json::parse(config_text);
  EXPECT_TRUE(doc) << config_text;
  auto read = read_config(*doc);
  EXPECT_TRUE(read) << config_text;
  return check_config(*read, submit);
}

// Turns both outcomes into text, so one string comparison tells a pass from the wrong message. It
// also holds each failure to the kind Invalid with no status, since a draft refused here never had
// an HTTP answer.
std::string message_of(const Result<AddOnConfig>& r) {
  if (r) return "(passes)";
  EXPECT_EQ(r.error().kind, ApiErrorKind::Invalid);
  EXPECT_FALSE(r.error().status);
  return r.error().message.value_or("(no message)");
}

// Each group also has a blank title and an unknown mode, and has no options although the case
// submits it. Getting the count message therefore proves that the number of groups is checked
// before anything inside them.
std::string eleven_broken_groups() {
  std::string groups;
  for (int i = 0; i < 11; ++i) groups += (i ? "," : "") + group(" ", "", R"(,"selectionMode":"MULTI")");
  return config(groups);
}

// The titles run v0, v1 and so on, all different, so the rule against equal titles stays quiet and
// only the number of options matters: 20 pass and 21 fail.
std::string options_count(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + option("v" + std::to_string(i));
  return out;
}

// `rule` is a label for the reader of the table; the test itself uses only the other three
// members.
struct Case {
  const char* rule;
  std::string config;
  bool submit;
  std::string message;
};

class AddOnCheck : public ::testing::TestWithParam<Case> {};

// The whole message is compared, so the group and option numbers in it are tested too. They count
// from one: the second option is "2-variant".
TEST_P(AddOnCheck, AnswersTheFirstBrokenRule) {
  EXPECT_EQ(message_of(check(GetParam().config, GetParam().submit)), GetParam().message);
}

const std::string kSous = group("Sous", option("Achchiq"));
// One letter past the limit of 80 for titles. The letter takes two bytes, and the passing test
// below uses 80 of the same letter, which is 160 bytes, so a limit counted in bytes would fail
// there.
const std::string k81 = repeat("\u0436", 81);
// One past the limit of 300 for descriptions.
const std::string k301 = repeat("x", 301);

// Most drafts break one rule; those that break two fix the order. A price of -1 beside an empty
// group id gives the price message, so options are checked before their group's id. Titles are
// compared after tidying and case folding, and the message quotes the later one: "Sous" and " SOUS
// " clash as "SOUS". The sigma pair needs real folding, because plain lower case turns the capital
// sigma into the ordinary form, not the final one. Groups without options get through unless
// `submit` is true.
INSTANTIATE_TEST_SUITE_P(
    EveryMessageInOrder, AddOnCheck,
    ::testing::Values(
        Case{"more than ten groups, each broken too", eleven_broken_groups(), true,
             "Bitta taomga ko'pi bilan 10 ta guruh."},
        Case{"a mode in lower case",
             config(kSous + "," + group("B", "") + "," + group("C", "", R"(,"selectionMode":"single")")), false,
             "3-guruh: har bir guruhda mijoz faqat bitta variant tanlaydi."},
        Case{"two choices", config(group("A", "", R"(,"maxSelections":2)")), false,
             "1-guruh: har bir guruhda mijoz faqat bitta variant tanlaydi."},
        Case{"a group title of white space", config(kSous + "," + group(" \u00a0\t", "")), false,
             "2-guruh: nomi kiritilishi shart."},
        Case{"a group title of 81 letters", config(group(k81, "")), false,
             "1-guruh: nomi juda uzun (ko'pi bilan 80 belgi)."},
        Case{"two groups alike but for case", config(kSous + "," + group(" SOUS ", option("x"))), false,
             "\"SOUS\" nomli guruh ikki marta yozilgan."},
        Case{"alike through the final sigma",
             config(group("\u039f\u0394\u039f\u03a3", "") + "," + group("\u03bf\u03b4\u03bf\u03c2", "")), false,
             "\"\u03bf\u03b4\u03bf\u03c2\" nomli guruh ikki marta yozilgan."},
        Case{"more than twenty options", config(group("Sous", options_count(21))), false,
             "1-guruh: ko'pi bilan 20 ta variant."},
        Case{"no option when sent for review", config(group("Sous", "")), true,
             "\"Sous\" guruhiga kamida bitta variant qo'shing."},
        Case{"an option title of white space", config(group("Sous", option("a") + "," + option("  "))), false,
             "\"Sous\" guruhi, 2-variant: nomi kiritilishi shart."},
        Case{"an option title of 81 letters", config(group("Sous", option(k81))), false,
             "\"Sous\" guruhi, 1-variant: nomi juda uzun (ko'pi bilan 80 belgi)."},
        Case{"two options alike but for case", config(group("Sous", option("Tvarog") + "," + option("TVAROG"))), false,
             "\"Sous\" guruhida \"TVAROG\" ikki marta yozilgan."},
        Case{"a negative price", config(group("Sous", option("a", R"(,"priceDelta":-1)"))), false,
             "\"Sous\" guruhi, 1-variant: narx manfiy bo'lishi mumkin emas."},
        Case{"a price past ten million", config(group("Sous", option("a", R"(,"priceDelta":10000001)"))), false,
             "\"Sous\" guruhi, 1-variant: narx juda katta."},
        Case{"two options picked beforehand",
             config(group("Sous", option("a", R"(,"isDefault":true)") + "," + option("b", R"(,"isDefault":true)"))),
             false, "\"Sous\" guruhida faqat bitta variant oldindan tanlangan bo'lishi mumkin."},
        Case{"an empty option id", config(group("Sous", option("a", R"(,"id":"")"))), false,
             "Noto'g'ri identifikator."},
        Case{"a long Cyrillic option title", config(group("Sous", option("a", R"(,"titleUzCyrl":")" + k81 + "\""))),
             false, "\"Sous\" guruhi, 1-variant: nomi (kirill) juda uzun (ko'pi bilan 80 belgi)."},
        Case{"a long Russian option title", config(group("Sous", option("a", R"(,"titleRu":")" + k81 + "\""))), false,
             "\"Sous\" guruhi, 1-variant: nomi (rus) juda uzun (ko'pi bilan 80 belgi)."},
        Case{"a long option description", config(group("Sous", option("a", R"(,"description":")" + k301 + "\""))),
             false, "\"Sous\" guruhi, 1-variant: tavsifi juda uzun (ko'pi bilan 300 belgi)."},
        Case{"a long Cyrillic option description",
             config(group("Sous", option("a", R"(,"descriptionUzCyrl":")" + k301 + "\""))), false,
             "\"Sous\" guruhi, 1-variant: tavsifi (kirill) juda uzun (ko'pi bilan 300 belgi)."},
        Case{"a long Russian description on the second option",
             config(group("Sous", option("a") + "," + option("b", R"(,"descriptionRu":")" + k301 + "\""))), false,
             "\"Sous\" guruhi, 2-variant: tavsifi (rus) juda uzun (ko'pi bilan 300 belgi)."},
        Case{"a bad group id after its options", config(group("Sous", option("a"), R"(,"id":"a/b")")), false,
             "Noto'g'ri identifikator."},
        Case{"a long Cyrillic group title", config(group("Sous", option("a"), R"(,"titleUzCyrl":")" + k81 + "\"")),
             false, "1-guruh: nomi (kirill) juda uzun (ko'pi bilan 80 belgi)."},
        Case{"a long Russian group description",
             config(kSous + "," + group("B", option("a"), R"(,"descriptionRu":")" + k301 + "\"")), false,
             "2-guruh: tavsifi (rus) juda uzun (ko'pi bilan 300 belgi)."},
        Case{"the option's rule before the group id",
             config(group("Sous", option("a", R"(,"priceDelta":-1)"), R"(,"id":"")")), false,
             "\"Sous\" guruhi, 1-variant: narx manfiy bo'lishi mumkin emas."}));

// The other side of each limit in the table: the largest values that still pass, and likenesses
// that are allowed. Moving a limit by one breaks either a case above or one here.
TEST(AddOnCheckPasses, TheLimitsThemselves) {
  // Equal option titles and a preselected option are judged within one group, so two groups may
  // each have their own. The last draft asks for minSelections 7 with no options and still passes,
  // because that number is replaced rather than checked.
  const std::string ok[] = {
      config(""),
      config(group(repeat("\u0436", 80), option(repeat("\u0436", 80)))),
      config(group("Sous", option("a", R"(,"priceDelta":0)") + "," + option("b", R"(,"priceDelta":10000000)"))),
      config(group("Sous", options_count(20))),
      config(group("A", option("x", R"(,"isDefault":true)")) + "," + group("B", option("x", R"(,"isDefault":true)"))),
      config(group("A", option("Tvarog")) + "," + group("B", option("TVAROG"))),
      config(group("A", "", R"(,"selectionMode":"SINGLE","maxSelections":1,"minSelections":7)")),
  };
  for (const auto& c : ok) EXPECT_EQ(message_of(check(c)), "(passes)") << c;
  // Submitting no groups at all is allowed, as the rule about at least one option is applied per
  // group and there is none to apply it to.
  EXPECT_EQ(message_of(check(config(""), true)), "(passes)");
  // The same draft as the submitted case in the table. Only the flag differs, so an unfinished
  // group can be saved but not submitted.
  EXPECT_EQ(message_of(check(config(group("Sous", "")), false)), "(passes)");
}

TEST(AddOnNormalised, TheShapeThatIsSent) {
  // Every value here that is untidy comes out changed. White space is trimmed and inner runs
  // become one space; blank translations become null. minSelections 5 turns into 1 in the required
  // group and 0 in the other. Of the images only "/api/media/m1?v=thumb" survives: a leading
  // space, a bare "/api" and an outside address all become null without failing the draft.
  const std::string given = config(
      group("  Katta   sous ",
            option("\tPishloq ", R"(,"id":"o1","titleRu":"   ","descriptionUzCyrl":" Пишлоқ  қўшилади ",)"
                                 R"("image":"/api/media/m1?v=thumb","isAvailable":false,"isDefault":true)") +
                "," + option("Jalapeno", R"(,"image":" /api/media/m2")") + "," + option("Non", R"(,"image":"/api")"),
            R"(,"id":"g1","isRequired":true,"minSelections":5,"description":"  ")") +
      "," + group("Ichimlik", option("Ayron", R"(,"image":"https://x.uz/a.png")"), R"(,"minSelections":5)"));
  auto checked = check(given);
  ASSERT_TRUE(checked) << message_of(checked);
  // The exact text is compared, with the keys in the alphabetical order nlohmann::json keeps.
  // isAvailable is gone, and members nobody gave are written as null. The version and the flag
  // come from the arguments: the draft was checked with submit false, yet the body says true.
  EXPECT_EQ(save_body(*checked, 7, true).dump(),
            R"({"baseVersion":7,"config":{"groups":[)"
            R"({"description":null,"descriptionRu":null,"descriptionUzCyrl":null,"id":"g1","isRequired":true,)"
            R"("maxSelections":1,"minSelections":1,"options":[)"
            R"({"description":null,"descriptionRu":null,"descriptionUzCyrl":"Пишлоқ қўшилади","id":"o1",)"
            R"("image":"/api/media/m1?v=thumb","isDefault":true,"priceDelta":1000,"title":"Pishloq",)"
            R"("titleRu":null,"titleUzCyrl":null},)"
            R"({"description":null,"descriptionRu":null,"descriptionUzCyrl":null,"id":null,"image":null,)"
            R"("isDefault":false,"priceDelta":1000,"title":"Jalapeno","titleRu":null,"titleUzCyrl":null},)"
            R"({"description":null,"descriptionRu":null,"descriptionUzCyrl":null,"id":null,"image":null,)"
            R"("isDefault":false,"priceDelta":1000,"title":"Non","titleRu":null,"titleUzCyrl":null}],)"
            R"("selectionMode":"SINGLE","title":"Katta sous","titleRu":null,"titleUzCyrl":null},)"
            R"({"description":null,"descriptionRu":null,"descriptionUzCyrl":null,"id":null,"isRequired":false,)"
            R"("maxSelections":1,"minSelections":0,"options":[)"
            R"({"description":null,"descriptionRu":null,"descriptionUzCyrl":null,"id":null,"image":null,)"
            R"("isDefault":false,"priceDelta":1000,"title":"Ayron","titleRu":null,"titleUzCyrl":null}],)"
            R"("selectionMode":"SINGLE","title":"Ichimlik","titleRu":null,"titleUzCyrl":null}]},"submit":true})");
}

// The result of a check can be checked again, for instance first as a draft and then for
// submitting, without drifting. The second pass runs with submit true, so it also shows that the
// stricter rules change no values.
TEST(AddOnNormalised, CheckingTheNormalisedShapeAgainChangesNothing) {
  auto once = check(config(group(" A  b ", option(" c ", R"(,"isAvailable":true,"titleUzCyrl":" д  е ")"),
                                 R"(,"isRequired":true,"minSelections":0)")));
  ASSERT_TRUE(once);
  auto twice = check_config(*once, true);
  ASSERT_TRUE(twice);
  EXPECT_EQ(*twice, *once);
  // The written form is compared as well, so a difference shows even in a field that the
  // comparison operator might pass over.
  EXPECT_EQ(to_json(once->groups[0]), to_json(twice->groups[0]));
  // The option was given as available, so this shows the check itself clearing the value rather
  // than the writer leaving it out.
  EXPECT_FALSE(once->groups[0].options[0].is_available);
}

// No groups are sent as an empty array, not as null or a missing key, and version 0 and submit
// false are written out like other values.
TEST(AddOnNormalised, AnEmptyConfigurationIsSentAsItIs) {
  auto checked = check(config(""), true);
  ASSERT_TRUE(checked);
  EXPECT_EQ(save_body(*checked, 0, false).dump(), R"({"baseVersion":0,"config":{"groups":[]},"submit":false})");
}

// The answer is a result holding an optional text: one star reaches the optional, two reach the
// text. Missing and blank both give none, and the ideographic space U+3000 counts as blank. A line
// break inside the text is white space too, so " a \n b " becomes "a b". The label given as second
// argument opens the error message.
TEST(Translation, TidiedOrNone) {
  EXPECT_FALSE(*check_translation(std::nullopt, "L", 80));
  EXPECT_FALSE(*check_translation(std::string(" \u3000 "), "L", 80));
  EXPECT_EQ(**check_translation(std::string(" a \n b "), "L", 80), "a b");
  EXPECT_EQ(check_translation(std::string("abc"), "L", 2).error().message, "L juda uzun (ko'pi bilan 2 belgi).");
}

}  // namespace
}  // namespace tavrena::addons
