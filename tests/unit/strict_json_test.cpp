// The strict JSON reader: whole documents refused on duplicate keys, a byte order mark,
// trailing text and invalid UTF-8; field readers refusing other types, nulls and inexact
// integers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/strict_json.hpp"

namespace tavrena::strict_json {
namespace {

// Feeds short JSON texts to parse, reads fields of the parsed documents through as_integer and
// ObjectReader, and at the end writes values back to text. A refusal by parse, as_integer or write
// shows as an empty result. ObjectReader instead keeps a flag, read with ok(), which a failed read
// turns false. Tests that expect several separate failures therefore build a fresh reader for each
// one, since a shared reader could not show which read failed.
TEST(StrictParse, ReadsAPlainDocument) {
  auto doc = parse(R"( {"a": [1, {"b": null}], "c": "ж"} )");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ((*doc)["c"], "ж");
  EXPECT_TRUE((*doc)["a"][1]["b"].is_null());
}

TEST(StrictParse, RefusesDuplicateKey) {
  // Equal values do not excuse the repetition: the key alone decides.
  EXPECT_FALSE(parse(R"({"a":1,"a":1})"));
  // The two uses of "a" have "b" between them, so comparing neighbouring keys would not be enough.
  EXPECT_FALSE(parse(R"({"a":1,"b":2,"a":3})"));
}

TEST(StrictParse, RefusesNestedDuplicateKey) {
  EXPECT_FALSE(parse(R"({"outer":{"x":1,"x":2}})"));
  // The duplicate sits in the second array element, after a first object that is fine.
  EXPECT_FALSE(parse(R"([{"x":1},{"y":1,"y":2}])"));
  EXPECT_FALSE(parse(R"({"a":{"b":{"c":{"d":1,"d":1}}}})"));
}

TEST(StrictParse, SameKeyInDifferentObjectsIsFine) {
  EXPECT_TRUE(parse(R"({"x":{"x":1},"y":{"x":2}})"));
  EXPECT_TRUE(parse(R"([{"x":1},{"x":2}])"));
  // A key after a nested object that used the same name is a key of the outer object.
  EXPECT_TRUE(parse(R"({"inner":{"k":1},"k":2})"));
  // The outer "k" has to be remembered across the nested object: 0 is read first, the inner "k"
  // belongs to another object, and the final "k" then collides with the first.
  EXPECT_FALSE(parse(R"({"k":0,"inner":{"k":1},"k":2})"));
}

TEST(StrictParse, RefusesByteOrderMark) {
  EXPECT_FALSE(parse("\xEF\xBB\xBF{}"));
  EXPECT_FALSE(
      parse("\xEF\xBB\xBF"
            "true"));
}

TEST(StrictParse, RefusesTrailingText) {
  EXPECT_FALSE(parse("{} x"));
  EXPECT_FALSE(parse("{}{}"));
  EXPECT_FALSE(parse("[1] ,"));
  EXPECT_FALSE(parse("1 2"));
  // Space, newline, tab and carriage return are the four white space characters JSON knows, and
  // all may follow the value.
  EXPECT_TRUE(parse("{} \n\t\r "));
}

TEST(StrictParse, RefusesInvalidUtf8) {
  EXPECT_FALSE(parse("\"\xC3\x28\""));          // bad continuation byte
  EXPECT_FALSE(parse("\"\xC0\xAF\""));          // overlong form
  EXPECT_FALSE(parse("\"\xED\xA0\x80\""));      // encoded surrogate
  EXPECT_FALSE(parse("\"\xF4\x90\x80\x80\""));  // past U+10FFFF
  EXPECT_FALSE(parse("{\"\xFF\":1}"));          // in a key
  // E2 82 starts a three-byte character, but the closing quote stands where the third byte
  // belongs.
  EXPECT_FALSE(parse("\"abc\xE2\x82\""));       // cut off
  EXPECT_FALSE(parse(R"("\ud800")"));           // lone surrogate escape
  // The raw literal leaves the escapes for parse to decode. D83D and DE00 combine to U+1F600,
  // whereas either half alone is no character.
  EXPECT_TRUE(parse(R"("\ud83d\ude00")"));      // a proper pair
}

TEST(StrictParse, RefusesOtherBrokenText) {
  EXPECT_FALSE(parse(""));
  EXPECT_FALSE(parse("   "));
  EXPECT_FALSE(parse("{'a':1}"));
  EXPECT_FALSE(parse("{\"a\":1,}"));
  EXPECT_FALSE(parse("/* c */ {}"));
  EXPECT_FALSE(parse("NaN"));
}

TEST(StrictParse, RefusesNulBytes) {
  // A NUL byte is no JSON white space, and inside a string it would have to be escaped.
  EXPECT_FALSE(parse(std::string("{}\0", 3)));
  // The explicit length of 10 keeps the NUL and the seven letters after it. Built from the bare
  // literal, the string would end at the NUL and hold just {}, which parses.
  EXPECT_FALSE(parse(std::string("{}\0garbage", 10)));
  EXPECT_FALSE(parse(std::string("[1]\0]", 5)));
  EXPECT_FALSE(parse(std::string("\"a\0b\"", 5)));
  // Written as an escape, the same character is allowed.
  EXPECT_TRUE(parse(R"("a\u0000b")"));
}

// Arrays and objects nested `depth` deep, mixed: [{"a":[{"a":…}]}].
std::string nested(std::size_t depth) {
  std::string open, close;
  for (std::size_t i = 0; i < depth; ++i) {
    open += (i % 2 == 0) ? "[" : "{\"a\":";
    // Closers go in at the front so that they mirror the openers: for depth 3 the result is
    // [{"a":[1]}].
    close.insert(0, (i % 2 == 0) ? "]" : "}");
  }
  return open + "1" + close;
}

TEST(StrictParse, RefusesNestingDeeperThanSixtyFour) {
  EXPECT_TRUE(parse(nested(kMaxDepth)));
  // One level more than the accepted line above, so the pair pins the exact limit.
  EXPECT_FALSE(parse(nested(kMaxDepth + 1)));
  // Deep enough to exhaust the stack of a recursive walk: refused, and nothing crashes.
  EXPECT_FALSE(parse(std::string(100000, '[') + std::string(100000, ']')));
  // Depth is counted as the text nests, not as it totals: many siblings are fine.
  std::string wide = "[";
  // The list holds 1000 values, each 10 deep, so thousands of containers are opened but none lies
  // deeper than level 11. A counter that failed to go down on closing would refuse this text.
  for (int i = 0; i < 1000; ++i) wide += std::string(i ? "," : "") + nested(10);
  EXPECT_TRUE(parse(wide + "]"));
}

TEST(StrictParse, RefusesADuplicateKeyInALargeObject) {
  std::string members;
  // Each member ends in a comma, so the texts below must add one more member to be well formed.
  for (int i = 0; i < 300; ++i) members += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  EXPECT_TRUE(parse("{" + members + "\"last\":0}"));
  EXPECT_FALSE(parse("{" + members + "\"key0\":0}"));
  // Repeating the last of the 300 keys, after the first one above, shows that both early and late
  // entries are still found in a large object.
  EXPECT_FALSE(parse("{" + members + "\"key299\":0}"));
  // Keys are compared as read, after their escapes.
  EXPECT_FALSE(parse(R"({"ab":1,"\u0061b":2})"));
  // JSON allows a slash to be escaped, so both keys read as a/b.
  EXPECT_FALSE(parse(R"({"a\/b":1,"a/b":2})"));
  // Case, a shorter prefix and a trailing space each make a different key.
  EXPECT_TRUE(parse(R"({"ab":1,"aB":2,"a":3,"ab ":4})"));
}

TEST(StrictParse, NumbersKeepTheirKinds) {
  // Whole numbers without a sign are unsigned, with one signed; the record readers rely on it.
  const auto doc = parse(R"([0, 7, -0, -7, 18446744073709551615, 1.0, -0.0, 1e2, 1e-400])");
  ASSERT_TRUE(doc);
  const auto& v = *doc;
  EXPECT_TRUE(v[0].is_number_unsigned());
  EXPECT_TRUE(v[1].is_number_unsigned());
  // The sign decides the kind even for zero: -0 is a signed integer, while 0 is unsigned.
  EXPECT_TRUE(v[2].is_number_integer() && !v[2].is_number_unsigned());
  EXPECT_TRUE(v[3].is_number_integer() && !v[3].is_number_unsigned());
  EXPECT_EQ(v[3].get<std::int64_t>(), -7);
  EXPECT_EQ(v[4].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
  // Items 5 to 8 are 1.0, -0.0, 1e2 and 1e-400. A fraction or an exponent makes a number floating
  // point even if its value is whole.
  for (std::size_t i = 5; i < 9; ++i) EXPECT_TRUE(v[i].is_number_float()) << i;
  // Since -0.0 equals 0.0 in a comparison, the sign has to be checked by its bit.
  EXPECT_TRUE(std::signbit(v[6].get<double>()));
  // 1e-400 is too small for a double and becomes zero, which is accepted; the overflowing 1e400
  // below is refused.
  EXPECT_EQ(v[8].get<double>(), 0.0);
  // Whole numbers past 64 bits are taken as floating point, and nothing past a double's range.
  const auto big = parse(R"({"a":123456789012345678901234567890,"b":-9223372036854775809})");
  ASSERT_TRUE(big);
  EXPECT_TRUE((*big)["a"].is_number_float());
  // This is one below the smallest int64, and a negative number cannot fall back on the unsigned
  // kind.
  EXPECT_TRUE((*big)["b"].is_number_float());
  EXPECT_FALSE(parse("1e400"));
  EXPECT_FALSE(parse("[-1e400]"));
  // Text that only looks like -0 changes nothing.
  const auto dates = parse(R"({"at":"2026-01-05","note":"a: -0"})");
  ASSERT_TRUE(dates);
  EXPECT_EQ((*dates)["at"], "2026-01-05");
}

TEST(StrictParse, LargeDocumentsOneAfterAnother) {
  // Documents past the reading buffers kept between calls, good and refused, then small ones.
  std::string big = "[";
  for (int i = 0; i < 60000; ++i)
    big += std::string(i ? "," : "") + R"({"id":"ord_)" + std::to_string(i) + R"(","n":1})";
  big += "]";
  // Guards the premise of the test: 60000 entries of about 25 bytes come to roughly 1.5 MB, above
  // the 1 MiB checked here. Shorter entries could bring the text under it.
  ASSERT_GT(big.size(), std::size_t{1} << 20);
  const auto first = parse(big);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 60000u);
  EXPECT_EQ((*first)[59999]["id"], "ord_59999");
  EXPECT_FALSE(parse(big + ","));
  // Drops the closing bracket and appends an object with a repeated key, so the refusal comes only
  // after 60000 good entries.
  EXPECT_FALSE(parse(big.substr(0, big.size() - 1) + R"(,{"a":1,"a":2}])"));
  EXPECT_TRUE(parse(R"({"a":[1,2]})"));
  EXPECT_FALSE(parse(R"({"a":1,"a":2})"));
  // The same large text must still read in full after refusals and small documents in between.
  EXPECT_EQ(parse(big)->size(), 60000u);
}

TEST(StrictParse, ReadsOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  // One counter for each thread: no two threads write the same element, so no lock is needed.
  std::array<int, 4> wrong{};
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop goes on changing it; the counters are
    // captured by reference and outlive the threads, which are joined below.
    threads.emplace_back([t, &wrong] {
      const std::string good = R"({"thread":)" + std::to_string(t) + R"(,"list":[1,2,3]})";
      for (int i = 0; i < 2000; ++i) {
        const auto doc = parse(good);
        // Every thread expects its own number back, so a document mixed up with another thread's
        // would be counted.
        if (!doc || (*doc)["thread"] != t) ++wrong[t];
        if (parse(R"({"k":1,"k":2})")) ++wrong[t];
      }
    });
  }
  // Joining comes before the counters are read, and a std::thread destroyed while still joinable
  // would end the program.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, (std::array<int, 4>{}));
}

TEST(AsInteger, RefusesFractionExponentAndRange) {
  EXPECT_EQ(as_integer(*parse("1")), 1);
  EXPECT_EQ(as_integer(*parse("-5")), -5);
  EXPECT_EQ(as_integer(*parse("9223372036854775807")), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(as_integer(*parse("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
  EXPECT_FALSE(as_integer(*parse("1.0")));
  EXPECT_FALSE(as_integer(*parse("1e2")));
  EXPECT_FALSE(as_integer(*parse("1E0")));
  // This is 2^63, one past the int64 maximum. It parses as an unsigned integer, so as_integer has
  // to check the range and not just the kind.
  EXPECT_FALSE(as_integer(*parse("9223372036854775808")));
  EXPECT_FALSE(as_integer(*parse("18446744073709551615")));
  EXPECT_FALSE(as_integer(*parse("18446744073709551616")));
  EXPECT_FALSE(as_integer(*parse("-9223372036854775809")));
  EXPECT_FALSE(as_integer(*parse("\"1\"")));
  EXPECT_FALSE(as_integer(*parse("true")));
  EXPECT_FALSE(as_integer(*parse("null")));
}

TEST(ObjectReader, IntegerReadersRefuseInexactNumbers) {
  for (const char* text :
       {R"({"n":1.0})", R"({"n":1e2})", R"({"n":9223372036854775808})", R"({"n":-1.5})", R"({"n":"3"})"}) {
    auto doc = parse(text);
    ASSERT_TRUE(doc) << text;
    ObjectReader r(*doc);
    r.integer("n");
    EXPECT_FALSE(r.ok()) << text;
    // A second reader is needed because the first has already failed.
    ObjectReader o(*doc);
    // A present but unusable value gives no result and also fails the reader; it is not passed off
    // as absent.
    EXPECT_FALSE(o.opt_integer("n"));
    EXPECT_FALSE(o.ok()) << text;
  }
  auto doc = parse(R"({"n":42})");
  ObjectReader r(*doc);
  EXPECT_EQ(r.integer("n"), 42);
  EXPECT_TRUE(r.ok());
}

TEST(ObjectReader, NullWhereNotAllowed) {
  auto doc = parse(R"({"t":null,"b":null,"i":null,"d":null})");
  ASSERT_TRUE(doc);
  {
    ObjectReader r(*doc);
    r.text("t");
    EXPECT_FALSE(r.ok());
  }
  {
    ObjectReader r(*doc);
    r.boolean("b");
    EXPECT_FALSE(r.ok());
  }
  {
    ObjectReader r(*doc);
    r.integer("i");
    EXPECT_FALSE(r.ok());
  }
  {
    ObjectReader r(*doc);
    r.number("d");
    EXPECT_FALSE(r.ok());
  }
  {
    // Optional fields take null as absent.
    ObjectReader r(*doc);
    EXPECT_FALSE(r.opt_text("t"));
    EXPECT_FALSE(r.opt_boolean("b"));
    EXPECT_FALSE(r.opt_integer("i"));
    EXPECT_FALSE(r.opt_number("d"));
    // One reader went through all four calls, so a failure in any of them would show here.
    EXPECT_TRUE(r.ok());
  }
}

TEST(ObjectReader, MissingAndWrongTypes) {
  auto doc = parse(R"({"t":1,"b":"true","extra":{}})");
  ASSERT_TRUE(doc);
  {
    ObjectReader r(*doc);
    r.text("missing");
    EXPECT_FALSE(r.ok());
  }
  {
    ObjectReader r(*doc);
    EXPECT_FALSE(r.opt_text("t"));
    EXPECT_FALSE(r.ok());
  }
  {
    ObjectReader r(*doc);
    r.boolean("b");
    EXPECT_FALSE(r.ok());
  }
  {
    ObjectReader r(*doc);
    EXPECT_FALSE(r.opt_text("missing"));
    EXPECT_TRUE(r.ok());  // unknown keys are skipped, missing optionals are fine
  }
}

TEST(ObjectReader, NotAnObject) {
  auto doc = parse("[1]");
  ObjectReader r(*doc);
  // The reader has failed before any field is asked for.
  EXPECT_FALSE(r.ok());
}

TEST(ObjectReader, ARecordGivenAsAnArrayOfItsValues) {
  // The order gives the positions in the array form: id is item 0, count item 1, note item 2.
  static constexpr std::array<std::string_view, 3> kFields = {"id", "count", "note"};
  auto doc = parse(R"(["a", 5])");
  ObjectReader r(*doc, kFields);
  EXPECT_EQ(r.text("id"), "a");
  EXPECT_EQ(r.integer("count"), 5);
  EXPECT_FALSE(r.opt_text("note"));  // missing at the end: absent
  EXPECT_TRUE(r.ok());

  auto too_many = parse(R"(["a", 5, null, 1])");
  // Four values for three fields are refused on construction.
  EXPECT_FALSE(ObjectReader(*too_many, kFields).ok());
  auto short_one = parse(R"(["a"])");
  ObjectReader s(*short_one, kFields);
  // Item 1 does not exist in a one-item array, so the required count is missing.
  s.integer("count");
  EXPECT_FALSE(s.ok());
  // Without a field order an array is no record.
  EXPECT_FALSE(ObjectReader(*doc).ok());
  // The object form still reads by name.
  auto object = parse(R"({"count":2,"id":"b"})");
  ObjectReader o(*object, kFields);
  EXPECT_EQ(o.text("id"), "b");
  EXPECT_TRUE(o.ok());
}

TEST(ObjectReader, DefaultsForAbsentKeysButNullIsRefused) {
  auto doc = parse(R"({"t":"x","n":null})");
  ObjectReader r(*doc);
  EXPECT_EQ(r.text_or("t", "d"), "x");
  EXPECT_EQ(r.text_or("absent", "d"), "d");
  EXPECT_EQ(r.integer_or("absent", 7), 7);
  EXPECT_TRUE(r.boolean_or("absent", true));
  EXPECT_TRUE(r.ok());
  // The key "n" is present with null, so the default does not apply. Each of the three readers
  // gets a fresh ObjectReader, as one failure would hide the others.
  for (int field = 0; field < 3; ++field) {
    ObjectReader n(*doc);
    if (field == 0) n.text_or("n", "d");
    if (field == 1) n.integer_or("n", 0);
    if (field == 2) n.boolean_or("n", true);
    EXPECT_FALSE(n.ok()) << field;
  }
}

TEST(ObjectReader, ATextWithThreeStates) {
  auto doc = parse(R"({"null":null,"text":"s","number":1})");
  ObjectReader r(*doc);
  EXPECT_EQ(r.text_or_null("absent"), std::nullopt);
  // The outer optional tells whether the key is there, the inner one whether it holds text: null
  // gives a set outer with an empty inner, an absent key an empty outer.
  EXPECT_EQ(r.text_or_null("null"), std::optional<std::optional<std::string>>(std::optional<std::string>()));
  EXPECT_EQ(r.text_or_null("text"), std::optional<std::optional<std::string>>("s"));
  EXPECT_TRUE(r.ok());
  r.text_or_null("number");
  EXPECT_FALSE(r.ok());
}

TEST(ObjectReader, Lists) {
  auto doc = parse(R"({"a":[1],"n":null,"o":{}})");
  ObjectReader r(*doc);
  EXPECT_EQ(r.list("a")->size(), 1u);
  EXPECT_EQ(r.opt_list("absent"), nullptr);
  EXPECT_TRUE(r.ok());
  for (const char* key : {"n", "o", "absent"}) {
    ObjectReader l(*doc);
    l.list(key);
    EXPECT_FALSE(l.ok()) << key;
  }
  ObjectReader o(*doc);
  // Null is refused here, unlike in opt_text or opt_integer, which take it as absent.
  o.opt_list("n");
  EXPECT_FALSE(o.ok());
}

TEST(StrictWrite, CompactAndPretty) {
  // The ordered type keeps insertion order, so "b" stays ahead of "a"; plain nlohmann::json would
  // sort the keys.
  nlohmann::ordered_json v;
  v["b"] = 1;
  v["a"] = nlohmann::ordered_json::array({true, nullptr});
  EXPECT_EQ(write(v), R"({"b":1,"a":[true,null]})");
  EXPECT_EQ(write_pretty(v), "{\n  \"b\": 1,\n  \"a\": [\n    true,\n    null\n  ]\n}");
}

TEST(StrictWrite, InvalidUtf8Fails) {
  nlohmann::ordered_json v;
  // A lone FF byte can be stored in the value; the failure comes when it is written.
  v["a"] = std::string("\xFF");
  std::string err;
  EXPECT_FALSE(write(v, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(write_pretty(v));
}

}  // namespace
}  // namespace tavrena::strict_json
