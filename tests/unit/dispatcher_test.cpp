// The dispatcher: how the binder reads a row from its function, the argument and part step,
// how calls run and are answered, and the joined table walked as a whole. The rows here are
// the test's own; the areas' rows are tested with their areas.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "recording_reply.hpp"
#include "temp_dir.hpp"
#include "test_app.hpp"

namespace tavrena::commands {

// A part the test registers, and one that names itself.
struct Counter {
  // Atomic because "count" is an async row: ManyAsyncCallsAnswerEachOnce starts 40 calls before it
  // waits for any, so increments can overlap and must still add up to exactly 40.
  std::atomic<int> n{0};
};
struct Store {
  // The name by which a need for this part is listed and refused, as in "command store_only: Store
  // is not available". Counter declares none, so its needs are reported as "AppState".
  static constexpr std::string_view kPartName = "Store";
  std::string kept;
};

// A checked type of the test: an even whole number whose reader refuses 4.
struct Even {
  std::int64_t value = 0;
};
template <>
struct Arg<Even> : ArgBase {
  using Value = Even;
  // Acceptance has two stages. The check judges the JSON form, and read makes the value and may
  // still refuse it with an empty optional. So 3 fails the check, 4 passes the check and fails in
  // read, and 2 passes both. Either refusal is worded with refused_as.
  static constexpr ArgType type = ArgType::Checked;
  static constexpr std::string_view name = "Even";
  static constexpr std::string_view refused_as = "an even number";
  // The integer test stands first so that the conversion and the remainder are evaluated for
  // integers alone; text or 1.5 gives false instead of an exception from get.
  static constexpr bool (*check)(const nlohmann::json&) = [](const nlohmann::json& v) {
    return v.is_number_integer() && v.get<std::int64_t>() % 2 == 0;
  };
  // Tests no type itself, so it relies on the check having passed: get would throw on a value that
  // is not a number.
  static std::optional<Value> read(const nlohmann::json& v) {
    if (v.get<std::int64_t>() == 4) return std::nullopt;
    return Even{v.get<std::int64_t>()};
  }
  // Must satisfy both the check and read, because valid_args builds whole calls from these
  // examples. The value 4 would not do here: it is even, but read refuses it.
  static nlohmann::json example() { return 2; }
  // What the joined table shows as this argument's type: a plain tag that the interface knows,
  // instead of the name "Even".
  static nlohmann::ordered_json shape() { return "whole"; }
};

// An enumeration that travels as one of its texts.
enum class Light : std::uint8_t { Green, Amber, Red };
// The unnamed parameter serves only to select the overload by its type. The order of the entries
// shows in two places that the tests compare as text: the refusal, "green", "amber" or "red", and
// the table's choice list.
constexpr auto choices(Light) {
  return std::array{records::Choice{Light::Green, "green"}, records::Choice{Light::Amber, "amber"},
                    records::Choice{Light::Red, "red"}};
}

// A record the test reads itself.
struct Pair {
  std::string a;
  static constexpr auto fields() { return std::tuple{records::required("a", &Pair::a)}; }
};
template <>
struct Arg<Pair> : ArgBase {
  using Value = Pair;
  static constexpr ArgType type = ArgType::Record;
  static constexpr std::string_view name = "Pair";
  // Settles both the presence and the type of "a", so an empty object and an array are refused
  // alike. As no refused_as is declared here, the refusal uses the type's name: "must be Pair".
  static std::optional<Value> read(const nlohmann::json& v) {
    // contains comes first because indexing a const JSON object with a key it lacks is undefined.
    // It also gives false for anything that is not an object, so an array never reaches the index.
    if (!v.contains("a") || !v["a"].is_string()) return std::nullopt;
    return Pair{v["a"].get<std::string>()};
  }
  static nlohmann::json example() { return {{"a", "x"}}; }
  static nlohmann::ordered_json shape() { return records::read_shape<Pair>(); }
};

namespace {

// What "echo" answers: its arguments as it read them (the bytes by their number).
struct Echo {
  std::string text;
  bool flag = false;
  double number = 0;
  std::int64_t whole = 0;
  std::vector<std::string> texts;
  // Holds the number of bytes, not the bytes themselves; the example argument has two of them, so
  // the echoed answer shows 2.
  std::size_t bytes = 0;
  std::optional<std::string> maybe;
  // The order of this tuple is the order of the keys in the answer. ArgumentsReachTheFunction
  // compares the complete text, so moving a field here breaks that test.
  static constexpr auto fields() {
    using R = Echo;
    using records::field;
    return std::tuple{field("text", &R::text),   field("flag", &R::flag),   field("number", &R::number),
                      field("whole", &R::whole), field("texts", &R::texts), field("bytes", &R::bytes),
                      field("maybe", &R::maybe)};
  }
};

using tavrena::testing::RecordingReply;
using ::testing::HasSubstr;
using Kind = RecordingReply::Kind;

// The binder takes the types from each lambda's parameters and the names from the key list, in the
// same order. Parts and the app handle are parameters without a key. The position of a row matters
// too: JsonForm picks "echo", "two" and "even" by the indices 0, 5 and 6, so a new row belongs at
// the end.
Rows test_rows() {
  constexpr auto S = Mode::Sync;
  constexpr auto A = Mode::Async;
  return {
      row("echo", S, {"text", "flag", "number", "whole", "texts", "bytes", "maybe"},
          [](std::string_view text, bool flag, double number, std::int64_t whole, const std::vector<std::string>& texts,
             const Bytes& bytes, const std::optional<std::string>& maybe) {
            return Echo{std::string(text), flag, number, whole, texts, bytes.data.size(), maybe};
          }),
      row("count", A, {}, [](Counter& counter) { return ++counter.n; }),
      row("count_sync", S, {}, [](Counter& counter) { return ++counter.n; }),
      row("keep", S, {"text"},
          [](Counter& counter, Store& store, const std::string& text) {
            // Leaves a trace in both parts, so a test can see from either one whether the body
            // ran.
            ++counter.n;
            store.kept = text;
          }),
      row("store_only", S, {}, [](const Store& store) { return store.kept; }),
      row("two", A, {"first", "second"},
          [](std::string_view first, std::string_view second) { return std::string(first) + std::string(second); }),
      row("even", S, {"n"}, [](Even even) { return even.value; }),
      row("pair", S, {"p"}, [](const Pair& pair) { return pair.a; }),
      row("next_light", S, {"light"},
          [](Light light) {
            // Steps to the next declared value and wraps at the end: amber is 1 and becomes 2,
            // red, while red goes back to green because 3 is no declared light.
            return light == Light::Red ? Light::Green : static_cast<Light>(static_cast<int>(light) + 1);
          }),
      row("fails", A, {}, []() -> Status<> { return ApiError(ApiErrorKind::Invalid); }),
      row("done", S, {}, []() -> Status<> { return Done{}; }),
      row("nothing", S, {}, [] {}),
      row("maybe_none", S, {}, []() -> Result<std::optional<std::string>> { return std::optional<std::string>(); }),
      row("optional_part", S, {}, [](Counter* counter) { return counter != nullptr; }),
      row("handle", S, {}, [](const AppHandle& app) { return app.config == nullptr; }),
  };
}

// The payload type decides what events_json lists: std::string gives a text shape, and
// std::nullptr_t gives a payload of null.
constexpr Event<std::string> kTestOne{"test:one"};
constexpr Event<std::nullptr_t> kTestTwo{"test:two"};

const CommandTable& test_table() {
  // Built on the first call and kept until the program ends, so the specs that spec_of hands out
  // and the table pointer in the fixture stay valid across tests.
  static const CommandTable table({Area{test_rows(), {event_spec(kTestOne), event_spec(kTestTwo)}}});
  return table;
}

const CommandSpec& spec_of(std::string_view name) {
  const auto* spec = test_table().find(name);
  // A misspelt row name throws, so the test fails with that name in the message and no null spec
  // is dereferenced.
  if (spec == nullptr) throw std::invalid_argument(std::string(name));
  return *spec;
}

// Runs the argument and part step alone, without the row's body. The result is the refusal's text,
// or empty when the call is accepted, so EXPECT_TRUE on it means refused and EXPECT_FALSE means
// accepted.
std::optional<std::string> check(std::string_view name, const nlohmann::json& args, const Parts& parts) {
  return check_call(spec_of(name), args, parts);
}

// A valid call of a row, from its argument types' examples.
nlohmann::json valid_args(const CommandSpec& spec) {
  // Starts as an empty object, because a row without arguments would otherwise leave the value
  // null, which is not the same as an object without keys.
  nlohmann::json args = nlohmann::json::object();
  // Optional arguments are filled in as well: "maybe" of "echo" becomes "abc", so a test that
  // wants it absent has to erase it.
  for (const auto& a : spec.args) args[std::string(a.key)] = a.example();
  return args;
}

// GoogleTest makes a new fixture for each test, so the counter starts at 0 and the kept text empty
// every time, while the table is shared. The parts hold the same objects as counter_ and store_,
// which lets a test read directly what a row's body has written.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto parts = std::make_shared<Parts>();
    parts->put(counter_);
    parts->put(store_);
    dispatcher_.table = &test_table();
    dispatcher_.parts = parts;
  }

