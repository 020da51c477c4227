// The print conversation: the preferences, opening a job for one ticket, printing the ticket
// the page laid out on the chosen printer, and dropping a job.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/session_slot.hpp"
#include "base/errors.hpp"
#include "desktop/printing/print_devices.hpp"
#include "printing/print_store.hpp"
#include "printing/printer_listing.hpp"

namespace tavrena {

enum class PrintStatus : std::uint8_t { Sent, PrinterUnavailable, Failed, NeedsPerson };
constexpr auto choices(PrintStatus) {
  using S = PrintStatus;
  using records::Choice;
  return std::array{Choice{S::Sent, "sent"}, Choice{S::PrinterUnavailable, "printerUnavailable"},
                    Choice{S::Failed, "failed"}, Choice{S::NeedsPerson, "needsPerson"}};
}
std::string_view log_name(PrintStatus s);

struct PrintRunResult {
  PrintStatus status = PrintStatus::Failed;
  std::optional<std::string> printer;
  std::optional<PrinterState> printer_state;  // only when the printer's state refused the print
  static constexpr auto fields() {
    using R = PrintRunResult;
    using records::field;
    return std::tuple{field("status", &R::status), field("printer", &R::printer),
                      field("printerState", &R::printer_state)};
  }
};

// The page of a ticket: A4 sheets with 10 mm margins; on a roll as wide as the roll and as
// tall as the ticket plus 8 mm (40 to 1500 mm), with 2 mm margins.
desktop::PageSetup page_geometry(PaperSize paper, double content_height_mm);

// The commands.
Result<PrintPrefs> print_prefs(const SessionSlot& session, const PrintStore& store);
Result<PrintPrefs> print_set_prefs(const SessionSlot& session, PrintStore& store, const PrintPrefs& prefs);
Result<BeginOutcome> print_begin(const SessionSlot& session, PrintStore& store, std::string_view order_id,
                                 PrintKind kind, bool automatic);
void print_cancel(PrintStore& store, std::string_view job_id);
Result<PrintRunResult> print_run(const SessionSlot& session, PrintStore& store, const desktop::PrintDevices& devices,
                                 std::string_view job_id, double content_height_mm);

}  // namespace tavrena
