/*
 * Both loads run the same gate: the manager check, then `period_query`, then the request, and the
 * first failure is returned as it stands. So a refused caller or a bad period costs no network
 * call.
 */
#include "finance/loads.hpp"

#include "auth/session.hpp"
#include "http/api_client.hpp"

namespace tavrena::finance {

std::optional<Report> read_report_response(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  auto report = value.find("report");
  if (report == value.end()) return std::nullopt;
  // The wrapper alone is not enough: whatever stands under `report` must itself read as a
  // `Report`, or the whole answer is refused.
  return read_record<Report>(*report);
}

Result<Finance> finance_load(ApiClient& api, const SessionSlot& session, const ReportQuery& query) {
  if (auto manager = require_manager(session); !manager) return manager.error();
  auto period = period_query(query);
  if (!period) return period.error();
  auto page = api.get_json<Finance>("/api/restaurant/finance?" + *period, read_record<Finance>);
  if (!page) return page.error();
  Finance finance = std::move(page->value);
  auto switches = api.get_json<PaymentStatus>("/api/payments/methods", read_record<PaymentStatus>);
  // Assigned on failure as well, so switches that came inside the finance body do not survive a
  // failed second read.
  finance.payment_status = switches ? std::optional(std::move(switches->value)) : std::nullopt;
  return finance;
}

Result<Report> report_load(ApiClient& api, const SessionSlot& session, const ReportQuery& query) {
  if (auto manager = require_manager(session); !manager) return manager.error();
  auto period = period_query(query);
  if (!period) return period.error();
  auto report = api.get_json<Report>("/api/restaurant/report?" + *period, read_report_response);
  if (!report) return report.error();
  return std::move(report->value);
}

}  // namespace tavrena::finance
