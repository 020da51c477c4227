// The period check: presets, dates and the span rule, as one table; the argument reader.
#include <gtest/gtest.h>

#include <string>

#include "finance/period.hpp"

namespace tavrena::finance {
namespace {

namespace text = period_text;

// Sends each named query through period_query and compares the outcome: the exact query text, or
// the one message a refusal carries. The helpers ok and no build the rows, the suite hands them
// one by one to a single test body, and the refused flag picks which half of it runs. Rows with
// two faults fix the order in which the rules are tried. Separate tests check day_number and the
// reader that turns a JSON argument into a query.
struct PeriodCase {
  const char* name;
  // Holds preset, from and to in that order; an absent part differs from one holding empty text.
  ReportQuery query;
  // The query text, or the refusal's message.
  std::string expected;
  bool refused;
};

// The braces fill PeriodCase by position, so its field order matters here. The name pointer is
// stored as given and has to outlive the suite, as a literal does.
PeriodCase ok(const char* name, ReportQuery q, std::string text) {
  return {name, std::move(q), std::move(text), false};
}
PeriodCase no(const char* name, ReportQuery q, std::string_view message) {
  return {name, std::move(q), std::string(message), true};
}

// Test names instead of the case's bytes in the output.
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

using S = std::optional<std::string>;
const S none;

class PeriodQuery : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodQuery, AnswersTheQueryTextOrTheFirstBrokenRule) {
  const auto& c = GetParam();
  const auto got = period_query(c.query);
  if (c.refused) {
    // Ends the case on an unexpected success, which would have no error for the checks below to
    // read.
    ASSERT_FALSE(got) << *got;
    EXPECT_EQ(got.error().kind, ApiErrorKind::Invalid);
    EXPECT_EQ(got.error().message, c.expected);
    EXPECT_EQ(got.error().status, std::nullopt);
    EXPECT_EQ(got.error().retry_after_seconds, std::nullopt);
  } else {
    ASSERT_TRUE(got) << got.error().message.value_or("");
    EXPECT_EQ(*got, c.expected);
  }
}

// Both end days count: 2024-01-01 and 2024-04-01 lie 31 + 29 + 31 = 91 days apart, a span of 92,
// which passes; one day more is refused. Without a leap day the same limit reaches 2023-04-02.
// Length is judged before content: 2024-1-5 has eight characters and breaks the shape rule, while
// 2024/01/05 has ten and fails as a date. With both dates faulty, from is the one reported. The
// row names become test names, so they must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PeriodQuery,
    ::testing::Values(
        // Presets pass by name, byte for byte.
        ok("today", {S("today"), none, none}, "preset=today"),
        ok("yesterday", {S("yesterday"), none, none}, "preset=yesterday"),
        ok("last7", {S("last7"), none, none}, "preset=last7"), ok("last30", {S("last30"), none, none}, "preset=last30"),
        ok("thisMonth", {S("thisMonth"), none, none}, "preset=thisMonth"),
        ok("lastMonth", {S("lastMonth"), none, none}, "preset=lastMonth"),
        no("capitalised_preset", {S("Today"), none, none}, text::kBadPreset),
        no("preset_with_blank", {S(" today"), none, none}, text::kBadPreset),
        no("empty_preset", {S(""), none, none}, text::kBadPreset),
        // A preset with a date is refused before the preset itself is looked at.
        no("empty_preset_and_from", {S(""), S("2024-01-05"), none}, text::kPresetAndDates),
        no("preset_and_to", {S("today"), none, S("2024-01-05")}, text::kPresetAndDates),
        no("unknown_preset_and_bad_from", {S("nope"), S("x"), none}, text::kPresetAndDates),
        // Dates.
        no("nothing", {none, none, none}, text::kNoFrom), no("only_to", {none, none, S("2024-01-05")}, text::kNoFrom),
        ok("from_alone", {none, S("2024-01-05"), none}, "from=2024-01-05"),
        ok("one_day", {none, S("2024-01-05"), S("2024-01-05")}, "from=2024-01-05&to=2024-01-05"),
        no("to_before_from", {none, S("2024-01-05"), S("2024-01-04")}, text::kToBeforeFrom),
        ok("ninety_two_days_leap", {none, S("2024-01-01"), S("2024-04-01")}, "from=2024-01-01&to=2024-04-01"),
        no("ninety_three_days", {none, S("2024-01-01"), S("2024-04-02")}, text::kTooLong),
        ok("ninety_two_days_no_leap", {none, S("2023-01-01"), S("2023-04-02")}, "from=2023-01-01&to=2023-04-02"),
        ok("across_years", {none, S("2023-12-01"), S("2024-02-29")}, "from=2023-12-01&to=2024-02-29"),
        no("short_date", {none, S("2024-1-5"), none}, text::kDateShape),
        no("empty_to", {none, S("2024-01-05"), S("")}, text::kDateShape),
        no("slashes", {none, S("2024/01/05"), none}, text::kBadDate),
        no("month_13", {none, S("2024-13-01"), none}, text::kBadDate),
        no("month_00", {none, S("2024-00-10"), none}, text::kBadDate),
        no("day_00", {none, S("2024-01-00"), none}, text::kBadDate),
        no("april_31", {none, S("2024-04-31"), none}, text::kBadDate),
        ok("leap_2024", {none, S("2024-02-29"), none}, "from=2024-02-29"),
        ok("leap_2000", {none, S("2000-02-29"), none}, "from=2000-02-29"),
        no("no_leap_2023", {none, S("2023-02-29"), none}, text::kBadDate),
        no("no_leap_1900", {none, S("1900-02-29"), none}, text::kBadDate),
        ok("year_zero", {none, S("0000-01-01"), S("0000-03-01")}, "from=0000-01-01&to=0000-03-01"),
        no("signed_year", {none, S("+024-01-05"), none}, text::kBadDate),
        no("blank_inside", {none, S("2024-01- 5"), none}, text::kBadDate),
        // Ten characters, more than ten bytes.
        no("non_ascii_letter", {none, S("2024-01-0\xd0\xb1"), none}, text::kDateShape),
        no("both_faulty_reports_from", {none, S("2024-13-01"), S("bad")}, text::kBadDate),
        no("bad_to_after_good_from", {none, S("2024-01-05"), S("2024-02-30")}, text::kBadDate)),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DayNumber, CountsCalendarDaysExactlyOverTheWholeRange) {
  EXPECT_EQ(day_number({1970, 1, 1}), 0);
  // 2000 divides by 400 and has a 29 February, so the gap is two days; 1900 divides by 100 but not
  // by 400, so it is one.
  EXPECT_EQ(day_number({2000, 3, 1}) - day_number({2000, 2, 28}), 2);
  EXPECT_EQ(day_number({1900, 3, 1}) - day_number({1900, 2, 28}), 1);
  // Years 0 to 9999 make 25 cycles of 400 years, each 146097 days long: 3652425 days, with the
  // first and last one less than that apart.
  EXPECT_EQ(day_number({10000 - 1, 12, 31}) - day_number({0, 1, 1}), 3652424);
}