  // Sends one command and returns the recorded answer, whichever thread it comes from. The handled
  // pointer is optional and receives what invoke_handler returned.
  RecordingReply::Answer call(const std::string& name, nlohmann::json args = nlohmann::json::object(),
                              bool* handled = nullptr) {
    auto reply = std::make_shared<RecordingReply>();
    const bool h = invoke_handler(desktop::Invoke{name, std::move(args), reply}, dispatcher_);
    if (handled) *handled = h;
    // A name that is not in the table is never answered, so the record is taken as it stands;
    // waiting would be for an answer that does not come.
    if (!h) return reply->get();
    return reply->wait();
  }

  std::shared_ptr<Counter> counter_ = std::make_shared<Counter>();
  std::shared_ptr<Store> store_ = std::make_shared<Store>();
  Dispatcher dispatcher_;
};

// ---- the binder ---------------------------------------------------------------------------

TEST(Binder, ReadsTheArgumentsFromTheSignatureInTheKeysOrder) {
  const auto& echo = spec_of("echo");
  const std::vector<std::pair<std::string_view, ArgType>> expected = {
      {"text", ArgType::Text},   {"flag", ArgType::Bool},      {"number", ArgType::Number},
      {"whole", ArgType::Whole}, {"texts", ArgType::TextList}, {"bytes", ArgType::ByteList},
      {"maybe", ArgType::Text},
  };
  // An ASSERT, so that a list of another length ends the test here and the loop below does not
  // index past its end.
  ASSERT_EQ(echo.args.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(echo.args[i].key, expected[i].first);
    EXPECT_EQ(echo.args[i].type, expected[i].second) << expected[i].first;
    // True for index 6 alone, since 6 + 1 equals the seven expected entries: "maybe" has to be
    // optional, and the six before it must not be.
    EXPECT_EQ(echo.args[i].optional, i + 1 == expected.size()) << "only a std::optional is optional";
  }
  EXPECT_TRUE(echo.parts.empty());
  const auto& even = spec_of("even");
  ASSERT_EQ(even.args.size(), 1u);
  EXPECT_EQ(even.args[0].type, ArgType::Checked);
  EXPECT_EQ(even.args[0].record, "Even");
  EXPECT_EQ(spec_of("pair").args[0].type, ArgType::Record);
}

