#include "finance/commands.hpp"

namespace tavrena::commands {

namespace {
using enum Obj;
constexpr auto A = Mode::Async;
}  // namespace

Rows finance_rows() {
  return {
      {"report_load", A, {rec("query", "ReportQuery")}, {State}, not_built},
      {"finance_load", A, {rec("query", "ReportQuery")}, {State}, not_built},
      {"report_export", A, {rec("query", "ReportQuery")}, {State}, not_built},
      {"report_reveal_export", Mode::Sync, {}, {}, not_built},
  };
}

}  // namespace tavrena::commands
