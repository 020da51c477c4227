// Records as the interface is told of them: the shape taken from a field list says exactly what
// the writer of the same list writes, or what its reader takes, and choices and narrow integers
// read and write by it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/record_shapes.hpp"
#include "base/records.hpp"

namespace tavrena {
namespace {

enum class Light : std::uint8_t { Green, Amber, Red };
// The parameter has no name because only its type matters: it selects this table for Light. The
// texts are what is written and read, and their order is the order a shape lists them in, so a
// change here must be matched in the expected JSON below.
constexpr auto choices(Light) {
  return std::array{records::Choice{Light::Green, "green"}, records::Choice{Light::Amber, "amber"},
                    records::Choice{Light::Red, "red"}};
}

struct Lamp {
  std::string name;
  // This default is what a read leaves in place when "light" is absent, which is why the read
  // shape calls the key optional.
  Light light = Light::Green;
  bool operator==(const Lamp&) const = default;
  static constexpr auto fields() {
    // The tuple's order is the key order of the written record and of its shape. A required key
    // must be present when read, while a plain field may be left out; both are always written.
    return std::tuple{records::required("name", &Lamp::name), records::field("light", &Lamp::light)};
  }
};

// One field of every rule, a nested record, a list of records and a choice.
struct Signal {
  std::string id;
  std::optional<std::string> note;
  std::optional<std::int64_t> after;
  // Two layers keep three states apart: an empty outer optional leaves the key out, an outer
  // holding an empty inner writes null, and a filled inner writes its text.
  std::optional<std::optional<std::string>> label;
  std::uint32_t count = 0;
  double share = 0;
  std::optional<Lamp> main;
  std::vector<Lamp> spare;
  std::optional<Light> hint;
  nlohmann::json extra;
  // Written under the key "written" but read from "mark", so the two shapes name this member
  // differently.
  std::string mark;
  static constexpr auto fields() {
    using R = Signal;
    using namespace records;
    return std::tuple{required("id", &R::id),
                      field("note", &R::note),
                      omitted_when_absent("after", &R::after),
                      nullable("label", &R::label),
                      field("count", &R::count),
                      field("share", &R::share),
                      field("main", &R::main),
                      field("spare", &R::spare),
                      omitted_when_absent("hint", &R::hint),
                      field("extra", &R::extra),
                      renamed("mark", "written", &R::mark)};
  }
};

// Builds one expected field entry. ordered_json keeps insertion order and the tests compare dumped
// text, so these four keys must stay in the order the shapes give them.
nlohmann::ordered_json shown(const char* key, nlohmann::ordered_json type, bool optional, bool nullable) {
  return {{"key", key}, {"type", std::move(type)}, {"optional", optional}, {"nullable", nullable}};
}

TEST(RecordShapes, EveryRuleIsShownAsTheWriterWritesIt) {
  const nlohmann::ordered_json lamp = {
      {"record", "Lamp"},
      {"fields",
       {shown("name", "text", false, false), shown("light", {{"choice", {"green", "amber", "red"}}}, false, false)}}};
  // Here "optional" means the writer may leave the key out, and "nullable" that it may write null.
  // An empty note is therefore null but never missing, while an empty after is missing but never
  // null.
  const nlohmann::ordered_json expected = {
      {"record", "Signal"},
      {"fields",
       {shown("id", "text", false, false), shown("note", "text", false, true), shown("after", "whole", true, false),
        shown("label", "text", true, true), shown("count", "whole", false, false),
        shown("share", "number", false, false), shown("main", lamp, false, true),
        shown("spare", {{"list", lamp}}, false, false),
        shown("hint", {{"choice", {"green", "amber", "red"}}}, true, false), shown("extra", "any", false, false),
        shown("written", "text", false, false)}}};
  EXPECT_EQ(records::shape<Signal>().dump(), expected.dump());

  // What the writer leaves out is exactly what the shape calls optional.
  EXPECT_EQ(records::write_record(Signal{}).dump(),
            R"({"id":"","note":null,"count":0,"share":0.0,"main":null,"spare":[],"extra":null,"written":""})");
  Signal full;
  full.after = 3;
  // This fills the outer optional with an empty inner one, so "label" appears as null; left unset,
  // as in the record above, the key would not appear.
  full.label = std::optional<std::string>();
  full.hint = Light::Red;
  full.main = Lamp{"a", Light::Amber};
  EXPECT_EQ(records::write_record(full).dump(),
            R"({"id":"","note":null,"after":3,"label":null,"count":0,"share":0.0,"main":{"name":"a","light":"amber"},)"
            R"("spare":[],"hint":"red","extra":null,"written":""})");
}

// A record with a value of our own beside what it reads.
struct Stamp {
  std::string id;
  std::string made;
  static constexpr auto fields() {
    return std::tuple{records::required("id", &Stamp::id), records::written_only("made", &Stamp::made)};
  }
};

TEST(RecordShapes, EveryRuleIsShownAsTheReaderTakesIt) {
  // Light turns optional here although the write shape has it as always present: the writer puts
  // it out every time, but the reader can do without it.
  const nlohmann::ordered_json lamp = {
      {"record", "Lamp"},
      {"fields",
       {shown("name", "text", false, false), shown("light", {{"choice", {"green", "amber", "red"}}}, true, false)}}};
  // The reader is more lenient than the writer: after and hint may be null as well as missing,
  // though they are never written as null. Count may be missing but not null, since a plain
  // integer has no empty state.
  const nlohmann::ordered_json expected = {
      {"record", "Signal"},
      {"fields",
       {shown("id", "text", false, false), shown("note", "text", true, true), shown("after", "whole", true, true),
        shown("label", "text", true, true), shown("count", "whole", true, false), shown("share", "number", true, false),
        shown("main", lamp, true, true), shown("spare", {{"list", lamp}}, true, false),
        shown("hint", {{"choice", {"green", "amber", "red"}}}, true, true), shown("extra", "any", true, true),
        shown("mark", "text", true, false)}}};
  EXPECT_EQ(records::read_shape<Signal>().dump(), expected.dump());
  EXPECT_EQ(records::read_shape<Stamp>().dump(),
            R"({"record":"Stamp","fields":[{"key":"id","type":"text","optional":false,"nullable":false}]})")
      << "a value of our own is no part of what the reader takes";
}

TEST(RecordShapes, TheReadShapeSaysWhatTheReaderTakes) {
  // Every key is present and non-null, so each change made in the loop tests one rule of one
  // field.
  const nlohmann::json valid = {{"id", "s"},
                                {"note", "n"},
                                {"after", 1},
                                {"label", "l"},
                                {"count", 1},
                                {"share", 0.5},
                                {"main", {{"name", "a"}, {"light", "red"}}},
                                {"spare", nlohmann::json::array()},
                                {"hint", "red"},
                                {"extra", {{"x", 1}}},
                                {"mark", "m"}};
  // Stops the test if the base record is refused, since refusals in the loop would then prove
  // nothing.
  ASSERT_TRUE(records::read_record<Signal>(valid));
  // Held in a named variable because the loop refers into its "fields" array, which must outlive
  // the iteration.
  const auto shape = records::read_shape<Signal>();
  for (const auto& field : shape["fields"]) {
    const std::string key = field["key"];
    auto left_out = valid;
    left_out.erase(key);
    // Checks both directions: a key called optional must be accepted when missing, and any other
    // must make the whole read fail. Without "count" the read succeeds; without "id" it gives no
    // record.
    EXPECT_EQ(records::read_record<Signal>(left_out).has_value(), field["optional"].get<bool>()) << key << " left out";
    auto null = valid;
    null[key] = nullptr;
    EXPECT_EQ(records::read_record<Signal>(null).has_value(), field["nullable"].get<bool>()) << key << " null";
  }
}

TEST(RecordShapes, AWholeValueSaysWhetherItMayBeNull) {
  // The expected text is built from shape itself, so this checks only the wrapping around a
  // record's shape.
  EXPECT_EQ(records::value_shape<Lamp>().dump(),
            R"({"type":)" + records::shape<Lamp>().dump() + R"(,"nullable":false})");
  // The optional shows up only in the nullable flag; the type stays that of the value inside.
  EXPECT_EQ(records::value_shape<std::optional<std::string>>().dump(), R"({"type":"text","nullable":true})");
  EXPECT_EQ(records::value_shape<std::vector<std::string>>().dump(), R"({"type":{"list":"text"},"nullable":false})");
  EXPECT_EQ(records::value_shape<Light>().dump(), R"({"type":{"choice":["green","amber","red"]},"nullable":false})");
  // A type with no value but null gives plain null instead of a type and flag.
  EXPECT_TRUE(records::value_shape<std::nullptr_t>().is_null());
}

TEST(RecordShapes, AChoiceReadsOnlyItsOwnTexts) {
  EXPECT_EQ(records::read_record<Lamp>({{"name", "a"}, {"light", "red"}}), (Lamp{"a", Light::Red}));
  EXPECT_EQ(records::read_record<Lamp>({{"name", "a"}}), (Lamp{"a", Light::Green}));
  // Matching is exact on text: a different case, an unknown word and null are refused, and so is
  // 2, although that is Red's number in the enum. One bad choice refuses the whole record.
  for (const auto& light : {nlohmann::json("Red"), nlohmann::json("blue"), nlohmann::json(2), nlohmann::json()}) {
    EXPECT_FALSE(records::read_record<Lamp>({{"name", "a"}, {"light", light}})) << light.dump();
  }
  EXPECT_EQ(records::text_of(Light::Amber), "amber");
  // The enum has a fixed underlying type, so 9 is a valid value of it even without a name; having
  // no entry in the table, it gives empty text.
  EXPECT_EQ(records::text_of(static_cast<Light>(9)), "");
}

TEST(RecordShapes, ANarrowIntegerReadsOnlyWhatItCanHold) {
  // Returns an optional so that a refused read stays distinct from a count of zero. The id is
  // supplied because it is required, leaving count as the only possible cause of refusal.
  const auto count = [](nlohmann::json v) {
    auto s = records::read_record<Signal>({{"id", "s"}, {"count", std::move(v)}});
    return s ? std::optional<std::uint32_t>(s->count) : std::nullopt;
  };
  EXPECT_EQ(count(0), 0u);
  // The largest 32-bit unsigned value is accepted, and one more is refused instead of wrapping to
  // 0. Likewise -1 does not become 4294967295, 1.5 is not cut to 1, and the text "1" is not
  // parsed.
  EXPECT_EQ(count(4294967295LL), 4294967295u);
  EXPECT_EQ(count(4294967296LL), std::nullopt);
  EXPECT_EQ(count(-1), std::nullopt);
  EXPECT_EQ(count(1.5), std::nullopt);
  EXPECT_EQ(count("1"), std::nullopt);
}

}  // namespace
}  // namespace tavrena
