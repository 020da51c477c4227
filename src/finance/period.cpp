/*
 * Turns a loosely typed period argument into query text in two stages: `read_report_query` settles
 * the JSON shape, and `period_query` applies the calendar and length rules. Dates are checked by
 * `parse_date` before `day_number` measures the distance between them.
 */
#include "finance/period.hpp"

#include <algorithm>

namespace tavrena::finance {

namespace {

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` must be 1 to 12, as it indexes the table; `parse_date` tests the month first and
  // relies on `||` stopping there.
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// The digits of text[at, at + count) as a number; nullopt when one is not an ASCII digit.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  // There is no bounds check: the caller must know that `at + count` fits, as `parse_date` does
  // from its ten-byte test.
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<ReportQuery> read_report_query(const nlohmann::json& value) {
  return records::read_record<ReportQuery>(value);
}

bool is_report_query(const nlohmann::json& value) { return read_report_query(value).has_value(); }

std::int64_t day_number(const CivilDate& date) {
  // Days from civil (Howard Hinnant), with March as the first month of the computing year.
  const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  // Rounds down below zero too: January of year 0 gives y = -1, era -1 and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (date.month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080; 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

Result<CivilDate> parse_date(std::string_view text) {
  if (text.size() != 10) return invalid_input(period_text::kDateShape);
  const auto year = digits(text, 0, 4);
  const auto month = digits(text, 5, 2);
  const auto day = digits(text, 8, 2);
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') return invalid_input(period_text::kBadDate);
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) {
    return invalid_input(period_text::kBadDate);
  }
  return CivilDate{*year, *month, *day};
}

Result<std::string> period_query(const ReportQuery& query) {
  if (query.preset) {
    if (query.from || query.to) return invalid_input(period_text::kPresetAndDates);
    if (std::find(std::begin(kPresets), std::end(kPresets), *query.preset) == std::end(kPresets)) {
      return invalid_input(period_text::kBadPreset);
    }
    // The exact match above leaves nothing that would need escaping in a query.
    return "preset=" + *query.preset;
  }
  if (!query.from) return invalid_input(period_text::kNoFrom);
  auto from = parse_date(*query.from);
  if (!from) return from.error();
  if (!query.to) return "from=" + *query.from;
  auto to = parse_date(*query.to);
  if (!to) return to.error();
  if (*to < *from) return invalid_input(period_text::kToBeforeFrom);
  // From 2024-01-01, 2024-04-01 is 91 days on and passes; 2024-04-02 is refused.
  if (day_number(*to) - day_number(*from) > kMaxDaysBetween) return invalid_input(period_text::kTooLong);
  return "from=" + *query.from + "&to=" + *query.to;
}

}  // namespace tavrena::finance
