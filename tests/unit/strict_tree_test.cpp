// Records read straight from the strict reader's tree answer exactly what reading them from the
// JSON library's values answers: the same refusals, the same values, field kind by field kind.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/records.hpp"
#include "base/strict_json.hpp"
#include "base/strict_tree.hpp"

namespace tavrena {
namespace {

// Reads the same text into a Sample by two routes, records::parse_record on the text itself and
// strict_json::parse followed by records::read_record, and compares the results. Sample and Pair
// list their members in fields(), which drives both routes. Each TreeCase adds whether the text
// should read at all, so that two routes wrong in the same way are still caught. A last test
// repeats the direct route on large texts with a small one in between.
struct Pair {
  std::string name;
  std::int64_t count = 0;
  static constexpr bool kArrayForm = true;
  // Sample's own defaulted comparison needs this one for its pair and pairs members.
  bool operator==(const Pair&) const = default;
  static constexpr auto fields() {
    // Only the name must be present: {"name":"a"} reads and leaves count at 0, while {"count":1}
    // refuses the record.
    return std::tuple{records::required("name", &Pair::name), records::field("count", &Pair::count)};
  }
};

// One field of every kind the field lists know.
struct Sample {
  std::string id;
  // The initial value stands when the key is absent. A null does not select it but refuses the
  // record, as the label_null case shows.
  std::string label = "none";
  std::int64_t amount = 0;
  // Takes the full unsigned range but nothing written with a minus sign: even -0 is refused,
  // though amount accepts it.
  std::uint64_t size = 0;
  // Whole numbers are accepted too, including those past 64 bits, which are taken as floating
  // point; 1e400 is refused.
  double share = 0;
  bool open = false;
  std::optional<std::string> note;
  std::optional<std::int64_t> limit;
  std::optional<bool> flag;
  // Two optionals keep three states apart: key absent, key null, and key with text. It is listed
  // with nullable for this, where the plain optionals use field.
  std::optional<std::optional<std::string>> change;
  std::optional<double> weight;
  // Takes any JSON value, null included, but the strict rules still hold inside it: a repeated key
  // in a nested object refuses the whole text.
  nlohmann::json extra;
  std::optional<Pair> pair;
  // A null list is refused, and one bad element refuses the whole record instead of being dropped.
  std::vector<Pair> pairs;
  std::vector<std::string> tags;
  // Being optional, this list accepts null, unlike pairs.
  std::optional<std::vector<std::int64_t>> counts;
  bool operator==(const Sample&) const = default;
  static constexpr auto fields() {
    using R = Sample;
    using records::field, records::required;
    // A new member of Sample belongs in this list as well. Left out, it would keep its default on
    // both routes, and the comparison would have nothing to tell apart.
    return std::tuple{required("id", &R::id),      field("label", &R::label),
                      field("amount", &R::amount), field("size", &R::size),
                      field("share", &R::share),   field("open", &R::open),
                      field("note", &R::note),     field("limit", &R::limit),
                      field("flag", &R::flag),     records::nullable("change", &R::change),
                      field("weight", &R::weight), field("extra", &R::extra),
                      field("pair", &R::pair),     field("pairs", &R::pairs),
                      field("tags", &R::tags),     field("counts", &R::counts)};
  }
};

std::optional<Sample> from_library(const std::string& text) {
  const auto doc = strict_json::parse(text);
  // A text refused by the parser and a document refused by the record reader both end as an empty
  // result, the same form parse_record gives.
  return doc ? records::read_record<Sample>(*doc) : std::nullopt;
}

std::string sample_with(const std::string& fields) {
  // The required id is always supplied, so a refusal comes from the fields under test. The comma
  // is added only when fields follow, since {"id":"s1",} would be refused for the comma alone.
  return R"({"id":"s1")" + (fields.empty() ? "" : "," + fields) + "}";
}

// Arrays only: depth 2 gives [[]]. The record around them is one level itself, so kMaxDepth - 1
// arrays reach the limit exactly and kMaxDepth arrays pass it by one.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct TreeCase {
  const char* name;
  std::string body;
  // Whether the text should give a record; the values themselves are checked against the other
  // route.
  bool reads;
  // GoogleTest finds this function by argument lookup and prints the short name in place of the
  // raw members.
  friend void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }
};

class RecordsFromTheTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(RecordsFromTheTree, AnswerAsFromTheLibrarysValues) {
  const auto& c = GetParam();
  const auto straight = records::parse_record<Sample>(c.body);
  EXPECT_EQ(straight.has_value(), c.reads) << c.body;
  // Two empty results compare equal, so refused texts pass here when both routes refuse them.
  EXPECT_EQ(straight, from_library(c.body)) << c.body;
}

// The function at the end makes each case's name part of its test name. Names must therefore be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordsFromTheTree,
    ::testing::Values(
        TreeCase{"minimal", sample_with(""), true}, TreeCase{"id_missing", "{}", false},
        TreeCase{"id_null", R"({"id":null})", false}, TreeCase{"not_an_object", "[]", false},
        TreeCase{"every_field",
                 sample_with(R"("label":"Osh","amount":-120000,"size":18446744073709551615,"share":0.25,"open":true,)"
                             R"("note":"Ўзбек \"tili\"\n","limit":7,"flag":false,"change":"x","weight":3,)"
                             R"("extra":{"a":[1,-2,3.5,null,"t"],"b":{}},"pair":["p",2],)"
                             R"("pairs":[{"name":"a","count":1},["b"],[]],"tags":["x","y"],"counts":[1,2]})"),
                 false},
        TreeCase{"key_twice", sample_with(R"("amount":1,"amount":1)"), false},
        TreeCase{"key_twice_after_escapes", sample_with(R"("ab":1,"\u0061b":2)"), false},
        TreeCase{"key_twice_in_an_unknown_key", sample_with(R"("other":[{"k":1,"k":2}])"), false},
        TreeCase{"key_twice_in_extra", sample_with(R"("extra":{"k":1,"k":2})"), false},
        TreeCase{"same_key_in_two_objects", sample_with(R"("pairs":[{"name":"a"},{"name":"b"}])"), true},
        TreeCase{"nesting_at_the_limit", sample_with(R"("extra":)" + nested(strict_json::kMaxDepth - 1)), true},
        TreeCase{"nesting_past_the_limit", sample_with(R"("other":)" + nested(strict_json::kMaxDepth)), false},
        TreeCase{"label_null", sample_with(R"("label":null)"), false},
        TreeCase{"amount_fraction", sample_with(R"("amount":1.0)"), false},
        TreeCase{"amount_exponent", sample_with(R"("amount":1e3)"), false},
        TreeCase{"amount_int64_min", sample_with(R"("amount":-9223372036854775808)"), true},
        TreeCase{"amount_past_int64_max", sample_with(R"("amount":9223372036854775808)"), false},
        TreeCase{"amount_past_int64_min", sample_with(R"("amount":-9223372036854775809)"), false},
        TreeCase{"amount_past_64_bits", sample_with(R"("amount":123456789012345678901234567890)"), false},
        TreeCase{"amount_minus_zero", sample_with(R"("amount":-0)"), true},
        TreeCase{"size_minus_zero", sample_with(R"("size":-0)"), false},
        TreeCase{"size_negative", sample_with(R"("size":-1)"), false},
        TreeCase{"size_fraction", sample_with(R"("size":1.5)"), false},
        TreeCase{"share_integer", sample_with(R"("share":3)"), true},
        TreeCase{"share_past_int64", sample_with(R"("share":9223372036854775808)"), true},
        TreeCase{"share_past_64_bits", sample_with(R"("share":123456789012345678901234567890)"), true},
        TreeCase{"share_minus_zero", sample_with(R"("share":-0.0)"), true},
        TreeCase{"share_null", sample_with(R"("share":null)"), false},
        TreeCase{"share_too_large", sample_with(R"("share":1e400)"), false},
        TreeCase{"share_text", sample_with(R"("share":"1")"), false},
        TreeCase{"open_number", sample_with(R"("open":1)"), false},
        TreeCase{"note_null", sample_with(R"("note":null)"), true},
        TreeCase{"note_number", sample_with(R"("note":1)"), false},
        TreeCase{"limit_null", sample_with(R"("limit":null)"), true},
        TreeCase{"limit_fraction", sample_with(R"("limit":2.5)"), false},
        TreeCase{"flag_text", sample_with(R"("flag":"true")"), false},
        TreeCase{"change_null", sample_with(R"("change":null)"), true},
        TreeCase{"change_number", sample_with(R"("change":1)"), false},
        TreeCase{"weight_text", sample_with(R"("weight":"1")"), false},
        TreeCase{"extra_null", sample_with(R"("extra":null)"), true},
        TreeCase{"extra_numbers_keep_their_kinds", sample_with(R"("extra":[0,-7,18446744073709551615,1.0,1e2,-0.0])"),
                 true},
        TreeCase{"pair_as_array_too_long", sample_with(R"("pair":["p",1,2])"), false},
        TreeCase{"pair_as_array_without_name", sample_with(R"("pair":[])"), false},
        TreeCase{"pair_null", sample_with(R"("pair":null)"), true},
        TreeCase{"pairs_null", sample_with(R"("pairs":null)"), false},
        TreeCase{"pairs_one_bad", sample_with(R"("pairs":[{"name":"a"},{"count":1}])"), false},
        TreeCase{"tags_with_null", sample_with(R"("tags":["a",null])"), false},
        TreeCase{"counts_null", sample_with(R"("counts":null)"), true},
        TreeCase{"counts_with_fraction", sample_with(R"("counts":[1,2.5])"), false},
        TreeCase{"trailing_text", sample_with("") + " []", false},
        TreeCase{"trailing_white_space", sample_with("") + " \n\t", true},
        TreeCase{"byte_order_mark", "\xEF\xBB\xBF" + sample_with(""), false},
        TreeCase{"nul_byte", sample_with("") + std::string(1, '\0'), false},
        TreeCase{"invalid_utf8", sample_with("\"note\":\"\xC3\x28\""), false}, TreeCase{"not_json", "id", false}),
    [](const ::testing::TestParamInfo<TreeCase>& p) { return std::string(p.param.name); });