TEST(Binder, ReadsThePartsFromTheSignatureInItsOrder) {
  const auto& keep = spec_of("keep");
  ASSERT_EQ(keep.parts.size(), 2u);
  EXPECT_EQ(keep.parts[0].type, std::type_index(typeid(Counter)));
  EXPECT_EQ(keep.parts[0].name, "AppState") << "a part that does not name itself is of the shared state";
  EXPECT_EQ(keep.parts[1].type, std::type_index(typeid(Store)));
  EXPECT_EQ(keep.parts[1].name, "Store");
  // The body has three parameters, but Counter and Store are parts and take no key, which leaves
  // "text" as the one argument.
  ASSERT_EQ(keep.args.size(), 1u);
  // The handle and optional parts are no needs.
  EXPECT_TRUE(spec_of("handle").parts.empty());
  EXPECT_TRUE(spec_of("optional_part").parts.empty());
}

// These mistakes end the process instead of throwing, so EXPECT_DEATH runs each statement in a
// child process and matches its error output against the text. GoogleTest runs suites whose names
// end in DeathTest before the others.
TEST(BinderDeathTest, KeysThatDoNotMatchTheArgumentsStopTheTableBuild) {
  EXPECT_DEATH(row("x", Mode::Sync, {"a", "b"}, [](bool) {}), "x has more keys than arguments");
  EXPECT_DEATH(row("y", Mode::Sync, {}, [](bool) {}), "y has more arguments than keys");
  EXPECT_DEATH(CommandTable(Rows{row("z", Mode::Sync, {}, [] {}), row("z", Mode::Sync, {}, [] {})}), "z occurs twice");
  constexpr Event<bool> kTwice{"a:b"};
  // Each area is valid by itself; the clash on "a:b" appears when the areas are joined into one
  // table.
  EXPECT_DEATH(CommandTable({Area{{}, {event_spec(kTwice)}}, Area{{}, {event_spec(kTwice)}}}), "a:b is declared twice");
}

TEST(Binder, TheTableJoinsTheAreasEvents) {
  EXPECT_EQ(test_table().events_json().dump(),
            R"([{"name":"test:one","payload":{"type":"text","nullable":false}},{"name":"test:two","payload":null}])");
  EXPECT_TRUE(test_table().declares_event("test:two"));
  EXPECT_FALSE(test_table().declares_event("test:three"));
}

TEST(Binder, UnregisteredPartsAreListedPerRow) {
  Parts none;
  const auto missing = unregistered_parts(test_table(), none);
  EXPECT_THAT(missing, ::testing::Contains(HasSubstr("count: ")));
  EXPECT_THAT(missing, ::testing::Contains(HasSubstr("store_only: ")));
  // "keep" takes two parts and so gives two entries, one for each missing part. A refused call
  // differs: it names just the first missing part.
  EXPECT_EQ(std::count_if(missing.begin(), missing.end(), [](const auto& m) { return m.starts_with("keep: "); }), 2);
  Parts all;
  all.put(std::make_shared<Counter>());
  all.put(std::make_shared<Store>());
  EXPECT_THAT(unregistered_parts(test_table(), all), ::testing::IsEmpty());
}

