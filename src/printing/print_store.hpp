// Printing preferences ("printing.json"), the print ledger ("printed.json") and the table of
// open print jobs, kept together in the managed `PrintStore`.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "base/clock.hpp"

namespace tavrena {

enum class PaperSize : std::uint8_t { A4, Roll80, Roll58 };
std::string_view paper_text(PaperSize p);
std::optional<PaperSize> parse_paper(std::string_view text);

struct PrintPrefs {
  std::optional<std::string> printer_name;
  PaperSize paper = PaperSize::Roll80;
  bool auto_print = false;
  bool auto_kitchen = true;
  bool auto_receipt = false;
  bool operator==(const PrintPrefs&) const = default;
};

nlohmann::ordered_json to_json(const PrintPrefs& p);
// Every key may be missing (its default then holds); a wrong type or an unknown paper fails.
std::optional<PrintPrefs> read_print_prefs(const nlohmann::json& value);
inline constexpr std::string_view kBadPrinterName = "Printer nomi noto'g'ri.";
// Trims the name (none when empty); refuses more than 256 characters or a control character.
std::optional<PrintPrefs> check_printer_name(PrintPrefs prefs);

enum class PrintKind : std::uint8_t { Kitchen, Receipt };
std::string_view kind_text(PrintKind k);
std::optional<PrintKind> parse_print_kind(std::string_view text);

struct LedgerEntry {
  std::uint32_t count = 0;
  std::string last_at;
  bool operator==(const LedgerEntry&) const = default;
};
using PrintLedger = std::map<std::string, LedgerEntry, std::less<>>;

// Reads the text of "printed.json"; nullopt when it is not a readable ledger.
std::optional<PrintLedger> read_ledger(std::string_view text);
std::string write_ledger(const PrintLedger& ledger);
// Drops entries not later than three days before `now` (or unreadable), then keeps the 3000
// with the greatest `lastAt` texts.
void prune_ledger(PrintLedger& ledger, clock::SysTime now);
inline constexpr std::size_t kLedgerLimit = 3000;

struct PrintJob {
  std::string key;
  std::chrono::steady_clock::time_point created;
  bool automatic = false;
};

class PrintStore {
 public:
  // Reads "printing.json" and "printed.json" from `config_dir` (any failure gives the
  // defaults or an empty ledger), then prunes the ledger once. Nothing is written.
  static std::shared_ptr<PrintStore> load(std::optional<std::filesystem::path> config_dir);

  const std::optional<std::filesystem::path>& config_dir() const { return config_dir_; }
  PrintPrefs prefs() const;
  PrintLedger ledger() const;

 private:
  std::optional<std::filesystem::path> config_dir_;
  mutable std::mutex prefs_mu_;
  PrintPrefs prefs_;
  mutable std::mutex ledger_mu_;
  PrintLedger ledger_;
  mutable std::mutex jobs_mu_;
  std::unordered_map<std::string, PrintJob> jobs_;
  std::mutex counter_mu_;
  std::uint64_t job_counter_ = 0;
};

}  // namespace tavrena
