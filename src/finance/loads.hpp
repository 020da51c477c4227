// The two period reads of the reports screen and the balance card: the finance page with the
// payment switches, and the sales report. Manager only; the period is checked before anything
// is sent, and the platform's figures are handed on as read.
#pragma once

#include "base/errors.hpp"
#include "finance/finance_records.hpp"
#include "finance/period.hpp"
#include "finance/report_records.hpp"

namespace tavrena {
class ApiClient;
class SessionSlot;
}  // namespace tavrena

namespace tavrena::finance {

// GET "/api/restaurant/finance?<period>", then GET "/api/payments/methods". A failure of the
// second request is not the caller's: the page is answered with `paymentStatus` null.
Result<Finance> finance_load(ApiClient& api, const SessionSlot& session, const ReportQuery& query);

// GET "/api/restaurant/report?<period>", answered as the report inside {"report": …}.
Result<Report> report_load(ApiClient& api, const SessionSlot& session, const ReportQuery& query);

}  // namespace tavrena::finance
