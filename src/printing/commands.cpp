/*
 * Builds the table that ties each printing command name to its mode, its argument names and the
 * function that answers it. Commands that wait for the print server, a print or the Save dialog
 * are Async; the ones that work on the store alone are Sync.
 */
#include "printing/commands.hpp"

#include "auth/session_slot.hpp"
#include "desktop/printing/print_devices.hpp"
#include "printing/pdf_save.hpp"
#include "printing/print_jobs.hpp"
#include "printing/print_store.hpp"
#include "printing/printer_listing.hpp"

namespace tavrena::commands {

// Validity is whatever read_print_prefs can read, so the check and the conversion cannot disagree.
inline bool is_print_prefs(const nlohmann::json& v) { return read_print_prefs(v).has_value(); }

template <>
struct Arg<PrintPrefs>
    : CheckedArg<PrintPrefs, "PrintPrefs", is_print_prefs, read_print_prefs, empty_record, "a PrintPrefs record"> {};

namespace {
constexpr auto S = Mode::Sync;
constexpr auto A = Mode::Async;

// The longest the printer list and the paper question wait for the print server.
constexpr std::chrono::seconds kServerLimit{30};
}  // namespace

// Argument names stand in the order of the handler's parameters. The two lambdas exist to pick the
// printer source out of the devices and to add the time limit.
Rows printing_rows() {
  return {
      row("print_prefs", S, {}, print_prefs),
      row("print_set_prefs", S, {"prefs"}, print_set_prefs),
      row("print_printers", A, {},
          [](const SessionSlot& session, const desktop::PrintDevices& devices) {
            return print_printers(session, devices.printers, kServerLimit);
          }),
      row("print_paper_support", A, {"printer"},
          [](const SessionSlot& session, const desktop::PrintDevices& devices,
             const std::optional<std::string>& printer) {
            return print_paper_support(session, devices.printers, printer, kServerLimit);
          }),
      row("print_begin", S, {"orderId", "kind", "automatic"}, print_begin),
      row("print_run", A, {"jobId", "contentHeightMm"}, print_run),
      row("print_cancel", S, {"jobId"}, print_cancel),
      row("print_pdf_save", A, {"jobId", "contentHeightMm", "kind", "orderLabel"}, print_pdf_save),
  };
}

}  // namespace tavrena::commands
