#include "finance/commands.hpp"

#include "auth/session_slot.hpp"
#include "finance/export.hpp"
#include "finance/loads.hpp"
#include "http/api_client.hpp"
#include "platform/downloads/downloads.hpp"

namespace tavrena::commands {

template <>
struct Arg<finance::ReportQuery> : ArgBase {
  using Value = finance::ReportQuery;
  static constexpr ArgType type = ArgType::Checked;
  static constexpr std::string_view name = "ReportQuery";
  static constexpr bool (*check)(const nlohmann::json&) = finance::is_report_query;
  static std::optional<Value> read(const nlohmann::json& v) { return finance::read_report_query(v); }
  static nlohmann::json example() { return nlohmann::json::object(); }
};

namespace {
constexpr auto A = Mode::Async;
}  // namespace

Rows finance_rows() {
  return {
      row("report_load", A, {"query"}, finance::report_load),
      row("finance_load", A, {"query"}, finance::finance_load),
      row("report_export", A, {"query"}, finance::report_export),
      // Takes no part for certain: whoever reaches it may show the last exported file.
      row("report_reveal_export", Mode::Sync, {},
          [](const finance::LastExport* last, platform::Downloads* downloads) {
            const finance::LastExport none;
            return finance::report_reveal_export(last ? *last : none, downloads);
          }),
  };
}

}  // namespace tavrena::commands
