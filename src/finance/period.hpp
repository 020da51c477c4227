// The reporting period the three period commands take: a preset name, or a first and an
// optional last calendar day. The platform decides which days a preset covers; here the
// period is only checked and turned into the query text of the platform request.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/errors.hpp"
#include "base/records.hpp"

namespace tavrena::finance {

// The `query` argument. Null and an absent key both mean "not given"; any text, the empty
// one included, is a value and is used exactly as sent.
struct ReportQuery {
  std::optional<std::string> preset;
  std::optional<std::string> from;
  std::optional<std::string> to;
  bool operator==(const ReportQuery&) const = default;
  static constexpr auto fields() {
    using R = ReportQuery;
    using records::field;
    return std::tuple{field("preset", &R::preset), field("from", &R::from), field("to", &R::to)};
  }
};

// The argument as the dispatcher hands it over: an object whose `preset`, `from` and `to`
// are each text, null or absent (other keys are ignored), read by its field list. nullopt for
// anything else.
std::optional<ReportQuery> read_report_query(const nlohmann::json& value);
bool is_report_query(const nlohmann::json& value);

inline constexpr std::string_view kPresets[] = {"today", "yesterday", "last7", "last30", "thisMonth", "lastMonth"};

// The longest custom period: `to` at most this many days after `from` (92 days counting both).
inline constexpr std::int64_t kMaxDaysBetween = 91;

namespace period_text {
inline constexpr std::string_view kPresetAndDates = "Davrni yoki sanalarni tanlang, ikkalasini emas.";
inline constexpr std::string_view kBadPreset = "Davr noto'g'ri.";
inline constexpr std::string_view kNoFrom = "Boshlanish sanasini tanlang.";
inline constexpr std::string_view kDateShape = "Sana YYYY-MM-DD ko'rinishida bo'lsin.";
inline constexpr std::string_view kBadDate = "Sana noto'g'ri.";
inline constexpr std::string_view kToBeforeFrom = "Tugash sanasi boshlanishdan oldin bo'lmasin.";
inline constexpr std::string_view kTooLong = "Davr 92 kundan oshmasin.";
}  // namespace period_text

// A day of the proleptic Gregorian calendar, years 0000 to 9999.
struct CivilDate {
  int year = 0;
  int month = 1;
  int day = 1;
  auto operator<=>(const CivilDate&) const = default;
};

// Days since 1970-01-01 (negative before it); exact over the whole range.
std::int64_t day_number(const CivilDate& date);

// "YYYY-MM-DD", exactly ten bytes; `invalid` with the period messages otherwise.
Result<CivilDate> parse_date(std::string_view text);

// "preset=<name>", "from=<day>" or "from=<day>&to=<day>" (no leading "?"), or `invalid` with
// the message of the first rule the query breaks.
Result<std::string> period_query(const ReportQuery& query);

}  // namespace tavrena::finance
