// The installed printers as printing sees them: each queue's state and whether it writes a
// file instead of paper, the sorted listing, and which paper a queue offers.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/session_slot.hpp"
#include "base/errors.hpp"
#include "base/records.hpp"
#include "desktop/printing/printer_source.hpp"

namespace tavrena {

enum class PrinterState : std::uint8_t { Ready, Offline, Paused, PaperOut, PaperJam, DoorOpen, Error };
// "paperOut": what the interface receives.
constexpr auto choices(PrinterState) {
  using S = PrinterState;
  using records::Choice;
  return std::array{Choice{S::Ready, "ready"},       Choice{S::Offline, "offline"},   Choice{S::Paused, "paused"},
                    Choice{S::PaperOut, "paperOut"}, Choice{S::PaperJam, "paperJam"}, Choice{S::DoorOpen, "doorOpen"},
                    Choice{S::Error, "error"}};
}
// "PaperOut": what log records print.
std::string_view log_name(PrinterState s);

// The first condition that holds decides: not taking jobs or offline; out of paper; paper
// jam; a door or cover open; paused; any other error; else ready. A queue that is printing
// is ready.
PrinterState classify_state(const desktop::PrinterFacts& f);
// A queue that makes a file instead of paper: a PDF writer (by its device, its driver or its
// name), an XPS driver, a OneNote queue.
bool is_file_printer(const desktop::PrinterFacts& f);

struct PrinterEntry {
  std::string name;
  PrinterState state = PrinterState::Ready;
  bool file_printer = false;
  bool operator==(const PrinterEntry&) const = default;
  static constexpr auto fields() {
    using R = PrinterEntry;
    using records::field;
    return std::tuple{field("name", &R::name), field("state", &R::state), field("filePrinter", &R::file_printer)};
  }
};

struct PrinterListing {
  std::vector<std::string> printers;
  std::optional<std::string> default_printer;
  std::vector<PrinterEntry> statuses;
  // The entry of exactly this name.
  const PrinterEntry* find(std::string_view name) const;
  static constexpr auto fields() {
    using R = PrinterListing;
    using records::field;
    return std::tuple{field("printers", &R::printers), field("defaultPrinter", &R::default_printer),
                      field("statuses", &R::statuses)};
  }
};

// Each name once (the first of exact duplicates), ordered by the lower-cased name and, among
// names equal but for case, in the server's order.
PrinterListing build_listing(const std::vector<desktop::PrinterFacts>& printers);

struct PaperSupport {
  bool known = false;
  bool a4 = false;
  bool mm80 = false;
  bool mm58 = false;
  bool operator==(const PaperSupport&) const = default;
  static constexpr auto fields() {
    using R = PaperSupport;
    using records::field;
    return std::tuple{field("known", &R::known), field("a4", &R::a4), field("mm80", &R::mm80), field("mm58", &R::mm58)};
  }
};
// A4 in portrait within 2 mm; an 80 mm roll 72 to 83 mm wide; a 58 mm roll 48 to 60 mm wide.
PaperSupport paper_support_from_sizes(const std::vector<desktop::MediaSize>& sizes);

// The listing, asked of the print server under `limit`: none when it does not answer in time.
std::optional<PrinterListing> list_printers(std::shared_ptr<desktop::PrinterSource> source,
                                            std::chrono::milliseconds limit);

// The commands.
Result<PrinterListing> print_printers(const SessionSlot& session, std::shared_ptr<desktop::PrinterSource> source,
                                      std::chrono::milliseconds limit);
Result<PaperSupport> print_paper_support(const SessionSlot& session, std::shared_ptr<desktop::PrinterSource> source,
                                         const std::optional<std::string>& printer, std::chrono::milliseconds limit);

}  // namespace tavrena
