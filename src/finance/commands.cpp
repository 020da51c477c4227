#include "finance/commands.hpp"

#include "auth/session_slot.hpp"
#include "finance/export.hpp"
#include "finance/loads.hpp"
#include "http/api_client.hpp"
#include "platform/downloads/downloads.hpp"

namespace tavrena::commands {

namespace {
using enum Obj;
constexpr auto A = Mode::Async;

// The period argument, already checked against its row.
finance::ReportQuery query_of(const Call& c) { return *finance::read_report_query(c.raw("query")); }
}  // namespace

Rows finance_rows() {
  const auto query = checked("query", "ReportQuery", finance::is_report_query);
  return {
      {"report_load",
       A,
       {query},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(finance::report_load(c.get<ApiClient>(), c.get<SessionSlot>(), query_of(c)));
       }},
      {"finance_load",
       A,
       {query},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(finance::finance_load(c.get<ApiClient>(), c.get<SessionSlot>(), query_of(c)));
       }},
      {"report_export",
       A,
       {query},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(finance::report_export(c.get<ApiClient>(), c.get<SessionSlot>(),
                                                   c.get<platform::Downloads>(), c.get<finance::LastExport>(),
                                                   query_of(c)));
       }},
      // Takes no managed object: whoever reaches it may show the last exported file.
      {"report_reveal_export",
       Mode::Sync,
       {},
       {},
       [](Call& c) -> Outcome {
         const auto last = c.shared<finance::LastExport>();
         const finance::LastExport none;
         auto shown = finance::report_reveal_export(last ? *last : none, c.shared<platform::Downloads>().get());
         if (!shown) return shown.error();
         return nlohmann::ordered_json(nullptr);
       }},
  };
}

}  // namespace tavrena::commands