// ---- the argument and part step ------------------------------------------------------------

TEST(CheckCall, MissingArgument) {
  Parts none;
  EXPECT_TRUE(check("store_only", nlohmann::json::object(), none));
  // "two" takes no parts, so the empty Parts cannot be the cause of a refusal in the checks on it
  // below.
  const auto& two_args = nlohmann::json{{"first", "a"}, {"second", "b"}};
  EXPECT_FALSE(check("two", two_args, none));
  EXPECT_EQ(check("two", nlohmann::json::object(), none), "command two: missing argument \"first\"");
  EXPECT_TRUE(check("two", nullptr, none)) << "no arguments object at all";
  // A key that is present with null counts as a wrong type, not as missing, when the argument is
  // not optional. The message therefore says "must be text".
  EXPECT_EQ(check("two", nlohmann::json{{"first", nullptr}, {"second", "b"}}, none),
            "command two: argument \"first\" must be text");
  EXPECT_TRUE(check("two", nlohmann::json{{"First", "a"}, {"second", "b"}}, none)) << "keys are case-sensitive";
}

TEST(CheckCall, WrongTypes) {
  Parts none;
  struct Case {
    nlohmann::json value;
    const char* key;
    bool accepted;
  };
  // Each case below replaces one argument of this valid call, so a refusal can come from that
  // argument alone.
  const auto base = valid_args(spec_of("echo"));
  // The cases sit on the edges of the types. 9223372036854775808 is one more than a std::int64_t
  // can hold, and 256 is one more than a byte can hold. A whole 12 is still a number, but 1 is no
  // flag. Null passes for "maybe" because that argument is optional.
  const std::vector<Case> cases = {
      {5, "text", false},
      {"true", "flag", false},
      {1, "flag", false},
      {"12", "number", false},
      {12, "number", true},
      {-1, "whole", true},
      {1.5, "whole", false},
      {9223372036854775808ull, "whole", false},
      {nlohmann::json::array({"a", 1}), "texts", false},
      {"a", "texts", false},
      {nlohmann::json::array({0, 256}), "bytes", false},
      {nlohmann::json::array({-1}), "bytes", false},
      {nlohmann::json::array({1.5}), "bytes", false},
      {nlohmann::json::array({0, 255}), "bytes", true},
      {5, "maybe", false},
      {nullptr, "maybe", true},
  };
  for (const auto& c : cases) {
    auto args = base;
    args[c.key] = c.value;
    const auto refusal = check("echo", args, none);
    // check gives no text when it accepts, so the negated optional is true for exactly the
    // accepted calls.
    EXPECT_EQ(!refusal, c.accepted) << c.key << ' ' << c.value.dump() << ": " << refusal.value_or("");
  }
  auto without_optional = base;
  without_optional.erase("maybe");
  EXPECT_FALSE(check("echo", without_optional, none));
  EXPECT_EQ(check("even", nlohmann::json{{"n", 3}}, none), "command even: argument \"n\" must be an even number");
  EXPECT_EQ(check("pair", nlohmann::json{{"p", nlohmann::json::array()}}, none),
            "command pair: argument \"p\" must be Pair");
}

// An enumeration is named by its texts in a refusal and read as its value.
TEST_F(DispatcherTest, AChoiceTakesOnlyItsOwnTexts) {
  Parts none;
  // "Red" differs from a valid text only by its capital, 1 is the number behind amber but numbers
  // are not taken, and the last value, a default JSON value, is null.
  for (const auto& light : {nlohmann::json("Red"), nlohmann::json("blue"), nlohmann::json(1), nlohmann::json()}) {
    EXPECT_EQ(check("next_light", nlohmann::json{{"light", light}}, none),
              "command next_light: argument \"light\" must be \"green\", \"amber\" or \"red\"")
        << light.dump();
  }
  EXPECT_EQ(call("next_light", {{"light", "amber"}}).text, R"("red")");
  EXPECT_EQ(call("next_light", {{"light", "red"}}).text, R"("green")");
}

