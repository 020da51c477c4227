/*
 * Builds the table that ties the finance command names to their handlers: the loads and the export
 * run async with a "query" argument, the reveal runs sync without one.
 */
#include "finance/commands.hpp"

#include "auth/session_slot.hpp"
#include "finance/export.hpp"
#include "finance/loads.hpp"
#include "http/api_client.hpp"
#include "desktop/downloads/downloads.hpp"

namespace tavrena::commands {

// Must stand before finance_rows, whose handlers take a ReportQuery.
template <>
struct Arg<finance::ReportQuery> : CheckedArg<finance::ReportQuery, "ReportQuery", finance::is_report_query,
                                              finance::read_report_query, empty_record> {};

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
          [](const finance::LastExport* last, desktop::Downloads* downloads) {
            // A missing LastExport counts as nothing exported yet; a null `downloads` is passed on
            // because report_reveal_export checks it.
            const finance::LastExport none;
            return finance::report_reveal_export(last ? *last : none, downloads);
          }),
  };
}

}  // namespace tavrena::commands
