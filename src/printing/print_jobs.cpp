/*
 * Answers the print commands: it checks the session, then reads or changes preferences, opens a
 * job, or carries one out. print_begin hands out a job id, the page is laid out, and print_run
 * claims that id, picks a printer, sends the page and closes the job. A job that stops before
 * printing is either released for another try or finished uncounted.
 */
#include "printing/print_jobs.hpp"

#include <algorithm>
#include <cmath>

#include "auth/session.hpp"
#include "base/log.hpp"

namespace tavrena {

std::string_view log_name(PrintStatus s) {
  switch (s) {
    case PrintStatus::Sent: return "Sent";
    case PrintStatus::PrinterUnavailable: return "PrinterUnavailable";
    case PrintStatus::Failed: return "Failed";
    case PrintStatus::NeedsPerson: return "NeedsPerson";
  }
  return "Failed";
}

// On a roll, 120 mm of content gives a 128 mm page, 10 mm gives the minimum of 40, and 2000 mm
// stops at 1500. NaN or infinity counts as 0 and so gives 40; A4 ignores the content height.
desktop::PageSetup page_geometry(PaperSize paper, double content_height_mm) {
  if (paper == PaperSize::A4) return {210.0, 297.0, 10.0};
  const double content = std::isfinite(content_height_mm) ? content_height_mm : 0.0;
  const double height = std::min(std::max(40.0, content + 8.0), 1500.0);
  return {paper == PaperSize::Roll80 ? 80.0 : 58.0, height, 2.0};
}

Result<PrintPrefs> print_prefs(const SessionSlot& session, const PrintStore& store) {
  if (auto user = session_snapshot(session); !user) return user.error();
  return store.prefs();
}

// Returns the checked record, not the one received, so the caller sees the trimmed name that was
// stored.
Result<PrintPrefs> print_set_prefs(const SessionSlot& session, PrintStore& store, const PrintPrefs& prefs) {
  if (auto user = session_snapshot(session); !user) return user.error();
  auto checked = check_printer_name(prefs);
  if (!checked) return invalid_input(kBadPrinterName);
  store.set_prefs(*checked);
  return *checked;
}

// The key joins order and kind, so the kitchen ticket and the receipt of one order are counted and
// blocked separately.
Result<BeginOutcome> print_begin(const SessionSlot& session, PrintStore& store, std::string_view order_id,
                                 PrintKind kind, bool automatic) {
  if (auto user = session_snapshot(session); !user) return user.error();
  if (!is_valid_id(order_id)) return ApiError(ApiErrorKind::NotFound);
  return store.begin(ledger_key(order_id, kind), automatic);
}

void print_cancel(PrintStore& store, std::string_view job_id) { store.cancel(job_id); }

namespace {

// Closes the job without counting it, so a later try has to begin again.
PrintRunResult refuse(PrintStore& store, std::string_view job_id, PrintRunResult r) {
  store.finish(job_id, false);
  logger("module_commands")
      ->info("print: refused before the spooler: {} ({})", log_name(r.status),
             r.printer_state ? "Some(" + std::string(log_name(*r.printer_state)) + ")" : std::string("None"));
  return r;
}

}  // namespace

Result<PrintRunResult> print_run(const SessionSlot& session, PrintStore& store, const desktop::PrintDevices& devices,
                                 std::string_view job_id, double content_height_mm) {
  if (auto user = session_snapshot(session); !user) return user.error();
  // Taking the job makes this call the only one that prints it.
  const auto job = store.claim(job_id);
  if (!job) return invalid_input(kJobExpired);
  const PrintPrefs prefs = store.prefs();

  const auto listing = list_printers(devices.printers, store.deadlines().listing);
  if (!listing) {
    // Failing to list the printers says nothing about the ticket, so the job goes back and the
    // same id can be tried again until it ages out.
    store.release(job_id);
    return ApiError(ApiErrorKind::Invalid);
  }
  // A chosen printer wins even when it is missing from the listing; the default stands in only
  // when none is chosen.
  const std::optional<std::string> printer = prefs.printer_name ? prefs.printer_name : listing->default_printer;
  if (!printer) return refuse(store, job_id, {PrintStatus::PrinterUnavailable, std::nullopt, std::nullopt});
  const PrinterEntry* entry = listing->find(*printer);
  if (entry == nullptr) return refuse(store, job_id, {PrintStatus::PrinterUnavailable, printer, std::nullopt});
  if (entry->state != PrinterState::Ready) {
    return refuse(store, job_id, {PrintStatus::PrinterUnavailable, printer, entry->state});
  }
  // Such a printer asks where to save, and an automatic print has nobody asked for it to answer.
  if (job->automatic && entry->file_printer) {
    return refuse(store, job_id, {PrintStatus::NeedsPerson, printer, std::nullopt});
  }

  const auto limit = entry->file_printer ? store.deadlines().file_print : store.deadlines().print;
  auto [done, outcome] = OneShot<desktop::PagePrint>::make();
  devices.pages->print_page(*printer, page_geometry(prefs.paper, content_height_mm), std::move(done));
  // Stays Failed when the wait ends without a value or the backend reports anything other than the
  // two results below.
  PrintStatus status = PrintStatus::Failed;
  if (auto value = outcome.wait_for(limit)) {
    if (*value == desktop::PagePrint::Sent) status = PrintStatus::Sent;
    if (*value == desktop::PagePrint::PrinterUnavailable) status = PrintStatus::PrinterUnavailable;
  }
  // Only a sent page enters the ledger, so a failed automatic print may be begun again.
  store.finish(job_id, status == PrintStatus::Sent);
  logger("module_commands")->info("print: {}", log_name(status));
  return PrintRunResult{status, printer, std::nullopt};
}

}  // namespace tavrena