// The table tells the interface each argument by its tag and each row's answer by its shape.
TEST(Binder, TheTableShowsEachRowsArgumentsByTagAndItsAnswer) {
  const auto table = test_table().to_json();
  const auto row_of = [&](std::string_view name) {
    for (const auto& row : table) {
      if (row["name"] == name) return row;
    }
    return nlohmann::ordered_json();
  };
  // A list of texts is shown as an object, while a list of bytes has a tag of its own. The
  // optional text appears as plain "text", because its optionality is told by a separate key.
  std::vector<std::string> tags;
  const auto echo = row_of("echo");
  for (const auto& arg : echo["args"]) tags.push_back(arg["type"].dump());
  EXPECT_THAT(tags, ::testing::ElementsAre(R"("text")", R"("bool")", R"("number")", R"("whole")", R"({"list":"text"})",
                                           R"("bytes")", R"("text")"));
  EXPECT_EQ(row_of("even")["args"][0]["type"], "whole") << "a checked type shows the shape it takes";
  EXPECT_EQ(row_of("pair")["args"][0]["type"].dump(),
            R"({"record":"Pair","fields":[{"key":"a","type":"text","optional":false,"nullable":false}]})")
      << "a record argument shows its fields as its reader takes them";
  EXPECT_EQ(row_of("next_light")["args"][0].dump(),
            R"({"key":"light","type":{"choice":["green","amber","red"]},"optional":false})");

  // Presence is checked before the null checks below: indexing a JSON value that is not const adds
  // a missing key as null, so is_null alone could not tell a missing answer from one that is null.
  for (const auto& row : table) EXPECT_TRUE(row.contains("answer")) << row["name"];
  for (const char* name : {"keep", "fails", "done", "nothing"}) EXPECT_TRUE(row_of(name)["answer"].is_null()) << name;
  EXPECT_EQ(row_of("count")["answer"].dump(), R"({"type":"whole","nullable":false})");
  EXPECT_EQ(row_of("maybe_none")["answer"].dump(), R"({"type":"text","nullable":true})");
  EXPECT_EQ(row_of("next_light")["answer"].dump(), R"({"type":{"choice":["green","amber","red"]},"nullable":false})");
  EXPECT_EQ(row_of("echo")["answer"]["type"]["record"], "Echo");
  // One entry for each of the seven members that the Echo record lists in its fields.
  EXPECT_EQ(row_of("echo")["answer"]["type"]["fields"].size(), 7u);
}

TEST(CheckCall, ArgumentsInTableOrder) {
  Parts none;
  // Both arguments are at fault here: "first" is missing and "second" is a number. The refusal
  // names "first" because the keys are taken in the row's order, whatever kind of fault each has.
  EXPECT_THAT(check("two", nlohmann::json{{"second", 1}}, none).value_or(""), HasSubstr("\"first\""));
}

TEST(CheckCall, UnregisteredPart) {
  Parts none;
  EXPECT_EQ(check("keep", nlohmann::json{{"text", "a"}}, none), "command keep: AppState is not available");
  EXPECT_EQ(check("store_only", nlohmann::json::object(), none), "command store_only: Store is not available");
  Parts counter_only;
  counter_only.put(std::make_shared<Counter>());
  // With Counter registered, the part step gets past the first need and stops at the second, so
  // the message changes from AppState to Store.
  EXPECT_EQ(check("keep", nlohmann::json{{"text", "a"}}, counter_only), "command keep: Store is not available");
  // Arguments are taken before parts: a bad argument is what is reported.
  EXPECT_THAT(check("keep", nlohmann::json::object(), none).value_or(""), HasSubstr("\"text\""));
  // Rows that take no part, or only optional ones and the handle, pass without any.
  EXPECT_FALSE(check("nothing", nlohmann::json::object(), none));
  EXPECT_FALSE(check("optional_part", nlohmann::json::object(), none));
  EXPECT_FALSE(check("handle", nlohmann::json::object(), none));
}

// ---- invoke_handler and the answers ----------------------------------------------------

TEST_F(DispatcherTest, UnknownNameIsNotHandled) {
  // Names are matched exactly, so a capital, a trailing space or an empty name finds no row.
  for (const char* name : {"no_such_command", "Echo", "ECHO", "echo ", ""}) {
    auto reply = std::make_shared<RecordingReply>();
    EXPECT_FALSE(invoke_handler(desktop::Invoke{name, nlohmann::json::object(), reply}, dispatcher_)) << name;
    // The false return is the only sign to the caller; the reply stays untouched.
    EXPECT_FALSE(reply->answered()) << name;
  }
}

TEST_F(DispatcherTest, ArgumentsReachTheFunction) {
  const auto answer = call("echo", valid_args(spec_of("echo")));
  ASSERT_EQ(answer.kind, Kind::Value) << answer.text;
  EXPECT_EQ(answer.text,
            R"({"text":"abc","flag":true,"number":42.5,"whole":1,"texts":["a","b"],"bytes":2,"maybe":"abc"})");
  auto args = valid_args(spec_of("echo"));
  args["maybe"] = "here";
  EXPECT_THAT(call("echo", args).text, HasSubstr(R"("maybe":"here")"));
  EXPECT_EQ(call("two", {{"first", "a"}, {"second", "b"}}).text, R"("ab")");
}