TEST(RecordsFromTheTree, LargeTextsOneAfterAnother) {
  // Past the reader's kept buffers: the tree of each text is its own, good and refused alike.
  std::string pairs;
  for (int i = 0; i < 60000; ++i)
    pairs += std::string(i ? "," : "") + R"({"name":"pair_)" + std::to_string(i) + R"("})";
  const std::string big = sample_with(R"("pairs":[)" + pairs + "]");
  // Makes sure the text is over 1 MiB: 60000 pairs of about 22 bytes give roughly 1.3 MB.
  ASSERT_GT(big.size(), std::size_t{1} << 20);
  const auto first = records::parse_record<Sample>(big);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pairs.size(), 60000u);
  EXPECT_EQ(first->pairs.back().name, "pair_59999");
  // Cuts off the final ]} and adds it back after a pair that repeats its key, so the text goes
  // wrong only after 60000 good pairs.
  EXPECT_FALSE(records::parse_record<Sample>(big.substr(0, big.size() - 2) + R"(,{"name":"a","name":"b"}]})"));
  // A small text right after a refused large one must show nothing left over from it.
  EXPECT_EQ(records::parse_record<Sample>(sample_with(R"("label":"small")"))->label, "small");
  // The first record is compared again after three more texts were read, so it must own its values
  // and not depend on anything the reader reuses.
  EXPECT_EQ(records::parse_record<Sample>(big), first);
}

}  // namespace
}  // namespace tavrena