TEST(ReportQueryArgument, TakesTextOrNullAndIgnoresOtherKeys) {
  const auto q = read_report_query(nlohmann::json{{"preset", nullptr}, {"from", "2024-01-05"}, {"extra", 5}});
  ASSERT_TRUE(q);
  EXPECT_EQ(*q, (ReportQuery{none, S("2024-01-05"), none}));
  EXPECT_EQ(*read_report_query(nlohmann::json::object()), ReportQuery{});
  // The empty text is a value.
  EXPECT_EQ(read_report_query(nlohmann::json{{"preset", ""}})->preset, S(""));
}

TEST(ReportQueryArgument, RefusesOtherTypesAndNonObjects) {
  // Null may stand for a key's value but not for the whole argument. Numbers, booleans, arrays and
  // objects are refused, not turned into text.
  for (const auto& bad :
       {nlohmann::json{{"preset", 1}}, nlohmann::json{{"from", true}}, nlohmann::json{{"to", nlohmann::json::array()}},
        nlohmann::json{{"from", {{"a", 1}}}}, nlohmann::json(nullptr), nlohmann::json("today"), nlohmann::json(5)}) {
    EXPECT_FALSE(is_report_query(bad)) << bad.dump();
  }
}

}  // namespace
}  // namespace tavrena::finance