TEST_F(DispatcherTest, RefusedCallNeverReachesTheFunction) {
  // Four ways for "text" to be wrong: missing, null, a number and an array. Each must be refused
  // before the body of "keep" runs.
  for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"text", nullptr}}, nlohmann::json{{"text", 5}},
                           nlohmann::json{{"text", nlohmann::json::array()}}}) {
    bool handled = false;
    const auto answer = call("keep", args, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(answer.kind, Kind::Refusal) << args.dump();
    EXPECT_THAT(answer.text, HasSubstr("\"text\"")) << args.dump();
    // A refusal counts as the call's answer and must be given once, just like a value.
    EXPECT_EQ(answer.answers, 1);
  }
  EXPECT_EQ(counter_->n, 0);
  EXPECT_EQ(store_->kept, "");
}

TEST_F(DispatcherTest, AValueItsReaderRefusesIsRefusedAsMistyped) {
  EXPECT_EQ(call("even", {{"n", 2}}).text, "2");
  // 4 passes the check of Even and is turned down by its reader, yet the text is the same as for
  // 3, which fails the check. The caller does not learn at which stage a value was refused.
  const auto refused = call("even", {{"n", 4}});
  EXPECT_EQ(refused.kind, Kind::Refusal);
  EXPECT_EQ(refused.text, "command even: argument \"n\" must be an even number");
  const auto pair = call("pair", {{"p", nlohmann::json::object()}});
  EXPECT_EQ(pair.kind, Kind::Refusal);
  EXPECT_EQ(pair.text, "command pair: argument \"p\" must be Pair");
}

TEST_F(DispatcherTest, OptionalArgumentNullIsAbsent) {
  auto without = valid_args(spec_of("echo"));
  without.erase("maybe");
  auto with_null = without;
  with_null["maybe"] = nullptr;
  // Both calls leave the std::optional empty, so the answers must agree to the last character.
  EXPECT_EQ(call("echo", with_null).text, call("echo", without).text);
  // A present value of the wrong type is not treated as absent, even for an optional argument.
  auto mistyped = without;
  mistyped["maybe"] = 1;
  EXPECT_EQ(call("echo", mistyped).kind, Kind::Refusal);
}

TEST_F(DispatcherTest, ExtraKeysIgnored) {
  const auto plain = call("two", {{"first", "a"}, {"second", "b"}});
  const auto extra = call("two", {{"first", "a"}, {"second", "b"}, {"third", 1}});
  EXPECT_EQ(extra.kind, Kind::Value);
  EXPECT_EQ(extra.text, plain.text);
}

TEST_F(DispatcherTest, NoValueAnswersNull) {
  EXPECT_EQ(call("keep", {{"text", "k"}}).text, "null");
  EXPECT_EQ(store_->kept, "k");
  EXPECT_EQ(call("nothing").text, "null");
  EXPECT_EQ(call("done").text, "null");
  EXPECT_EQ(call("maybe_none").text, "null");
  // The same return type as "done", but holding an error, so the answer is of kind Error instead
  // of a null value. This row is async; call waits for its answer all the same.
  const auto failed = call("fails");
  EXPECT_EQ(failed.kind, Kind::Error);
  EXPECT_THAT(failed.text, HasSubstr(R"("kind":"invalid")"));
}

TEST_F(DispatcherTest, OptionalPartsAndTheHandle) {
  EXPECT_EQ(call("optional_part").text, "true");
  // Replaces the registered parts with an empty set. "optional_part" still runs and now receives a
  // null pointer, where a row with a Counter reference would be refused.
  dispatcher_.parts = std::make_shared<Parts>();
  EXPECT_EQ(call("optional_part").text, "false");
  // No app handle was set on these Parts, so the row sees a handle whose config pointer is null
  // and answers true.
  EXPECT_EQ(call("handle").text, "true");
}

TEST_F(DispatcherTest, SyncCommandAnswersOnTheCallingThreadBeforeReturning) {
  auto reply = std::make_shared<RecordingReply>();
  ASSERT_TRUE(invoke_handler(desktop::Invoke{"count_sync", nlohmann::json::object(), reply}, dispatcher_));
  // Checked straight after the return and without a wait, because waiting would hide a sync row
  // that answers late.
  ASSERT_TRUE(reply->answered());
  EXPECT_EQ(reply->get().thread, std::this_thread::get_id());
}

TEST_F(DispatcherTest, AsyncCommandAnswersFromAnotherThread) {
  auto reply = std::make_shared<RecordingReply>();
  ASSERT_TRUE(invoke_handler(desktop::Invoke{"count", nlohmann::json::object(), reply}, dispatcher_));
  const auto answer = reply->wait();
  ASSERT_NE(answer.kind, Kind::None) << "no answer";
  EXPECT_NE(answer.thread, std::this_thread::get_id());
  EXPECT_EQ(answer.answers, 1);
}

// An async row's arguments are checked in its task too, not before invoke_handler returns. The
// call counts as handled, and the refusal arrives from another thread like any other answer of
// such a row.
TEST_F(DispatcherTest, AsyncRefusalAlsoComesFromTheTask) {
  auto reply = std::make_shared<RecordingReply>();
  ASSERT_TRUE(invoke_handler(desktop::Invoke{"two", nlohmann::json::object(), reply}, dispatcher_));
  const auto answer = reply->wait();
  EXPECT_EQ(answer.kind, Kind::Refusal);
  EXPECT_NE(answer.thread, std::this_thread::get_id());
}

TEST_F(DispatcherTest, ManyAsyncCallsAnswerEachOnce) {
  std::vector<std::shared_ptr<RecordingReply>> replies;
  // The calls are all issued before the first wait, so many of them can be in flight together.
  for (int i = 0; i < 40; ++i) {
    auto reply = std::make_shared<RecordingReply>();
    replies.push_back(reply);
    ASSERT_TRUE(invoke_handler(desktop::Invoke{"count", nlohmann::json::object(), reply}, dispatcher_));
  }
  for (const auto& r : replies) {
    const auto answer = r->wait();
    EXPECT_NE(answer.kind, Kind::None);
    EXPECT_EQ(answer.answers, 1);
  }
  // Read after every reply has been waited for. A body raises the counter before its answer
  // exists, so no increment is still to come at this point.
  EXPECT_EQ(counter_->n, 40);
}

TEST(Answer, ValueErrorAndRefusal) {
  RecordingReply value;
  // ordered_json keeps the order of insertion, so "b" must come out before "a"; a sorted object
  // would swap them.
  answer(Outcome(nlohmann::ordered_json{{"b", 1}, {"a", 2}}), value);
  EXPECT_EQ(value.get().kind, Kind::Value);
  EXPECT_EQ(value.get().text, R"({"b":1,"a":2})");

  RecordingReply error;
  answer(Outcome(error_from_status(404, "Topilmadi.", std::nullopt)), error);
  EXPECT_EQ(error.get().kind, Kind::Error);
  EXPECT_EQ(error.get().text, R"({"kind":"notFound","message":"Topilmadi.","status":404,"retryAfterSeconds":null})");

  RecordingReply refusal;
  answer(Outcome(Refusal{"nope"}), refusal);
  EXPECT_EQ(refusal.get().kind, Kind::Refusal);
  EXPECT_EQ(refusal.get().text, "nope");
}

TEST(Answer, UnwritableValueBecomesMalformed) {
  RecordingReply reply;
  // The byte FF never occurs in valid UTF-8, so the JSON writer throws on it. The caller must
  // still get an answer, and gets an error of kind "malformed" with its other fields null.
  answer(Outcome(nlohmann::ordered_json(std::string("\xFF"))), reply);
  EXPECT_EQ(reply.get().kind, Kind::Error);
  EXPECT_EQ(reply.get().text, R"({"kind":"malformed","message":null,"status":null,"retryAfterSeconds":null})");
}

// ---- the program's table, walked ----------------------------------------------------------

TEST(CommandTable, EveryRowHasABodyAndAUniqueName) {
  std::set<std::string_view> names;
  for (const auto& spec : command_table()) {
    EXPECT_TRUE(spec.body) << spec.name;
    EXPECT_TRUE(names.insert(spec.name).second) << spec.name << " occurs twice";
  }
  // Guards against an empty table, for which the loop above would pass without checking anything.
  EXPECT_FALSE(names.empty());
}

TEST(CommandTable, EveryArgumentHasAValidExample) {
  Parts none;
  for (const auto& spec : command_table()) {
    for (const auto& a : spec.args) {
      ASSERT_NE(a.example, nullptr) << spec.name << ' ' << a.key;
      const auto refusal = check_call(spec, valid_args(spec), none);
      // Only the part step may refuse: the examples pass the argument step.
      if (refusal) {
        EXPECT_THAT(*refusal, HasSubstr("is not available")) << spec.name;
      }
    }
  }
}

TEST(CommandTable, FindIsExact) {
  // Compares addresses: find_command must return the table's own entry, not an equal copy.
  for (const auto& spec : command_table()) EXPECT_EQ(find_command(spec.name), &spec);
  const std::string name(command_table().rows().front().name);
  std::string upper = name;
  // The parameter is unsigned char because std::toupper is undefined for the negative values a
  // plain char can have.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  std::string first_upper = name;
  first_upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(first_upper[0])));
  // The name with a zero character added differs from the row's name in its length alone, so it
  // catches a comparison that stops at the first zero as C strings do.
  for (const auto& other : {upper, first_upper, name + " ", " " + name, name + std::string(1, '\0'), std::string(),
                            std::string("no_such_command")}) {
    EXPECT_EQ(find_command(other), nullptr) << other;
  }
}

TEST(CommandTable, JsonForm) {
  const auto table = table_json();
  ASSERT_TRUE(table.is_array());
  ASSERT_EQ(table.size(), command_table().size());
  std::size_t i = 0;
  for (const auto& spec : command_table()) {
    const auto& row = table[i++];
    // The four members are name, mode, args and answer.
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row["name"], spec.name);
    EXPECT_EQ(row["mode"], spec.mode == Mode::Sync ? "sync" : "async");
    ASSERT_EQ(row["args"].size(), spec.args.size());
    for (std::size_t k = 0; k < spec.args.size(); ++k) {
      // The type is copied from the row itself, so this comparison settles the key, the optional
      // flag and the order of the three members. The types are judged in the loop further down.
      EXPECT_EQ(row["args"][k].dump(),
                nlohmann::ordered_json(
                    {{"key", spec.args[k].key}, {"type", row["args"][k]["type"]}, {"optional", spec.args[k].optional}})
                    .dump());
    }
  }
  // An area's own argument type shows the fields its reader takes, never its bare name.
  const std::set<std::string> tags = {"text", "bool", "number", "whole", "bytes"};
  for (const auto& row : table) {
    for (const auto& arg : row["args"]) {
      // A type that is text must be one of the known tags. A type that is an object is examined
      // here when it is a record; lists and choices pass without a further look.
      if (arg["type"].is_string()) {
        EXPECT_TRUE(tags.count(arg["type"].get<std::string>())) << row["name"] << " " << arg["key"];
      } else if (arg["type"].contains("record")) {
        EXPECT_FALSE(arg["type"]["fields"].empty()) << row["name"] << " " << arg["key"];
      }
    }
  }
  // The form of one row, byte for byte.
  const CommandTable own(test_rows());
  EXPECT_EQ(own.to_json()[5].dump(),
            R"({"name":"two","mode":"async","args":[{"key":"first","type":"text","optional":false},)"
            R"({"key":"second","type":"text","optional":false}],"answer":{"type":"text","nullable":false}})");
  EXPECT_EQ(own.to_json()[0]["args"][6].dump(), R"({"key":"maybe","type":"text","optional":true})");
  EXPECT_EQ(own.to_json()[6]["args"][0].dump(), R"({"key":"n","type":"whole","optional":false})");
}

TEST(CommandTable, EveryDeclaredEventIsDeclaredOnce) {
  std::set<std::string_view> names;
  // insert reports false for a name already in the set, so the first repeated event fails under
  // its own name.
  for (const auto name : event_names()) EXPECT_TRUE(names.insert(name).second) << name;
  EXPECT_FALSE(names.empty());
}

TEST(CommandTable, EveryCommandAnswersValidArgumentsOnce) {
  tavrena::testing::TempDir dir;
  auto app = tavrena::testing::start_app(dir.path());
  // The message after the stream operator is evaluated only when the assertion fails, so
  // setup_error is dereferenced only when it holds something.
  ASSERT_FALSE(app->setup_error) << *app->setup_error;
  EXPECT_THAT(unregistered_parts(command_table(), app->parts), ::testing::IsEmpty());
  // Every command runs here, so keep built ones away from the user's folders, display,
  // session bus and browser (this test runs in a process of its own under ctest).
  const auto home = dir / "home";
  std::filesystem::create_directories(home);
  for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                          "XDG_RUNTIME_DIR", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
    // The last argument makes setenv replace a value that is already set. The variables change
    // after the app has started and before the first command is sent.
    setenv(var, home.c_str(), 1);
  }
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER"}) unsetenv(var);
  // Names the standard utility true, which exits with success and opens nothing, for commands that
  // launch the browser given in this variable.
  setenv("BROWSER", "true", 1);

  Dispatcher dispatcher;
  dispatcher.table = &command_table();
  // A Parts object of its own, made from the app's, so that the handle is set on it and not on
  // app->parts.
  auto parts = std::make_shared<Parts>(app->parts);
  // The handle points into app. As app is declared before the dispatcher it is destroyed after it,
  // so the pointers hold for the whole loop.
  parts->set_app(AppHandle{&app->config, &app->shell});
  dispatcher.parts = parts;
  for (const auto& spec : command_table()) {
    const std::string name(spec.name);
    auto reply = std::make_shared<RecordingReply>();
    ASSERT_TRUE(invoke_handler(desktop::Invoke{name, valid_args(spec), reply}, dispatcher)) << name;
    // Each command is waited for before the next one is sent, so commands do not overlap and a
    // missing answer is reported under the right name.
    const auto answer = reply->wait();
    ASSERT_NE(answer.kind, Kind::None) << name << " did not answer";
    EXPECT_EQ(answer.answers, 1) << name;
    // A value and an error both pass, since a command may well fail in this bare environment. A
    // refusal does not: the arguments are valid examples and the parts were found complete above.
    if (answer.kind == Kind::Refusal) ADD_FAILURE() << name << " refused valid arguments: " << answer.text;
  }
}

}  // namespace
}  // namespace tavrena::commands
